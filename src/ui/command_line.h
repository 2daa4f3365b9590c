#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace torv {

// The arguments joined by single spaces into one text.
std::u16string join_arguments(const std::vector<std::u16string>& arguments);
// A whole Windows command line less the program's name, which is quoted or
// ends at the first blank, and less the blanks after it.
std::u16string arguments_of_command_line(std::u16string_view line);
// One leading and one trailing double quote at most are removed, each test
// independent of the other.
std::u16string command_line_path(std::u16string text);

}  // namespace torv
