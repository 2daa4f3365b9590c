/*
 * Checks how English reasons and recorded problems become the Japanese texts the window shows. One
 * test feeds reason_text a table of reasons; the other fills a ProblemLog and reads both halves of
 * the StatusText that problems_status makes from it.
 */
#include "ui/window_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace torv {
namespace {

// What the engine says, and what the window shows for it.
TEST(WindowTextTest, ReasonsInJapanese) {
  // System reasons come from strerror, so the table follows the wording of the platform it runs
  // on. A reason behind a known prefix is translated in both halves, and an unknown one is kept in
  // brackets.
  const std::pair<std::string, std::u16string> rows[] = {
      {std::strerror(ENOENT), u"ファイルまたはフォルダーがありません"},
      {std::strerror(EACCES), u"アクセスが許可されていません"},
      {std::strerror(ENOSPC), u"ディスクの空き容量が足りません"},
      {std::strerror(EROFS), u"読み取り専用のファイルシステムです"},
      {std::strerror(EXDEV), u"システムのエラーです (errno 18)"},  // not one of the common ones
      {"is a folder, not a file", u"ファイルではなくフォルダーです"},
      {"stopped", u"中止しました"},
      {"nothing writes into it (waited 2.0 s)", u"書き込む側がいません（2.0 秒待ちました）"},
      {std::string("cannot set its permissions: ") + std::strerror(EPERM),
       u"ファイルの権限を設定できません: この操作は許可されていません"},
      {"something new", u"読み書きできませんでした (something new)"},
  };
  for (const auto& [english, japanese] : rows) EXPECT_EQ(reason_text(english), japanese) << english;
}

TEST(WindowTextTest, StatusLineListsFiveAndTheBoxAllKept) {
  ProblemLog log;
  for (int i = 1; i <= 7; ++i) {
    Problem p = make_problem(ProblemKind::ends_inside_packet, "x");
    p.line = static_cast<std::uint64_t>(i);
    log.record(std::move(p));
  }
  const StatusText t = problems_status(log);
  const std::u16string one = u"ログがパケットの途中で終わっているため、その残りを捨てました";
  EXPECT_EQ(t.line, u"読み取れなかった箇所: 7 件 (1行目: " + one + u", 2行目: " + one + u", 3行目: " + one +
                        u", 4行目: " + one + u", 5行目: " + one + u", …)");
  EXPECT_NE(t.details.find(u"7行目: " + one + u"\r\n"), std::u16string::npos);
  EXPECT_EQ(t.details.find(u"ほかに"), std::u16string::npos);  // all seven were kept
}

}  // namespace
}  // namespace torv
