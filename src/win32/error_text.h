// Reasons for failed Win32 calls, worded as the C library of the other
// systems words the same failure, so that messages match across builds.
#pragma once

#include <string>

namespace torv::win32 {

// The errno value that stands for a Win32 error code, 0 for none.
int errno_of(unsigned long code);
std::string reason(unsigned long code);

}  // namespace torv::win32
