// Runs a program directly (no shell), its standard output and error sent to
// files, and gives its exit code; -1 when it could not be started.
#pragma once

#include <string>
#include <vector>

namespace torv::test {

int run_program(const std::string& program, const std::vector<std::string>& args, const std::string& out_path,
                const std::string& err_path);

}  // namespace torv::test
