// The codec: decoding never fails, and encoding a decoded text decodes back.
#include <cstdint>
#include <string_view>

#include "log/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::u16string text = torv::utf8_decode(bytes);
  if (text.find(u'\0') == std::u16string::npos && torv::utf8_decode(torv::utf8_encode(text)) != text) __builtin_trap();
  (void)torv::text_from_utf8(bytes);
  return 0;
}
