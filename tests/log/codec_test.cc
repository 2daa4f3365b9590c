#include "log/codec.h"

#include <gtest/gtest.h>

#include <random>

namespace torv {
namespace {

std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s.push_back(static_cast<char>(v));
  return s;
}

struct DecodeRow {
  std::string in;
  std::u16string out;
};

TEST(CodecTest, DecoderRows) {
  const DecodeRow rows[] = {
      {bytes({0xE3, 0x81, 0x82}), u"あ"},
      {bytes({0xC3, 0xA9}), u"é"},
      {"AB", u"AB"},
      {bytes({0x80, 0x41, 0x42}), u" B"},            // stray continuation skips the next byte
      {bytes({0xC3, 0x41, 0x42}), u"?B"},            // bad second byte consumed with the lead
      {bytes({0xC2, 0xC3}), u"\u0083"},              // C2..DE only need 80 or more
      {bytes({0xDF, 0xC0}), u"?"},                   // DF needs 80..BF
      {bytes({0xE0, 0x80, 0x80}), u"?"},             // E0 needs A0 or more
      {bytes({0xED, 0xA0, 0x80}), std::u16string(1, char16_t(0xD800))},
      {bytes({0xEF, 0xC0, 0x80}), u"?"},             // EF needs 80..BF
      {bytes({0xF0, 0x9F, 0x98, 0x80}), u"?"},       // four bytes, one question mark
      {bytes({0xF8, 1, 2, 3, 4, 0x41}), u"?A"},
      {bytes({0xFC, 1, 2, 3, 4, 5, 0x41}), u"?A"},
      {bytes({0xC0, 0x80, 0x41}), u"? "},
      {bytes({0xFF, 0x41}), u"?A"},
      {bytes({0x41, 0xE3, 0x81}), u"A?"},            // cut short: one '?', and the text ends
      {bytes({0x41, 0xC3}), u"A?"},
      {bytes({0xE3, 0xC1, 0xFF}), u"\u307F"},        // E1..EE only need 80 or more, either byte
      {bytes({0xE3, 0x41, 0x82, 0x41}), u"?A"},      // a bad byte is consumed with the lead
      {bytes({0xEE, 0x80, 0x80, 0xE1, 0xBF, 0xBF}), u"\uE000\u1FFF"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::PrintToString(r.in));
    EXPECT_EQ(utf8_decode(r.in), r.out);
  }
}

TEST(CodecTest, DecodeChar) {
  EXPECT_EQ(utf8_decode_char("A"), u'A');
  EXPECT_EQ(utf8_decode_char(bytes({0xC3, 0xA9})), u'é');
  EXPECT_EQ(utf8_decode_char(bytes({0xE3, 0x81, 0x82})), u'あ');
  EXPECT_EQ(utf8_decode_char(bytes({0xF0, 0x9F, 0x98, 0x80})), u'?');
}

TEST(CodecTest, EncodesEachCodeUnitAlone) {
  EXPECT_EQ(utf8_encode(u"A"), "A");
  EXPECT_EQ(utf8_encode(u"é"), bytes({0xC3, 0xA9}));
  EXPECT_EQ(utf8_encode(u"あ"), bytes({0xE3, 0x81, 0x82}));
  // A surrogate pair goes out as two three-byte units.
  EXPECT_EQ(utf8_encode(u"\U0001F600"), bytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}));
}

TEST(CodecTest, DecodeOfEncodeGivesTheTextBack) {
  std::mt19937 rng(5);
  for (int round = 0; round < 2000; ++round) {
    std::u16string t;
    int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) t.push_back(static_cast<char16_t>(1 + rng() % 0xFFFF));
    ASSERT_EQ(utf8_decode(utf8_encode(t)), t);
  }
}

TEST(CodecTest, PathTextReplacesInvalidBytes) {
  EXPECT_EQ(text_from_utf8(bytes({'a', 0xFF, 'b'})), u"a\uFFFDb");
  EXPECT_EQ(text_to_utf8(text_from_utf8("ログ/😀.txt")), "ログ/😀.txt");
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// Bytes said to read back decode one for one and encode to themselves, so a
// name can be looked for in the bytes; every other kind of sequence is not.
TEST(CodecTest, ReadsBackOnlyWhatDecodesAndEncodesToItself) {
  const unsigned char pieces[][3] = {{'a'},        {0xC2, 0x80}, {0xDF, 0xBF}, {0xE0, 0xA0, 0x80},
                                     {0xE3, 0x81, 0x82}, {0xED, 0xA0, 0x80}, {0xEF, 0xBF, 0xBF},
                                     {0x80},       {0xC0, 0x80}, {0xC1, 0xBF}, {0xE0, 0x9F, 0xBF},
                                     {0xC3, 0xC3}, {0xE3, 0x81}, {0xF0},       {0xFF},
                                     {0xDE, 0xFF}, {0xE3, 0x41, 0x82}};
  const std::size_t sizes[] = {1, 2, 2, 3, 3, 3, 3, 1, 2, 2, 3, 2, 2, 1, 1, 2, 3};
  std::mt19937 rng(11);
  int read_back = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string b;
    const int n = static_cast<int>(rng() % 6);
    for (int i = 0; i < n; ++i) {
      const std::size_t k = rng() % (round % 2 ? 7 : 17);  // half of them clean pieces only
      b.append(reinterpret_cast<const char*>(pieces[k]), sizes[k]);
    }
    if (utf8_reads_back(b)) {
      ++read_back;
      ASSERT_EQ(utf8_encode(utf8_decode(b)), b);
    }
  }
  EXPECT_GT(read_back, 10000);
  for (const char* bad : {"\x80", "\xC0\x80", "\xE0\x9F\xBF", "\xE3\x81", "\xF0\x9F\x98\x80", "\xC3\x41", "a\xFF"}) {
    EXPECT_FALSE(utf8_reads_back(bad)) << bad;
  }
  EXPECT_TRUE(utf8_reads_back(""));
}

}  // namespace
}  // namespace torv
