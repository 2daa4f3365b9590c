#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace torv {

// Lines of a text file with the log's line-end rules: CR LF or a lone CR,
// or LF in a file that holds no CR at all.
std::vector<std::string_view> split_text_lines(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);
// The whole file, or nothing when it cannot be read.
std::optional<std::string> read_whole_file(const std::string& path);

}  // namespace torv
