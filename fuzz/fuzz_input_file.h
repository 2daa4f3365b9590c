// The reader takes paths, so each input goes through a file of this process.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

inline const std::string& fuzz_input_path(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/torv-fuzz-" + std::to_string(getpid()) + ".log";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}
