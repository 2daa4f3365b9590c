// What the fuzzers read: the first three bytes choose the boxes, the rest is
// the log, read from memory.
#pragma once

#include <cstdint>
#include <string>

#include "filter/filter_settings.h"
#include "log/log_source.h"

// The first three bytes of an input choose the 17 boxes, off or on.
inline torv::FilterSettings fuzz_settings(const std::uint8_t* data) {
  torv::FilterSettings s;
  std::uint32_t bits = data[0] | (data[1] << 8) | (data[2] << 16);
  for (int i = 0; i < torv::box::kCount; ++i) s.value[static_cast<std::size_t>(i)] = (bits >> i) & 1;
  return s;
}

inline torv::MemorySource fuzz_log(const std::uint8_t* data, std::size_t size) {
  return torv::MemorySource(std::string(reinterpret_cast<const char*>(data), size), "fuzz.log");
}
