#include "log/field_cursor.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace torv
