// The engine's and the layout's UTF-16 texts as Qt's.
#pragma once

#include <QString>
#include <string_view>

namespace torv {

inline QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace torv
