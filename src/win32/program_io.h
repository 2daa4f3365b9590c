// What a Windows command-line program needs before main's work starts:
// its arguments in UTF-8, and standard streams that pass bytes unchanged.
#pragma once

#include <string>
#include <vector>

namespace torv::win32 {

// The arguments from the wide command line, the program's name first.
std::vector<std::string> utf8_arguments();
// Standard input, output and error in binary mode, so that CR LF is not
// doubled. A stream that is a console is written with WriteConsoleW, its
// UTF-8 bytes decoded, so Japanese shows whatever the console's code page.
void prepare_std_streams();
// Both of the above, then body with the UTF-8 arguments.
int run_with_utf8_arguments(int (*body)(int, char**));

}  // namespace torv::win32
