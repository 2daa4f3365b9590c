#include "log/field_cursor.h"

#include <gtest/gtest.h>

#include <random>

#include "log/codec.h"
#include "log/hex.h"

namespace torv {
namespace {

TEST(FieldCursorTest, ReadersAdvanceByTheirWidthWhateverIsThere) {
  FieldCursor c;
  c.pa = "03E9" "FFFFFFFE" "7F" "8001";
  EXPECT_EQ(c.begin(), 1001);
  EXPECT_EQ(c.po, 5);
  EXPECT_EQ(c.get_dword(), -2);
  EXPECT_EQ(c.get_byte(), 127);
  EXPECT_EQ(c.get_integer(), -32767);
  EXPECT_EQ(c.po, 19);
  // Behind the end: zero, and the cursor still moves.
  EXPECT_EQ(c.get_dword(), 0);
  EXPECT_EQ(c.po, 27);
}

TEST(FieldCursorTest, FieldStraddlingTheEnd) {
  FieldCursor c;
  c.pa = "0000" "12";
  c.po = 5;
  EXPECT_EQ(c.get_integer(), 18);
  c.po = 5;
  c.pa = "0000" "123456";
  EXPECT_EQ(c.get_dword(), 0x12345600);
  c.po = 5;
  c.pa = "0000" "1";
  EXPECT_EQ(c.get_byte(), 1);
}

// Numbers are read a pair at a time where all their digits are there; a
// character that is no digit anywhere in them, or a field cut by the end,
// reads as the plain readers read the text.
TEST(FieldCursorTest, NumbersReadAsThePlainReadersReadTheirText) {
  const char odd[] = {'G', 'g', ' ', '\0', 'x', '/', ':', '@', '`', 'f', 'F', '9', '\xff'};
  const std::string digits = "89abCDef";
  for (std::size_t width : {std::size_t{2}, std::size_t{4}, std::size_t{8}}) {
    for (std::size_t at = 0; at <= width; ++at) {
      for (char o : odd) {
        std::string field = digits.substr(0, width);
        if (at < width) field[at] = o;
        for (std::size_t cut = 0; cut <= width; ++cut) {
          FieldCursor c;
          c.pa = "0000" + field.substr(0, width - cut);
          c.po = 5;
          const std::string_view text = std::string_view(c.pa).substr(4);
          SCOPED_TRACE(testing::Message() << width << " " << at << " " << static_cast<int>(o) << " " << cut);
          if (width == 2) EXPECT_EQ(c.get_byte(), hex_to_byte(text));
          else if (width == 4) EXPECT_EQ(c.get_integer(), hex_to_integer(text));
          else EXPECT_EQ(c.get_dword(), hex_to_long(text));
          EXPECT_EQ(c.po, static_cast<std::int32_t>(5 + width));
          if (width == 4) {  // the same as a packet's id
            FieldCursor id;
            id.pa = c.pa.substr(4);
            EXPECT_EQ(id.begin(), hex_to_integer(text));
            EXPECT_EQ(id.po, 5);
          }
        }
      }
    }
  }
}

TEST(FieldCursorTest, NegativePacketIds) {
  FieldCursor c;
  c.pa = "8000";
  EXPECT_EQ(c.begin(), -32768);
}

TEST(FieldCursorTest, StringFields) {
  struct Row {
    const char* hex;
    std::u16string text;
    int po_after;
  } rows[] = {
      {"03410042", u"A", 13},     // the zero byte ends the text, the field is still 4 bytes
      {"00", u"", 7},
      {"", u"", 7},               // starts behind the end
      {"054142", u"AB", 17},      // bytes beyond the end read as zero
      {"03E38182", u"あ", 13},
      {"02004141", u"", 11},      // a zero byte first
      {"02G141", u"", 11},        // a first pair that is no number reads as zero
      {"021G41", u"\u0001A", 11},  // ... or as the digits it begins with
      {"1G41", u"A", 9},           // so does a length
      {"G14141", u"", 7},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.hex);
    FieldCursor c;
    c.pa = std::string("0000") + r.hex;
    c.po = 5;
    EXPECT_EQ(c.get_str(), r.text);
    EXPECT_EQ(c.po, r.po_after);
    // Stepping over it without decoding agrees on emptiness and position.
    c.po = 5;
    EXPECT_EQ(c.skip_str_empty(), r.text.empty());
    EXPECT_EQ(c.po, r.po_after);
  }
}


// A string field read byte by byte by the plain rules: each pair as
// hex_to_byte reads it (cut short by the end), up to the first zero byte.
std::string plain_str_bytes(const std::string& pa, std::int32_t po) {
  auto pair_at = [&](std::int32_t at) {
    if (at < 1 || static_cast<std::size_t>(at - 1) >= pa.size()) return std::uint8_t{0};
    return hex_to_byte(std::string_view(pa).substr(static_cast<std::size_t>(at - 1), 2));
  };
  const int n = pair_at(po);
  std::string out;
  for (int i = 0; i < n; ++i) {
    const auto b = pair_at(po + 2 + 2 * i);
    if (b == 0) break;
    out.push_back(static_cast<char>(b));
  }
  return out;
}

void expect_plain_reading(const std::string& pa, std::int32_t po) {
  SCOPED_TRACE(testing::Message() << pa << " at " << po);
  FieldCursor c;
  c.pa = pa;
  c.po = po;
  const std::string plain = plain_str_bytes(pa, po);
  char bytes[255];
  ASSERT_EQ(std::string(bytes, c.peek_str_bytes(bytes)), plain);
  ASSERT_EQ(c.po, po);
  ASSERT_EQ(c.get_str(), utf8_decode(plain));
  ASSERT_EQ(c.po, po + 2 + 2 * hex_to_byte(std::string_view(pa).substr(static_cast<std::size_t>(po - 1), 2)));
}

// Strings are read eight bytes at a time where the processor can, and
// ASCII and kana straight from their digits: every length, of ASCII and of
// kana mixed with ASCII and other forms (cut short inside a character where
// the length ends there), a zero byte or a pair that is no number or would
// begin or end another form at each place, and the field at each offset,
// give what the plain rules give.
TEST(FieldCursorTest, StringFieldsReadAsByThePlainRules) {
  const std::string odd[] = {"00", "0G", "G0", "1G", "g1", " 1", "1 ", "ff", "Ff", "80", "E3", "7F",
                             std::string(2, '\xff'), "E0", "E1", "EE", "EF", "ED", "C2", "BF", "C0", "e3",
                             "EG", "8 ", "DF"};
  const std::uint8_t mixed[] = {0xE3, 0x81, 0x82, 0x41, 0xE4, 0xBA, 0x86, 0xEF, 0xBC, 0x9F, 0x42, 0x43,
                                0xE3, 0x83, 0xBF, 0xE9, 0x80, 0x80, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49,
                                0x4A, 0x4B, 0xE3, 0x80, 0x81, 0xC3, 0xA9, 0xDF, 0xBF, 0x4C, 0xDF, 0xC0,
                                0x4D, 0xEF, 0xC0, 0x80, 0xEF, 0xBF, 0xBD};
  // Runs of kana of up to twelve, with tails of any bit
  // pattern from 80 up, between ASCII.
  const std::uint8_t runs[] = {0xE3, 0x81, 0x82, 0xE1, 0x80, 0xBF, 0xEE, 0xC0, 0xFF, 0x41, 0xE4, 0xBA, 0x86,
                               0xE3, 0x83, 0xBF, 0x42, 0x43, 0xE9, 0xA0, 0x80, 0xED, 0x9F, 0xBF, 0xE3, 0x80,
                               0x81, 0xE2, 0x80, 0x94, 0x44, 0xE5, 0xBE, 0x85, 0xE6, 0xF0, 0x80, 0xE7, 0x80,
                               0x80, 0xE8, 0xBF, 0xBF, 0xEC, 0x80, 0x80, 0xE3, 0x81, 0x8B, 0xE3, 0x81, 0xAA,
                               0xEA, 0xB0, 0x80, 0xE3, 0x81, 0x82};
  for (const int kind : {0, 1, 2}) {
    for (std::size_t before = 0; before < 10; ++before) {
      for (int n = 0; n <= 40; ++n) {
        std::string body;
        for (int i = 0; i < n; ++i) {
          const auto k = static_cast<std::size_t>(i);
          body += byte_to_hex(kind == 0   ? static_cast<std::uint8_t>(0x41 + k % 26)
                              : kind == 1 ? mixed[k % sizeof mixed]
                                          : runs[(k + 3 * before) % sizeof runs]);
        }
        const std::string head = "0000" + std::string(2 * before, '1') + byte_to_hex(static_cast<std::uint8_t>(n));
        const auto po = static_cast<std::int32_t>(5 + 2 * before);
        expect_plain_reading(head + body, po);
        expect_plain_reading(head + body.substr(0, body.size() / 2), po);  // cut short by the end
        for (int at = 0; at < n; ++at) {
          for (const std::string& o : odd) {
            std::string b = body;
            b.replace(static_cast<std::size_t>(2 * at), 2, o);
            expect_plain_reading(head + b + "41", po);
          }
        }
      }
    }
  }
  std::mt19937 rng(31);
  const char digits[] = "0123456789ABCDEFabcdefG ";
  for (int round = 0; round < 20000; ++round) {
    std::string pa = "0000";
    const int n = static_cast<int>(rng() % 300);
    for (int i = 0; i < n; ++i) {
      // Mostly pairs of digits, some of them zero bytes, a few that are no number.
      const unsigned kind = rng() % 40;
      if (kind == 0) pa += "00";
      else if (kind == 1) pa.push_back(digits[rng() % (sizeof digits - 1)]);
      else pa += byte_to_hex(static_cast<std::uint8_t>(rng() % 256));
    }
    const auto po = static_cast<std::int32_t>(5 + rng() % 20);
    if (static_cast<std::size_t>(po + 1) > pa.size()) continue;
    expect_plain_reading(pa, po);
  }
}

}  // namespace
}  // namespace torv
