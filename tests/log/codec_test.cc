#include "log/codec.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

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

// The same answer as a character-by-character reading, for texts long enough
// to be read in wide steps, with every kind of piece at every offset of a
// step, and texts cut anywhere.
TEST(CodecTest, ReadsBackInWideStepsAsCharacterByCharacter) {
  auto one_by_one = [](std::string_view b) {
    auto at = [&](std::size_t i) { return i < b.size() ? static_cast<unsigned>(static_cast<unsigned char>(b[i])) : 0u; };
    auto tail = [&](std::size_t i) { return i < b.size() && (at(i) & 0xC0) == 0x80; };
    for (std::size_t pos = 0; pos < b.size();) {
      const unsigned lead = at(pos);
      if (lead < 0x80) pos += 1;
      else if (lead >= 0xC2 && lead <= 0xDF && tail(pos + 1)) pos += 2;
      else if (lead >= 0xE0 && lead <= 0xEF && tail(pos + 1) && tail(pos + 2) && (lead != 0xE0 || at(pos + 1) >= 0xA0))
        pos += 3;
      else return false;
    }
    return true;
  };
  const std::string_view pieces[] = {"a", "\xE3\x81\x82", "\xEF\xBF\xBF", "\xE1\x80\x80", "\xED\xA0\x80",
                                     "\xE0\xA0\x80", "\xC2\x80", "\xE0\x9F\xBF", "\xE3\x81", "\x80",
                                     "\xC3\x41", "\xF0", "\xFF", "\xE3\x41\x82", "\xE3\x81\xC0"};
  std::mt19937 rng(23);
  int clean = 0, unclean = 0;
  for (int round = 0; round < 30000; ++round) {
    std::string b;
    const int n = 1 + static_cast<int>(rng() % 40);
    const int bad_at = static_cast<int>(rng() % (2 * n));  // often none
    for (int i = 0; i < n; ++i) {
      const std::size_t k = i == bad_at ? rng() % std::size(pieces) : rng() % (rng() % 4 ? 4 : 7);
      b.append(pieces[k]);
    }
    if (round % 3 == 0) b.resize(rng() % (b.size() + 1));  // a cut in the middle of a character, too
    const bool expected = one_by_one(b);
    ASSERT_EQ(utf8_reads_back(b), expected) << round;
    (expected ? clean : unclean) += 1;
  }
  EXPECT_GT(clean, 5000);
  EXPECT_GT(unclean, 5000);
}

}  // namespace
}  // namespace torv

namespace torv {
namespace {

// The decoder's rules one sequence at a time, with no fast paths: what the
// runs of ASCII and of three-byte forms must agree with.
std::size_t plain_decode_to(std::string_view bytes, char16_t* units) {
  const std::size_t n = bytes.size();
  char16_t* w = units;
  std::size_t pos = 0;
  auto at = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])); };
  while (pos < n) {
    unsigned lead = at(pos);
    ++pos;
    if (lead < 0x80) {
      *w++ = static_cast<char16_t>(lead);
      continue;
    }
    // The common three-byte case (kana and kanji) first, as the rules below read it.
    if (lead >= 0xE1 && lead <= 0xEE && pos + 2 <= n) {
      const unsigned d = at(pos), e = at(pos + 1);
      if (d & e & 0x80) {
        *w++ = static_cast<char16_t>(((lead & 0x0F) << 12) | ((d & 0x3F) << 6) | (e & 0x3F));
        pos += 2;
        continue;
      }
    }
    if (lead < 0xC0) {  // stray continuation byte: a space, and the next byte is skipped
      ++pos;
      *w++ = u' ';
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xEF) {
      std::size_t further = lead <= 0xDF ? 1 : 2;
      if (pos + further > n) {  // sequence cut short by the end of the field
        *w++ = u'?';
        break;
      }
      unsigned d = at(pos);
      bool ok;
      if (further == 1) {
        ok = lead == 0xDF ? (d >= 0x80 && d <= 0xBF) : d >= 0x80;
      } else {
        unsigned e = at(pos + 1);
        if (lead == 0xE0) ok = d >= 0xA0 && e >= 0x80;
        else if (lead == 0xEF) ok = d >= 0x80 && d <= 0xBF && e >= 0x80 && e <= 0xBF;
        else ok = d >= 0x80 && e >= 0x80;
      }
      *w++ = ok ? utf8_decode_char(bytes.substr(pos - 1, 1 + further)) : u'?';
      pos += further;
      continue;
    }
    if (lead >= 0xF0 && lead <= 0xF7) pos += 3;
    else if (lead >= 0xF8 && lead <= 0xFB) pos += 4;
    else if (lead == 0xFC || lead == 0xFD) pos += 5;
    *w++ = u'?';  // C0, C1, FE, FF and the long forms
  }
  return static_cast<std::size_t>(w - units);
}

std::u16string plain_decode(std::string_view b) {
  std::u16string out(b.size(), u'\0');
  out.resize(plain_decode_to(b, out.data()));
  return out;
}

// Decoded into room for exactly as many units as bytes, so a fast path that
// writes past it is caught by the address sanitizer.
std::u16string decode_in_exact_room(std::string_view b) {
  std::vector<char16_t> room(b.size());
  return std::u16string(room.data(), utf8_decode_to(b, room.data()));
}

TEST(CodecTest, RunsCutAnywhereDecodeAsByTheRules) {
  const std::string ends[] = {
      "",
      bytes({0x80}),                    bytes({0xBF, 0x41}),          bytes({0xC0, 0x80}),
      bytes({0xC1, 0xBF}),              bytes({0xC2}),                bytes({0xC3, 0xA9}),
      bytes({0xDF, 0xC0}),              bytes({0xE0, 0x80, 0x80}),    bytes({0xE0, 0xA0, 0x80}),
      bytes({0xE3, 0x81}),              bytes({0xE3}),                bytes({0xE3, 0x41, 0x82}),
      bytes({0xE3, 0xC1, 0xFF}),        bytes({0xED, 0xA0, 0x80}),    bytes({0xED, 0xBF, 0xBF}),
      bytes({0xEF, 0xBF, 0xBF}),        bytes({0xEF, 0xC0, 0x80}),    bytes({0xF0, 0x9F, 0x98, 0x80}),
      bytes({0xF4, 0x8F, 0xBF, 0xBF}),  bytes({0xF0, 0x9F}),          bytes({0xF8, 1, 2, 3, 4}),
      bytes({0xFC, 1, 2, 3, 4, 5}),     bytes({0xFE}),                bytes({0xFF, 0x41}),
      bytes({0x7F, 0x00, 0x01}),
  };
  const std::string kana = bytes({0xE3, 0x81, 0x82});
  for (std::size_t three = 0; three < 8; three += 3) {
    for (std::size_t ascii = 0; ascii <= 40; ++ascii) {
      for (const std::string& end : ends) {
        std::string b;
        for (std::size_t i = 0; i < three; ++i) b += kana;
        for (std::size_t i = 0; i < ascii; ++i) b.push_back(static_cast<char>('a' + i % 26));
        b += end;
        for (const std::string& after : {std::string(), std::string("xyz"), kana + "abcdefghijklmnopqrstu", end + end}) {
          const std::string in = b + after;
          SCOPED_TRACE(testing::PrintToString(in));
          ASSERT_EQ(decode_in_exact_room(in), plain_decode(in));
          ASSERT_EQ(utf8_decode(in), plain_decode(in));
        }
      }
    }
  }
}

TEST(CodecTest, RandomBytesDecodeAsByTheRules) {
  std::mt19937 rng(23);
  const int leads[] = {0x41, 0x41, 0x41, 0x80, 0xC2, 0xDF, 0xE0, 0xE3, 0xE3, 0xED, 0xEF, 0xF0, 0xF8, 0xFC, 0xFF};
  for (int round = 0; round < 20000; ++round) {
    std::string b;
    const int n = static_cast<int>(rng() % 48);
    for (int i = 0; i < n; ++i) {
      // Mostly leads, then bytes of any kind: runs of each form and breaks in them.
      b.push_back(static_cast<char>(rng() % 3 ? leads[rng() % std::size(leads)] : static_cast<int>(rng() % 256)));
      if (static_cast<unsigned char>(b.back()) >= 0xE1 && rng() % 2) b += bytes({0x81, 0x82});
    }
    ASSERT_EQ(decode_in_exact_room(b), plain_decode(b)) << testing::PrintToString(b);
  }
}

TEST(CodecTest, EncodingRunsOfEachLengthWritesEachUnitAlone) {
  std::mt19937 rng(29);
  const char16_t kinds[] = {u'a', u'\x7F', u'\xE9', u'\x7FF', u'\x800', u'\x3042', u'\xD800', u'\xFFFF'};
  for (int round = 0; round < 5000; ++round) {
    std::u16string t;
    const int n = static_cast<int>(rng() % 60);
    while (static_cast<int>(t.size()) < n) t.append(rng() % 20, kinds[rng() % std::size(kinds)]);
    std::string want = "x";
    for (char16_t u : t) {
      char b[3];
      want.append(b, static_cast<std::size_t>(utf8_put(u, b) - b));
    }
    std::string got = "x";
    utf8_encode_append(t, got);
    ASSERT_EQ(got, want);
  }
}


std::string plain_encode(std::u16string_view t) {
  std::string out;
  for (char16_t u : t) {
    char b[3];
    out.append(b, static_cast<std::size_t>(utf8_put(u, b) - b));
  }
  return out;
}

// Encoded into exactly the room the encoder asks for, so that a fast path
// writing past it is caught by the address sanitizer; both with the
// processor's byte shuffles, where it has them, and without.
std::string encode_in_exact_room(std::u16string_view t) {
  std::vector<char> room(utf8_encode_room(t.size()));
  const std::string shuffled(room.data(), static_cast<std::size_t>(utf8_encode_to(t, room.data()) - room.data()));
  std::vector<char> room2(utf8_encode_room(t.size()));
  const std::string plain(room2.data(), static_cast<std::size_t>(
                                            codec_detail::utf8_encode_to_without_shuffles(t, room2.data()) - room2.data()));
  return shuffled == plain ? shuffled : "the two ways differ";
}

// Units of every length mixed one by one, as page text mixes them: eight are
// encoded at once where the processor can, and a two-byte unit anywhere
// among them sends them the plain way.
// Every pattern of ASCII and three-byte units in a group of eight, and
// the group at each place after ASCII or three-byte units before it.
TEST(CodecTest, EncodingEachPatternOfEightWritesEachUnitAlone) {
  for (unsigned pattern = 0; pattern < 256; ++pattern) {
    for (std::size_t before = 0; before < 8; ++before) {
      std::u16string t(before, before % 2 ? u'\u30AB' : u'k');
      for (unsigned k = 0; k < 8; ++k) {
        t.push_back((pattern >> k) & 1 ? static_cast<char16_t>(u'a' + k) : static_cast<char16_t>(0x3042 + k));
      }
      t += u"zz";
      SCOPED_TRACE(testing::Message() << pattern << " " << before);
      ASSERT_EQ(encode_in_exact_room(t), plain_encode(t));
    }
  }
}

TEST(CodecTest, EncodingMixedUnitsWritesEachUnitAlone) {
  const char16_t edges[] = {0,      0x7F,   0x80,   0x7FF,  0x800,  0xFFF,  0x1000, 0x3042,
                            0xD7FF, 0xD800, 0xDBFF, 0xDC00, 0xDFFF, 0xE000, 0xFFFE, 0xFFFF};
  for (std::size_t n = 0; n <= 24; ++n) {
    for (char16_t odd : edges) {
      for (std::size_t at = 0; at < n; ++at) {
        std::u16string t;
        for (std::size_t i = 0; i < n; ++i) t.push_back(i % 3 ? u'\u30AB' : u'k');
        t[at] = odd;
        SCOPED_TRACE(testing::Message() << n << " " << at << " " << static_cast<unsigned>(odd));
        ASSERT_EQ(encode_in_exact_room(t), plain_encode(t));
      }
    }
  }
  std::mt19937 rng(37);
  for (int round = 0; round < 20000; ++round) {
    std::u16string t;
    const int n = static_cast<int>(rng() % 70);
    const unsigned two_bytes = rng() % 4;  // some texts without any
    for (int i = 0; i < n; ++i) {
      const unsigned kind = rng() % 8;
      char16_t u;
      if (kind < 3) u = static_cast<char16_t>(rng() % 0x80);
      else if (kind < 6) u = static_cast<char16_t>(0x800 + rng() % 0xF800);
      else if (kind == 6) u = edges[rng() % std::size(edges)];
      else u = two_bytes ? static_cast<char16_t>(0x80 + rng() % 0x780) : u'a';
      t.push_back(u);
    }
    ASSERT_EQ(encode_in_exact_room(t), plain_encode(t)) << round;
    std::string got = "x", want = "x";
    utf8_encode_append(t, got);
    want += plain_encode(t);
    ASSERT_EQ(got, want);
  }
}

}  // namespace
}  // namespace torv
