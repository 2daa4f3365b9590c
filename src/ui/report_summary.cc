/*
 * Words the counts of a pass as Japanese text, either as one line or as a list with a line per
 * count. Both functions just read the report, and the list takes its labels from tables that run
 * parallel to the report's arrays.
 */
#include "ui/report_summary.h"

#include <array>

#include "log/codec.h"

namespace torv {
namespace {

// Indexed like PassReport::removed, so the order must match. A missing name would still compile
// and leave an empty label at the end.
constexpr std::array<std::u16string_view, kCategoryCount> kCategoryNames{
    u"オープン", u"パートナー セリフ", u"パーティ", u"リング", u"ウィスパー",
    u"チャットルーム", u"ジョブ（職業）", u"大声", u"パートナー 設置セリフ"};
constexpr std::array<std::u16string_view, kReplacementCount> kReplacementNames{
    u"（キャラ名）", u"（自キャラ名）", u"（他キャラ名）", u"（リング名）", u"（飛空城名）",
    u"（飛空庭／テント名）", u"（看板）", u"（タイトル）", u"（本文）", u"（ゴーレム）",
    u"アカウント (1234)", u"パスワード (password)", u"空にした文"};

std::u16string count(std::uint64_t n) { return text_from_utf8(std::to_string(n)); }

// Appends one line, for example "リング: 3 件", with a full-width blank in front when indented.
void line(std::u16string& out, std::u16string_view label, std::uint64_t n, bool indented = false) {
  if (indented) out += u"　";
  out += label;
  out += u": ";
  out += count(n);
  out += u" 件\r\n";
}

}  // namespace

std::u16string report_summary(const PassReport& r) {
  std::u16string s = u"削除 ";
  s += count(r.removed_total());
  s += u" 件・置換 ";
  s += count(r.replaced_total());
  s += u" 件・自キャラ名 ";
  s += count(r.own_name_replaced);
  s += u" 件";
  // Left out when zero, so its presence tells the reader that names remain.
  if (r.own_name_left) {
    s += u"・自キャラ名の残り ";
    s += count(r.own_name_left);
    s += u" 件";
  }
  return s;
}

std::u16string report_details(const PassReport& r, std::u16string_view written_label) {
  std::u16string out;
  line(out, u"読み込んだパケット", r.packets_read);
  line(out, written_label, r.packets_written);
  line(out, u"削除したパケット", r.removed_total());
  for (std::size_t i = 0; i < kCategoryCount; ++i) {
    // Zero categories are skipped, while the totals are listed even at zero.
    if (r.removed[i]) line(out, kCategoryNames[i], r.removed[i], true);
  }
  line(out, u"長くなりすぎて除いたパケット", r.left_out);
  line(out, u"置き換えた項目", r.replaced_total());
  for (std::size_t i = 0; i < kReplacementCount; ++i) {
    if (r.replaced[i]) line(out, kReplacementNames[i], r.replaced[i], true);
  }
  line(out, u"文中の自キャラ名の置き換え", r.own_name_replaced);
  line(out, u"文中に残る自キャラ名", r.own_name_left);
  line(out, u"読み飛ばした行", r.lines_passed_over);
  return out;
}

}  // namespace torv
