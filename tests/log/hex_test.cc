#include "log/hex.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace torv {
namespace {

struct ToInt {
  const char* text;
  int byte, integer;
  std::int32_t lng;
};

TEST(HexTest, ReadsDigitsUpToTheFirstNonDigit) {
  const ToInt rows[] = {
      {"", 0, 0, 0},
      {"FF", 255, 255, static_cast<std::int32_t>(0xFF000000)},
      {"ff", 255, 255, static_cast<std::int32_t>(0xFF000000)},
      {"FFFF", 255, -1, static_cast<std::int32_t>(0xFFFF0000)},
      {"8000", 128, -32768, static_cast<std::int32_t>(0x80000000)},
      {"7FFF", 127, 32767, 0x7FFF0000},
      {"12", 18, 18, 0x12000000},
      {"1G", 1, 1, 0x01000000},
      {"G1", 0, 0, 0},
      {"123456", 18, 0x1234, 0x12345600},
      {"1234567", 18, 0x1234, 0x12345607},
      {"000004D2", 0, 0, 1234},
      {"FFFFFFFF", 255, -1, -1},
      {"89abcdef", 0x89, -30293, static_cast<std::int32_t>(0x89ABCDEF)},
      // Eight characters with a non-digit: each pair reads on its own.
      {"1234567G", 18, 0x1234, 0x12345607},
      {"12G45678", 18, 0x12, 0x12005678},
      {"12345678FF", 18, 0x1234, 0x12345678},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(hex_to_byte(std::string(r.text).substr(0, 2)), r.byte);
    EXPECT_EQ(hex_to_integer(std::string(r.text).substr(0, 4)), r.integer);
    EXPECT_EQ(hex_to_long(r.text), r.lng);
  }
}

TEST(HexTest, WritesUpperCaseZeroPaddedTwosComplement) {
  EXPECT_EQ(byte_to_hex(0), "00");
  EXPECT_EQ(byte_to_hex(171), "AB");
  EXPECT_EQ(integer_to_hex(2), "0002");
  EXPECT_EQ(integer_to_hex(-1), "FFFF");
  EXPECT_EQ(integer_to_hex(-32768), "8000");
  EXPECT_EQ(long_to_hex(1234), "000004D2");
  EXPECT_EQ(long_to_hex(-1), "FFFFFFFF");
  EXPECT_EQ(long_to_hex(INT32_MIN), "80000000");
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// The wide reader must stop where the pair-by-pair one would, with the same
// bytes, wherever a non-digit sits: every byte next to a digit's range, in
// every place of a block of sixteen and across blocks.
TEST(HexTest, PairsToBytesReadsAsHexToByteDoes) {
  const std::string alphabet = std::string("0123456789abcdefABCDEF/:@GFg`f\x80\xff\xb0\xc1 ") + std::string(1, '\0');
  std::mt19937 rng(3);
  for (int round = 0; round < 3000; ++round) {
    const std::size_t pairs = rng() % 40;
    std::string hex(2 * pairs, '0');
    for (char& c : hex) c = "0123456789abcdefABCDEF"[rng() % 22];
    if (round % 3 != 0 && !hex.empty()) hex[rng() % hex.size()] = alphabet[rng() % alphabet.size()];
    std::vector<char> out(pairs + 1, 'x');
    const std::size_t read = hex_pairs_to_bytes(hex.data(), pairs, out.data());
    std::size_t expect = 0;
    while (expect < pairs && hex_digit(hex[2 * expect]) >= 0 && hex_digit(hex[2 * expect + 1]) >= 0) ++expect;
    ASSERT_EQ(read, expect) << hex;
    for (std::size_t i = 0; i < read; ++i) {
      ASSERT_EQ(static_cast<std::uint8_t>(out[i]), hex_to_byte(std::string_view(hex).substr(2 * i, 2))) << hex;
    }
    EXPECT_EQ(out[read], 'x');  // nothing written past what was read
  }
}

// Bytes to digits sixteen at a time and the rest one by one: every byte
// value in every place, texts of every length around the wide steps.
TEST(HexTest, BytesToHexAsBytePairs) {
  std::mt19937 rng(5);
  for (std::size_t size = 0; size < 70; ++size) {
    for (int round = 0; round < 40; ++round) {
      std::string bytes(size, '\0');
      for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(round < 8 ? (i * 37 + round * 32) % 256 : rng() % 256);
      std::string expected;
      for (char c : bytes) expected += byte_to_hex(static_cast<std::uint8_t>(c));
      std::string out(2 * size + 1, 'x');
      ASSERT_EQ(put_bytes_hex(bytes, out.data()), out.data() + 2 * size);
      ASSERT_EQ(out.substr(0, 2 * size), expected) << size;
      ASSERT_EQ(out.back(), 'x');  // nothing written past the digits
    }
  }
}

// The eight-at-once reader takes only upper-case digits: every byte value in
// every place of a valid text, against the digit-by-digit reading.
TEST(HexTest, EightUpperCaseDigitsReadAsTwoIntegers) {
  for (std::size_t place = 0; place < 8; ++place) {
    for (int c = 0; c < 256; ++c) {
      std::string text = "1234ABCD";
      text[place] = static_cast<char>(c);
      const bool upper = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      std::uint16_t first = 1, second = 1;
      ASSERT_EQ(upper_hex_8(text.data(), first, second), upper) << place << ' ' << c;
      if (!upper) continue;
      EXPECT_EQ(static_cast<std::int16_t>(first), hex_to_integer(text)) << text;
      EXPECT_EQ(static_cast<std::int16_t>(second), hex_to_integer(std::string_view(text).substr(4))) << text;
    }
  }
  std::uint16_t first = 0, second = 0;
  ASSERT_TRUE(upper_hex_8("FFFF0000", first, second));
  EXPECT_EQ(first, 0xFFFF);
  EXPECT_EQ(second, 0);
}

}  // namespace
}  // namespace torv
