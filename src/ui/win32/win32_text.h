// The engine's and the layout's UTF-16 texts as the wide texts the Win32
// calls take, and back; the window's title.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/form_layout.h"

namespace torv::win32 {

inline const wchar_t* w(const std::u16string& s) { return reinterpret_cast<const wchar_t*>(s.c_str()); }
inline std::wstring w(std::u16string_view s) { return std::wstring(s.begin(), s.end()); }
inline std::u16string u(const wchar_t* s, std::size_t n) {
  return std::u16string(reinterpret_cast<const char16_t*>(s), n);
}

inline const std::wstring& title() {
  static const std::wstring t = w(form::kWindow.caption);
  return t;
}

}  // namespace torv::win32
