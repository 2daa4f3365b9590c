// The reader takes paths, so each input goes through a file of this process.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "filter/filter_settings.h"

// The first three bytes of an input choose the 17 boxes, off or on.
inline torv::FilterSettings fuzz_settings(const std::uint8_t* data) {
  torv::FilterSettings s;
  std::uint32_t bits = data[0] | (data[1] << 8) | (data[2] << 16);
  for (int i = 0; i < torv::box::kCount; ++i) s.value[static_cast<std::size_t>(i)] = (bits >> i) & 1;
  return s;
}

inline const std::string& fuzz_input_path(const std::uint8_t* data, std::size_t size) {
  static const std::string path = "/tmp/torv-fuzz-" + std::to_string(getpid()) + ".log";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}
