// The save pass under random box settings: reader, filter and writer.
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "filter/filtered_save.h"
#include "fuzz_input_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const torv::FilterSettings s = fuzz_settings(data);
  const std::string& in = fuzz_input_path(data + 3, size - 3);
  const std::string out = in + ".out";
  std::error_code ec;
  std::filesystem::remove(out, ec);
  torv::OwnCharacter own;
  own.myname = (data[0] & 0x80) ? u"" : u"不明";
  auto r = torv::save_filtered(in, out, s, own);
  if (!r.ok) __builtin_trap();
  return 0;
}
