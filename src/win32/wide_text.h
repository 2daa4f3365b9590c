// UTF-8, the programs' own form of texts and paths, to and from the UTF-16
// that the Win32 calls take.
#pragma once

#include <string>
#include <string_view>

namespace torv::win32 {

std::wstring widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
// The Win32 message of an error code, without its final line end.
std::string error_text(unsigned long code);

}  // namespace torv::win32
