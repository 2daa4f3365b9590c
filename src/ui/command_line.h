#pragma once

#include <string>
#include <vector>

namespace torv {

// The arguments joined by single spaces into one text.
std::u16string join_arguments(const std::vector<std::u16string>& arguments);
// One leading and one trailing double quote at most are removed, each test
// independent of the other.
std::u16string command_line_path(std::u16string text);

}  // namespace torv
