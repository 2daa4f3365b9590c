#include "render/directory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "log/log_source.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "render/number_text.h"
#include "render/render_pass.h"
#include "support/member_list.h"

namespace torv {
namespace {

std::u16string label(const Directory& d, std::int32_t id) {
  std::u16string s;
  d.append_speaker_label(s, id);
  return s;
}

TEST(DirectoryTest, SlotsInOrderOfFirstTeaching) {
  Directory d;
  EXPECT_EQ(d.get_svid(0), -1);
  EXPECT_EQ(label(d, 42), u"不明 42 : ");
  EXPECT_EQ(label(d, -5), u"不明-5 : ");
  EXPECT_EQ(d.post_svid(42, u"ソラ"), 0);
  d.post_svid(-5, u"");
  d.post_svid(0, u"ゼロ");
  d.post_svid(42, u"カエデ");  // taught twice: same slot, later name
  EXPECT_EQ(d.get_svid(42), 0);
  EXPECT_EQ(d.get_svid(-5), 1);
  EXPECT_EQ(d.get_svid(0), 2);
  EXPECT_EQ(d.count(), 3u);
  EXPECT_EQ(label(d, 42), u"カエデ : ");
  EXPECT_EQ(label(d, -5), u" : ");
  d.clear();
  EXPECT_EQ(d.get_svid(42), -1);
}

TEST(DirectoryTest, LabelsOfUnknownIdsShowTheIdAsNumbersAreShown) {
  const Directory d;
  for (const std::int32_t id : {0, 7, 10, -1, 1234567890, INT32_MAX, INT32_MIN, INT32_MIN + 1}) {
    EXPECT_EQ(label(d, id), u"不明" + number_text(id) + u" : ") << id;
  }
  const std::pair<std::int64_t, std::u16string_view> numbers[] = {
      {0, u" 0"}, {7, u" 7"}, {-1, u"-1"}, {10, u" 10"}, {INT32_MIN, u"-2147483648"},
      {INT64_MAX, u" 9223372036854775807"}, {INT64_MIN + 1, u"-9223372036854775807"},
  };
  for (const auto& [n, text] : numbers) EXPECT_EQ(number_text(n), text) << n;
}

TEST(DirectoryTest, NoLimitOnEntries) {
  Directory d;
  for (std::int32_t i = 0; i < 40000; ++i) d.post_svid(i * 7, u"n");
  EXPECT_EQ(d.get_svid(39999 * 7), 39999);
}

TEST(DirectoryTest, NamesOfAnyLengthSurviveRenaming) {
  // Short names live in the slot, long ones elsewhere; renaming moves a name
  // between the two and, done often, gathers the long ones up again.
  const std::u16string longer(40, u'長');
  const std::u16string longest(300, u'名');
  Directory d;
  d.post_svid(1, u"ソラ");
  d.post_svid(2, longer);
  d.post_svid(3, u"abcdef");   // the longest kept in the slot
  d.post_svid(4, u"abcdefg");  // the shortest kept elsewhere
  for (int round = 0; round < 3000; ++round) {
    d.post_svid(1, round % 2 ? longest : longer);
    d.post_svid(2, round % 3 ? u"ハルカ" : longest.substr(0, 7 + round % 200));
  }
  EXPECT_EQ(d.name_at(0), longest);
  EXPECT_EQ(d.name_at(1), u"ハルカ");
  d.post_svid(2, longest.substr(0, 250));
  EXPECT_EQ(d.name_at(1), longest.substr(0, 250));
  EXPECT_EQ(d.name_at(2), u"abcdef");
  EXPECT_EQ(d.name_at(3), u"abcdefg");
  EXPECT_EQ(label(d, 3), u"abcdef : ");
  EXPECT_EQ(label(d, 4), u"abcdefg : ");
  EXPECT_EQ(label(d, 2), longest.substr(0, 250) + u" : ");
  d.post_svid(1, u"");
  EXPECT_EQ(label(d, 1), u" : ");
  EXPECT_EQ(d.count(), 4u);
}

TEST(DirectoryTest, IdsInAnyPattern) {
  // Ids handed out one after another, ids all 8 apart (one place in every
  // group), and scattered ones: every one found at its slot.
  struct Case {
    const char* name;
    std::int32_t (*id)(std::int32_t);
  };
  const Case cases[] = {
      {"consecutive", [](std::int32_t k) { return 30001 + k; }},
      {"8 apart", [](std::int32_t k) { return 8 * k; }},
      {"4096 apart", [](std::int32_t k) { return -4096 * k; }},
      {"scattered", [](std::int32_t k) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(k) * 2654435761u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Directory d;
    constexpr std::int32_t kIds = 100000;
    for (std::int32_t k = 0; k < kIds; ++k) d.post_svid(c.id(k), k % 2 ? u"n" : u"a long name of a character");
    for (std::int32_t k = 0; k < kIds; k += 997) EXPECT_EQ(d.get_svid(c.id(k)), k);
    EXPECT_EQ(d.get_svid(c.id(kIds)), -1);
    EXPECT_EQ(d.count(), static_cast<std::size_t>(kIds));
  }
}

// Names taught later are entered a few at a time; every look-up in between
// must still see the last name each id was given, and slots must follow the
// first teaching. A plain map is the reference, over runs of teachings of one
// id, of a few ids again and again, of new ids, some entered at once among
// them, and labels asked for between them.
TEST(DirectoryTest, LookUpsBetweenTeachingsSeeTheLastName) {
  const std::u16string names[] = {u"", u"ソラ", u"abcdef", u"abcdefg", std::u16string(40, u'長'), std::u16string(260, u'名')};
  struct Case {
    const char* name;
    int ids;        // teachings pick among this many ids
    int per_label;  // teachings between two look-ups, at most
  };
  const Case cases[] = {{"one id", 1, 40}, {"a few ids", 3, 20}, {"some ids", 40, 5}, {"many ids", 5000, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(7);
    Directory d;
    std::map<std::int32_t, std::pair<std::int32_t, std::u16string>> plain;  // id: slot, name
    auto some_id = [&] { return static_cast<std::int32_t>(random() % static_cast<unsigned>(c.ids)) * 9 - 100; };
    for (int round = 0; round < 3000; ++round) {
      const int teachings = static_cast<int>(random() % static_cast<unsigned>(c.per_label + 1));
      for (int t = 0; t < teachings; ++t) {
        const std::int32_t id = some_id();
        const std::u16string& n = names[random() % std::size(names)];
        if (random() % 8 == 0) d.post_svid(id, n);
        else d.post_later(id, n);
        auto [it, fresh] = plain.try_emplace(id, static_cast<std::int32_t>(plain.size()), n);
        if (!fresh) it->second.second = n;
      }
      for (int look = 0; look < 3; ++look) {
        const std::int32_t id = some_id();
        const auto it = plain.find(id);
        ASSERT_EQ(label(d, id), it == plain.end() ? u"不明" + number_text(id) + u" : " : it->second.second + u" : ")
            << round << " " << id;
      }
      if (round % 500 == 499) {
        for (const auto& [id, entry] : plain) ASSERT_EQ(d.get_svid(id), entry.first) << id;
        ASSERT_EQ(d.count(), plain.size());
      }
    }
  }
}

// Labels put into a page later read as those written at once: among text
// added in between, names taught before and after them, later or at once
// (which the later labels must not show), unknown ids, names of every size, labels for a
// second page, and the room they may take never less than they take.
TEST(DirectoryTest, LabelsPutLaterReadAsLabelsWrittenAtOnce) {
  const std::u16string names[] = {u"", u"ソラ", u"abcdef", u"abcdefg", std::u16string(40, u'長'), std::u16string(255, u'名')};
  const std::int32_t ids[] = {1, 2, 3, 9, 17, -1, 0, INT32_MIN, INT32_MAX, 123456789};
  std::mt19937 random(11);
  for (int run = 0; run < 40; ++run) {
    SCOPED_TRACE(run);
    Directory later, now;
    std::u16string pages[2], expected[2];
    const std::size_t known = 1 + run % 8;  // ids taught: the others stay unknown
    for (int step = 0; step < 400; ++step) {
      const int page = run % 3 == 0 ? static_cast<int>(random() % 2) : 0;
      const std::size_t k = random() % std::size(ids);
      const std::int32_t id = ids[k];
      switch (random() % 4) {
        case 0:
          if (k < known) {
            const std::u16string& n = names[random() % std::size(names)];
            if (random() % 4 == 0) later.post_svid(id, n);
            else later.post_later(id, n);
            now.post_svid(id, n);
          }
          break;
        case 1: {
          const std::u16string_view text = std::u16string_view(u"text of a line\r\n").substr(random() % 8);
          pages[page] += text;
          expected[page] += text;
          break;
        }
        default:
          later.label_later(pages[page], id);
          now.append_speaker_label(expected[page], id);
          break;
      }
      for (int p = 0; p < 2; ++p) {
        ASSERT_LE(pages[p].size(), expected[p].size());
        ASSERT_GE(pages[p].size() + later.label_room(), expected[p].size()) << step;
      }
      if (random() % 50 == 0) {
        later.put_labels();
        ASSERT_EQ(pages[0], expected[0]) << step;
        ASSERT_EQ(pages[1], expected[1]) << step;
      }
    }
    later.put_labels();
    EXPECT_EQ(pages[0], expected[0]);
    EXPECT_EQ(pages[1], expected[1]);
  }
}

// Reading threads label the speakers their own stretch taught, where the
// directory is not at hand. Each block renames an id, then has it renamed by
// lessons that do not carry it (a member list's names beyond its ids, the own
// character), then lets it speak; several lessons share a line, so that the
// own character is met inside lines. Split, the pages must be one pass's.
TEST(LearnedNamesTest, SplitRenderLabelsAsOnePass) {
  namespace id = packet_id;
  using gen::PacketBuilder;
  auto other = [](std::int32_t c, const char* n) { return PacketBuilder(id::kOtherCharacter).dword(c).dword(0).str(n).framed(); };
  auto chat = [](std::int32_t c) { return PacketBuilder(id::kOpenChatReceived).dword(c).str("m").framed(); };
  auto members = [](std::vector<std::int32_t> ids, std::vector<const char*> names) {
    return test::member_list(ids, names).framed();
  };
  auto own = [](std::int32_t c, const char* n) {
    return PacketBuilder(id::kOwnCharacter).dword(c).dword(99).dword(0).byte(1).str(n).framed();
  };
  std::string log;
  for (std::int32_t b = 40000; b < 43000; b += 10) {
    const std::string lines[] = {
        other(b, "A") + chat(b),
        other(b, "LongerName") + chat(b) + other(b, "B") + chat(b),
        members({b + 1, b}, {"P", "Q"}) + chat(b) + members({b + 2}, {"R", "S"}) + chat(b),
        other(b, "C") + own(b, "O") + chat(b) + chat(b + 1),
        other(b, "C") + own(b, "O") + other(b + 7, "X") + chat(b),  // nothing from before it
        own(b + 3, "Own") + other(b + 3, "T") + chat(b + 3) + chat(b + 5),
    };
    for (const std::string& l : lines) log += "t s:13000 x " + l + "\r\n";
  }
  const MemorySource in(log);
  FilterSettings own_name_off;
  own_name_off.value[box::kOwnName] = 0;
  for (const FilterSettings& settings : {FilterSettings{}, own_name_off}) {
    for (View view : {View::chat, View::privacy, View::name}) {
      SCOPED_TRACE(static_cast<int>(view));
      RenderState one_st;
      ASSERT_TRUE(render_log(in, u"h", view, settings, one_st, {}, LogReader::kDefaultMaxLineBytes, StretchOptions{1, 0}).ok);
      if (view == View::chat) {
        const std::u16string& page = one_st.pages.page.at(0);
        for (const char16_t* label : {u" S : m", u" O : m", u" Q : m", u" T : m", u"不明 40005 : m"}) {
          EXPECT_NE(page.find(label), std::u16string::npos) << static_cast<int>(label[1]);
        }
      }
      for (std::uint64_t region : {600u, 5000u}) {
        SCOPED_TRACE(region);
        RenderState many_st;
        ASSERT_TRUE(render_log(in, u"h", view, settings, many_st, {}, LogReader::kDefaultMaxLineBytes, StretchOptions{4, region}).ok);
        EXPECT_EQ(many_st.pages.page, one_st.pages.page);
      }
    }
  }
}

// More speakers in a stretch than the reading thread keeps: those it let go
// are labelled from the directory, with the names they had there and then.
TEST(LearnedNamesTest, SplitRenderLabelsAsOnePassWithMoreSpeakersThanKept) {
  using gen::PacketBuilder;
  auto other = [](std::int32_t c, const std::string& n) {
    return PacketBuilder(packet_id::kOtherCharacter).dword(c).dword(0).str(n).framed();
  };
  auto chat = [](std::int32_t c) { return PacketBuilder(packet_id::kOpenChatReceived).dword(c).str("m").framed(); };
  constexpr std::int32_t kSpeakers = 9000, kFirst = 50000;
  std::string log;
  auto line = [&](const std::string& packets) { log += "t s:13000 x " + packets + "\r\n"; };
  auto name = [](char first, std::int32_t i) { return std::string(1, first).append(std::to_string(i)); };
  for (std::int32_t i = 0; i < kSpeakers; ++i) line(other(kFirst + i, name('N', i)) + chat(kFirst + i));
  for (std::int32_t i = 0; i < kSpeakers; ++i) {
    if (i % 3 == 0) line(other(kFirst + i, name('R', i)));
    line(chat(kFirst + kSpeakers - 1 - i) + chat(kFirst + i));
  }
  const MemorySource in(log);
  RenderState one_st;
  ASSERT_TRUE(render_log(in, u"h", View::chat, {}, one_st, {}, LogReader::kDefaultMaxLineBytes, StretchOptions{1, 0}).ok);
  const std::u16string& last = one_st.pages.page.back();
  EXPECT_NE(last.find(u" R8997 : m"), std::u16string::npos);
  for (std::uint64_t region : {std::uint64_t{200} << 10, std::uint64_t{1} << 20}) {
    SCOPED_TRACE(region);
    RenderState many_st;
    ASSERT_TRUE(render_log(in, u"h", View::chat, {}, many_st, {}, LogReader::kDefaultMaxLineBytes, StretchOptions{4, region}).ok);
    EXPECT_EQ(many_st.pages.page, one_st.pages.page);
  }
}

}  // namespace
}  // namespace torv
