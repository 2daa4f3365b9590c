// Cutting paths by their last dot and last folder separator. Works on bytes
// (command line) and on UTF-16 texts (window) alike.
#pragma once

#include <cstddef>
#include <string>

namespace torv {

// 1-based position of the last occurrence of pattern in text, 0 for none.
template <class S>
std::size_t last_index_of(const S& text, const S& pattern) {
  if (text.empty()) return 0;
  auto k = text.rfind(pattern);
  return k == S::npos ? 0 : k + 1;
}

template <class S>
bool is_folder_separator(typename S::value_type c) {
#ifdef _WIN32
  return c == '\\' || c == '/';
#else
  return c == '/';
#endif
}

// Length of the folder part of a path, its last separator included.
template <class S>
std::size_t folder_length(const S& path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (is_folder_separator<S>(path[i - 1])) return i;
  }
  return 0;
}

// suffix in front of the last dot of the file's own name, or appended when
// the name has none; a dot in a folder name never counts.
template <class S>
S with_suffix(const S& path, const S& suffix) {
  using C = typename S::value_type;
  const C dot[] = {'.', 0};
  std::size_t start = folder_length(path);
  std::size_t k = last_index_of(S(path.substr(start)), S(dot));
  if (k == 0) return path + suffix;
  std::size_t at = start + k - 1;
  return path.substr(0, at) + suffix + path.substr(at);
}

// The saved file's name: "-filtered" put in by the rule above.
template <class S>
S filtered_name(const S& path) {
  using C = typename S::value_type;
  const C suffix[] = {'-', 'f', 'i', 'l', 't', 'e', 'r', 'e', 'd', 0};
  return with_suffix(path, S(suffix));
}

// The folder of a path with its final separator; empty when it has none.
template <class S>
S folder_of(const S& path) {
  return path.substr(0, folder_length(path));
}

}  // namespace torv
