// What the window says a pass did: the status line's summary and its box.
#include <gtest/gtest.h>

#include "log/codec.h"
#include "log/packet_ids.h"
#include "log_generator.h"
#include "support/temp_dir.h"
#include "ui/fake_toolkit.h"
#include "ui/frm_packet_filter.h"

namespace torv {
namespace {

using gen::PacketBuilder;

TEST(ReportSummaryTest, StatusLineAndBoxAfterARenderAndASave) {
  test::TempDir dir;
  const std::string own = PacketBuilder(packet_id::kOwnCharacter).dword(7).dword(8).dword(0).byte(1).str("ソラ").framed();
  const std::string shout = PacketBuilder(packet_id::kShoutReceived).str("カエデ").str("やあ").framed();
  const std::string party = PacketBuilder(packet_id::kPartyChatReceived).str("ミナト").str("ソラとソラ").framed();
  const std::string event = PacketBuilder(packet_id::kSystemMessage03ED).str("ソラさん、ソラさん").framed();
  test::write_file(dir.path("cap.txt"), "t s:1 x " + own + shout + "\r\n" + "t s:1 x " + party + event + "\r\n" +
                                            "nospaces\r\n");
  test::FakeToolkit tk;
  tk.value[box::kPrivacy] = 0;
  tk.value[box::kOwnName] = 0;
  tk.value[box::kParty] = 0;
  frm_packet_filter w(tk, text_from_utf8(dir.root().string()), text_from_utf8(dir.path("cap.txt")));
  w.load();
  // Party chat removed; the own name of 511 and the shouter's name masked; the
  // own name masked once in 03ED, which keeps its second one.
  auto summary = [&tk] { return tk.status.substr(0, tk.status.find(u"　")); };
  EXPECT_EQ(summary(), u"削除 1 件・置換 2 件・自キャラ名 1 件・自キャラ名の残り 1 件");
  EXPECT_TRUE(tk.status.substr(summary().size()).starts_with(u"　読み取れなかった箇所: 1 件 (3行目"))
      << text_to_utf8(tk.status);
  EXPECT_NE(tk.status_details.find(u"表示したパケット: 3 件\r\n"), std::u16string::npos);
  EXPECT_NE(tk.status_details.find(u"　パーティ: 1 件\r\n"), std::u16string::npos);
  EXPECT_NE(tk.status_details.find(u"　（キャラ名）: 1 件\r\n"), std::u16string::npos);
  EXPECT_NE(tk.status_details.find(u"読み飛ばした行: 1 件\r\n"), std::u16string::npos);
  tk.value[box::kParty] = 1;
  w.command2_click();
  // Party chat stays, its speaker masked; the name view does not search it.
  EXPECT_EQ(summary(), u"削除 0 件・置換 3 件・自キャラ名 1 件・自キャラ名の残り 1 件");
  EXPECT_NE(tk.status_details.find(u"書き出したパケット: 4 件\r\n"), std::u16string::npos);
}

}  // namespace
}  // namespace torv
