// Each view's lines for single packets, through the whole render pass.
#include <gtest/gtest.h>

#include "log/codec.h"
#include "log/hex.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "render/render_pass.h"
#include "render/sections.h"
#include "support/member_list.h"
#include "support/temp_dir.h"

namespace torv {
namespace {

namespace id = packet_id;
using gen::PacketBuilder;

struct Pkt {
  std::string body;
  int port = 13000;
};

// Renders the packets (one line each) and returns the first page without its header.
std::u16string render(const std::vector<Pkt>& packets, View view, std::initializer_list<int> off = {}) {
  test::TempDir dir;
  std::string log;
  for (const auto& p : packets) {
    log += "t s:" + std::to_string(p.port) + " x " + gen::frame(p.body) + "\r\n";
  }
  test::write_file(dir.path("log"), log);
  FilterSettings s;
  for (int b : off) s.value[static_cast<std::size_t>(b)] = 0;
  RenderState st;
  EXPECT_TRUE(render_log(dir.path("log"), u"H", view, s, st).ok);
  std::u16string page = st.pages.page.at(0);
  return page.substr(5);  // "H\r\n\r\n"
}

std::string own(const char* name, std::int32_t id = 7, std::int32_t second = 99) {
  return PacketBuilder(id::kOwnCharacter).dword(id).dword(second).dword(0).byte(1).str(name).body();
}
std::string other(std::int32_t character, const char* name) {
  return PacketBuilder(id::kOtherCharacter).dword(character).dword(0).str(name).body();
}
std::string open_chat(std::int32_t speaker, const char* m) {
  return PacketBuilder(id::kOpenChatReceived).dword(speaker).str(m).body();
}
std::string two(std::int16_t i, const char* a, const char* b) { return PacketBuilder(i).str(a).str(b).body(); }
// The packet without its last `pairs` bytes: fields behind the end read short or empty.
std::string cut(const PacketBuilder& p, std::size_t pairs) { return p.body().substr(0, p.body().size() - 2 * pairs); }

struct Row {
  const char* name;
  std::vector<Pkt> packets;
  std::u16string lines;
  std::initializer_list<int> off = {};
};

TEST(ChatViewTest, Lines) {
  const Row rows[] = {
      {"sent before any 511", {{PacketBuilder(1000).str("m").body()}}, u" s (オ) 不明 : m\r\n"},
      {"own name from 511", {{own("ミナト")}, {two(1030, "x", "m")}}, u" s (パ) ミナト : m\r\n"},
      {"system 00BF", {{PacketBuilder(191).dword(1).str("m").body()}}, u" r (シ-00BF) m\r\n"},
      {"system 03ED", {{PacketBuilder(1005).str("m").body()}}, u" r (シ-03ED) m\r\n"},
      {"1001 unknown speaker", {{open_chat(42, "m")}}, u" r (オ) 不明 42 : m\r\n"},
      {"1001 known speaker", {{other(42, "ソラ")}, {open_chat(42, "m")}}, u" r (オ) ソラ : m\r\n"},
      {"1001 -1 and 0", {{open_chat(-1, "a")}, {open_chat(0, "b")}}, u" r (オ-1) a\r\n r (オ-0) b\r\n"},
      {"1001 all ranges alike",
       {{other(9999, "A")}, {other(10000, "B")}, {other(30001, "C")}, {open_chat(9999, "1")}, {open_chat(10000, "2")},
        {open_chat(30001, "3")}},
       u" r (オ) A : 1\r\n r (オ) B : 2\r\n r (オ) C : 3\r\n"},
      {"320 sent", {{two(320, "own", "m")}}, u" s (チ) 不明 : m\r\n"},
      {"320 empty message still a line", {{two(320, "own", "")}}, u" s (チ) 不明 : \r\n"},
      {"321 empty speaker", {{two(321, "", "m")}}, u" r (チ)  : m\r\n"},
      {"321 both empty", {{two(321, "", "")}}, u""},
      {"party and ring separators", {{two(1031, "N", "m")}, {two(1041, "N", "m")}}, u" r (パ) N m\r\n r (リ) N : m\r\n"},
      {"ring sent", {{two(1040, "x", "m")}}, u" s (リ) 不明 : m\r\n"},
      {"whispers", {{two(201, "N", "m")}, {two(206, "N", "m")}}, u" s (ウ) to N m\r\n r (ウ) from N m\r\n"},
      {"whisper not found", {{PacketBuilder(202).dword(1).str("N").body()}}, u" r (ウ) Nさんを見つけられませんでした。\r\n"},
      {"shout", {{two(1055, "N", "m")}}, u" r (大) N : m\r\n"},
      {"job codes", {{PacketBuilder(1060).byte(0).str("m").body()}, {PacketBuilder(1061).byte(4).str("N").str("m").body()},
                     {PacketBuilder(1060).byte(5).str("m").body()}},
       u" s (職) NV 不明 : m\r\n r (職) DE N : m\r\n s (職) ?? 不明 : m\r\n"},
      {"job code 255 and the longest strings",
       {{PacketBuilder(1061).byte(255).str(std::string(255, 'n')).str(std::string(255, 'm')).body()}},
       u" r (職) ?? " + std::u16string(255, u'n') + u" : " + std::u16string(255, u'm') + u"\r\n"},
      {"privacy off masks names", {{own("ミナト")}, {two(1055, "N", "m")}, {two(1055, "", "m")}, {PacketBuilder(1000).str("m").body()}},
       u" r (大) （キャラ名） : m\r\n r (大)  : m\r\n s (オ) （自キャラ名） : m\r\n", {box::kPrivacy}},
      {"switched-off category gives no line", {{two(1055, "N", "m")}}, u"", {box::kShout}},
      {"unknown id gives nothing", {{PacketBuilder(0x1234).dword(1).body()}}, u""},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(render(r.packets, View::chat, r.off), r.lines);
  }
}

TEST(EventViewTest, Lines) {
  const Row rows[] = {
      {"dialogue", {{PacketBuilder(1017).dword(1).word(2).byte(2).str("A").str("B").word(0).str("T").body()}},
       u" r (イベント) T : \r\n\tA\r\n\tB\r\n"},
      {"dialogue without lines", {{PacketBuilder(1017).dword(1).word(2).byte(0).word(0).str("T").body()}}, u" r (イベント) T : \r\n"},
      {"dialogue of the longest lines: more than a line's buffer holds",
       {{PacketBuilder(1017).dword(1).word(2).byte(3).str(std::string(255, 'a')).str(std::string(255, 'b'))
             .str(std::string(255, 'c')).word(0).str(std::string(255, 't')).body()}},
       u" r (イベント) " + std::u16string(255, u't') + u" : \r\n\t" + std::u16string(255, u'a') + u"\r\n\t" +
           std::u16string(255, u'b') + u"\r\n\t" + std::u16string(255, u'c') + u"\r\n"},
      {"dialogue cut inside its lines", {{cut(PacketBuilder(1017).dword(1).word(2).byte(3).str("AB").str("CD"), 1)}},
       u" r (イベント)  : \r\n\tAB\r\n\tC\r\n\t\r\n"},
      {"choices", {{PacketBuilder(1526).str("Q").byte(2).byte(1).byte(2).byte(2).str("X").str("Y").body()}},
       u" r (選択肢) Q : \r\n\t 1 : X\r\n\t 2 : Y\r\n"},
      {"more numbers than texts", {{PacketBuilder(1526).str("Q").byte(3).byte(1).byte(2).byte(3).byte(1).str("X").body()}},
       u" r (選択肢) Q : \r\n\t 1 : X\r\n"},
      {"extra texts take the slot left by earlier packets",
       {{PacketBuilder(1526).str("Q").byte(2).byte(5).byte(6).byte(0).body()},
        {PacketBuilder(1526).str("R").byte(1).byte(9).byte(3).str("X").str("Y").str("Z").body()}},
       u" r (選択肢) Q : \r\n r (選択肢) R : \r\n\t 9 : X\r\n\t 6 : Y\r\n\t 0 : Z\r\n"},
      {"choice sent", {{PacketBuilder(1527).byte(1).body()}, {PacketBuilder(1527).byte(0).body()}, {PacketBuilder(1527).body()}},
       u" s (選択肢)  0\r\n s (選択肢) -1\r\n s (選択肢) -1\r\n"},
      {"open chat ranges",
       {{open_chat(9999, "a")}, {open_chat(10000, "b")}, {open_chat(30000, "c")}, {open_chat(30001, "d")}, {open_chat(-2, "e")},
        {open_chat(-1, "f")}, {open_chat(0, "g")}},
       u" r (オ) 不明 30001 : d\r\n r (オ) 不明-2 : e\r\n r (オ-1) f\r\n r (オ-0) g\r\n"},
      {"system text masked", {{open_chat(-1, "ソラさんがあいさつをしています")}}, u" r (オ-1) （キャラ名）さんがあいさつをしています\r\n",
       {box::kPrivacy}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(render(r.packets, View::event, r.off), r.lines);
  }
}

TEST(PrivacyViewTest, Lines) {
  const Row rows[] = {
      {"511 and 525", {{own("ミナト", 7, 99)}, {other(5, "ソラ")}, {other(0, "x")}, {other(-1, "y")}, {other(10000, "z")}},
       u"キャラ名 : ミナト ( 99 )\r\n他キャラ : ソラ\r\n"},
      {"masked", {{own("ミナト")}, {other(5, "ソラ")}, {PacketBuilder(16).str("acc").str("pw").body(), 12100},
                  {PacketBuilder(220).dword(1).str("N").skip(12).str("F").body()},
                  {PacketBuilder(6100).skip(18).str("G").str("T").body()}, {PacketBuilder(32).dword(1).dword(0).body(), 12000}},
       u"キャラ名 : （自キャラ名） ( 99 )\r\n他キャラ : （他キャラ名）\r\nアカウント認証 : 1234\r\nフレンド : （キャラ名） \r\n"
       u"ゴーレム : （ゴーレム） \r\n認証結果 :  1234\r\n",
       {box::kPrivacy}},
      {"login ports", {{PacketBuilder(16).str("a").str("p").body(), 12000}, {PacketBuilder(31).str("b").str("p").body(), 12150},
                       {PacketBuilder(32).dword(1).dword(0).body(), 12100}, {PacketBuilder(31).str("c").str("p").body(), 12200},
                       {PacketBuilder(32).dword(1).dword(-7).body(), 12000}},
       u"アカウント認証 : c\r\n認証結果 : -7\r\n"},
      {"character selection", {{PacketBuilder(40).byte(2).str("A").str("B").body()}, {PacketBuilder(40).byte(0).body()}},
       u"キャラ選択 :  1=A 2=B\r\nキャラ選択 : \r\n"},
      {"mail and gifts", {{PacketBuilder(245).str("A").str("T").str("B").body()}, {PacketBuilder(247).skip(12).str("A").str("T").str("B").body()},
                          {PacketBuilder(500).skip(8).str("S").str("B").body()}, {PacketBuilder(211).dword(1).str("F").body()}},
       u"s (メール) to A T B\r\nr (メール) from A T B\r\nr (ギフト) from S B\r\nr (フレンド要請) : F\r\n"},
      {"signboards", {{other(42, "N")}, {PacketBuilder(1050).dword(42).str("T").body()}, {PacketBuilder(1051).dword(43).str("U").body()},
                      {PacketBuilder(1050).dword(42).str("").body()}, {PacketBuilder(1050).dword(42).str(std::string("\0T", 2)).body()},
                      {PacketBuilder(1051).dword(43).str(std::string("V\0W", 3)).body()}, {cut(PacketBuilder(1050).dword(42).str("XY"), 1)}},
       u"他キャラ : N\r\n看板 : N :  T\r\n看板 : 不明 43 :  U\r\n看板 : 不明 43 :  V\r\n看板 : N :  X\r\n"},
      {"system texts of speaker -1", {{open_chat(-1, "ソラさんに")}, {open_chat(-1, "ソラさんをパーティーへ誘いました")}, {open_chat(5, "さんがあいさつをしています")}},
       u" r (オ-1) ソラさんをパーティーへ誘いました\r\n"},
      {"questions", {{PacketBuilder(1526).str("を使用されました").byte(0).byte(0).body()}, {PacketBuilder(1526).str("Aさんの飛空庭").byte(0).byte(0).body()}},
       u" r (選択肢) Aさんの飛空庭 : \r\n"},
      {"names of things",
       {{PacketBuilder(3000).dword(1).str("x").byte(1).byte(2).byte(3).dword(4).str("G").body()}, {PacketBuilder(6370).dword(1).str("C").str("T").body()},
        {PacketBuilder(6602).dword(1).str("I").body()}, {PacketBuilder(6625).dword(1).dword(2).str("P").body()},
        {PacketBuilder(6862).dword(1).dword(2).str("R").body()}, {PacketBuilder(6865).dword(1).dword(2).str("N").body()},
        {PacketBuilder(8000).dword(1).str("B").body()}, {PacketBuilder(8006).str("S").body()}, {PacketBuilder(8219).str("K").body()}},
       u"飛空庭／テント名 : G\r\nゴーレムカタログ : C T\r\nr (パーティー勧誘) : I\r\nパーティー : P\r\nリング名簿 : R\r\nリング名 : N\r\n"
       u"r (ブロック) B\r\ns (ブロック) S\r\n飛空城 : K\r\n"},
      {"the longest mail: more than a line's buffer holds",
       {{PacketBuilder(245).str(std::string(255, 'a')).str(std::string(255, 'b')).str(std::string(255, 'c')).body()}},
       u"s (メール) to " + std::u16string(255, u'a') + u" " + std::u16string(255, u'b') + u" " + std::u16string(255, u'c') +
           u"\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(render(r.packets, View::privacy, r.off), r.lines);
  }
}

TEST(NameViewTest, Lines) {
  const Row rows[] = {
      {"不明 before any 511", {{PacketBuilder(1005).str("不明です").body()}}, u" r (シ-03ED) 不明です\r\n"},
      {"header repeated per matching line",
       {{own("ミナト")}, {PacketBuilder(1017).dword(1).word(2).byte(3).str("ミナト").str("x").str("やあミナト").word(0).str("T").body()}},
       u" r (イベント) T : \r\n\tミナト\r\n r (イベント) T : \r\n\tやあミナト\r\n"},
      {"dialogue cut inside its lines",
       {{own("A")}, {cut(PacketBuilder(1017).dword(1).word(2).byte(3).str("xA").str("AB").str("A"), 3)}},
       u" r (イベント)  : \r\n\txA\r\n r (イベント)  : \r\n\tA\r\n"},
      {"speaker ranges",
       {{own("ミナト")}, {open_chat(42, "ミナト")}, {open_chat(10000, "ミナト")}, {open_chat(30001, "ミナト")}, {open_chat(-5, "ミナト")},
        {open_chat(-1, "ミナト")}},
       u" r (オ) 不明 10000 : ミナト\r\n r (オ) 不明 30001 : ミナト\r\n r (オ) 不明-5 : ミナト\r\n r (オ-1) ミナト\r\n"},
      {"own-name box off lists texts that held it twice",
       {{own("ミナト")}, {PacketBuilder(1005).str("ミナト").body()}, {PacketBuilder(1005).str("ミナトとミナト").body()}},
       u" r (シ-03ED) （自キャラ名）とミナト\r\n", {box::kOwnName}},
      {"empty own name matches every non-empty text", {{own("")}, {PacketBuilder(1005).str("a").body()}, {PacketBuilder(1005).str("").body()}},
       u" r (シ-03ED) a\r\n"},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(render(r.packets, View::name, r.off), r.lines);
  }
}

TEST(DirectoryPrePassTest, MemberListPairsIdsAndNamesByPosition) {
  auto members = [](std::vector<std::int32_t> ids, std::vector<const char*> names) {
    return test::member_list(ids, names).body();
  };
  std::u16string lines = render({{members({30001, 30002, 30003}, {"A", "B", "C"})},
                                 {members({30005}, {"E", "F"})},  // F pairs with the slot 1 id left: 30002
                                 {PacketBuilder(7171).dword(30004).dword(0).dword(0).byte(0).skip(14).str("D").body()},
                                 {open_chat(30001, "1")}, {open_chat(30002, "2")}, {open_chat(30003, "3")},
                                 {open_chat(30004, "4")}, {open_chat(30005, "5")}},
                                View::chat);
  EXPECT_EQ(lines, u" r (オ) A : 1\r\n r (オ) F : 2\r\n r (オ) C : 3\r\n r (オ) D : 4\r\n r (オ) E : 5\r\n");
}

TEST(DirectoryPrePassTest, LearnsOnlyFromTheIdsItNames) {
  // Chat lines are built apart from the pass's state for every other id, so
  // the pre-pass must leave the state alone for them.
  const std::string body = PacketBuilder(0).dword(30001).dword(2).dword(3).byte(2).str("N").str("M").body();
  for (int n = -32768; n <= 32767; ++n) {
    auto packet = static_cast<std::int16_t>(n);
    if (directory_pre_pass_learns(packet)) continue;
    RenderState st;
    st.cursor.pa = integer_to_hex(packet) + body.substr(4);
    st.cursor.begin();
    std::u16string out;
    for (View v : {View::chat, View::event, View::privacy, View::name}) directory_pre_pass(packet, st, v, out);
    if (!out.empty() || st.directory.count() != 0 || st.dpname != u"不明" || !st.member_ids.empty()) {
      ADD_FAILURE() << "pre-pass acts on " << n;
    }
  }
}

}  // namespace
}  // namespace torv
