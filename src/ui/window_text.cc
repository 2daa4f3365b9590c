/*
 * Puts the engine's problems and failure reasons into Japanese for the user. problem_text() words
 * one problem of a log, and problems_status() gathers a whole ProblemLog into a short line and a
 * longer list. reason_text() recognises English reasons by their exact wording and falls back on
 * errno_text() for the system's own messages. The functions keep no state, but the tables must
 * match the engine's wording to the letter.
 */
#include "ui/window_text.h"

#include <cerrno>
#include <cstring>

#include "pass/stretch_pass.h"
#include "log/codec.h"

namespace torv {
namespace {

std::u16string number(std::uint64_t n) { return text_from_utf8(std::to_string(n)); }

// What number and detail hold depends on the kind: for a line that is too long number is the limit
// in bytes, for a masked packet it is the length reached. A problem of the kind other is shown
// with its own text, untranslated.
std::u16string what_text(const Problem& p) {
  switch (p.kind) {
    case ProblemKind::line_too_long:
      return u"行が " + number(p.number) + u" バイトを超えるため、読み飛ばしました";
    case ProblemKind::fewer_than_three_spaces:
      return u"空白が3つ未満のため、この行を読み飛ばしました";
    case ProblemKind::port_out_of_range:
      return u"サーバーポートが -32768～32767 の範囲外のため、0 として読みました";
    case ProblemKind::length_top_bit:
      return u"パケット長 " + text_from_utf8(p.detail) +
             u" の最上位ビットが立っているため、この行の残りのパケットを捨てました";
    case ProblemKind::ends_inside_packet:
      return u"ログがパケットの途中で終わっているため、その残りを捨てました";
    case ProblemKind::too_long_after_masking:
      return u"パケット " + text_from_utf8(p.detail) + u" は伏せ字にすると " + number(p.number) +
             u" バイトになり、長さの欄に収まらないため除きました";
    case ProblemKind::other:
      break;
  }
  return text_from_utf8(p.what);
}

// One reason as the engine words it and its translation. A changed English text no longer matches
// and drops to the general message at the end of reason_text().
struct Fixed {
  std::string_view english;
  std::u16string_view japanese;
};

// The engine's own reasons.
constexpr Fixed kFixed[] = {
    {"is a folder, not a file", u"ファイルではなくフォルダーです"},
    {"cannot seek in the file", u"ファイルの中を移動できません（通常のファイルではありません）"},
    {"is the source log itself; refusing to overwrite it", u"元のログそのものなので、上書きしません"},
    {"is a symbolic link; refusing to write through it", u"シンボリックリンクなので、書き込みません"},
    {"exists and is not a regular file", u"通常のファイルではないものが既にあります"},
    {"cannot create a temporary file beside it", u"同じフォルダーに一時ファイルを作れません"},
    {"write failed", u"書き込めませんでした"},
    {"not enough memory", u"メモリが足りません"},
    {"the file shrank while it was read", u"読んでいる間にファイルが短くなりました"},
    {"another file took its name while it was read", u"読んでいる間に別のファイルに置き換えられました"},
    {"names no file", u"ファイル名がありません"},
    {"is read-only (its owner may not write it); refusing to replace it", u"読み取り専用なので、置き換えません"},
    {kStopped, u"中止しました"},
    {"Permission denied (the file may be open in another program)",
     u"アクセスが許可されていません（ほかのプログラムが開いているかもしれません）"},
};

// Reasons that lead into another one.
constexpr Fixed kLeads[] = {
    {"cannot make a temporary copy of the stream: ", u"流れてくるデータの一時コピーを作れません: "},
    {"cannot set its permissions: ", u"ファイルの権限を設定できません: "},
};

}  // namespace

std::u16string problem_text(const Problem& p) { return number(p.line) + u"行目: " + what_text(p); }

// Several codes have their own sentence; any other is shown by its number, so that it can still be
// looked up.
std::u16string errno_text(int e) {
  switch (e) {
    case ENOENT: return u"ファイルまたはフォルダーがありません";
    case EACCES: return u"アクセスが許可されていません";
    case EPERM: return u"この操作は許可されていません";
    case EISDIR: return u"ファイルではなくフォルダーです";
    case ENOTDIR: return u"パスの途中にフォルダーでないものがあります";
    case ENAMETOOLONG: return u"ファイル名が長すぎます";
    case ELOOP: return u"シンボリックリンクの参照が多すぎます";
    case ENOSPC: return u"ディスクの空き容量が足りません";
#ifdef EDQUOT
    case EDQUOT: return u"ディスクの使用量の上限を超えました";
#endif
    case EROFS: return u"読み取り専用のファイルシステムです";
    case EIO: return u"読み書きの途中でエラーが起きました";
    case EMFILE: return u"開いているファイルが多すぎます";
    case ENOMEM: return u"メモリが足りません";
    case EFBIG: return u"ファイルが大きすぎます";
    case EBUSY: return u"ファイルまたは装置が使用中です";
    default: return u"システムのエラーです (errno " + number(static_cast<std::uint64_t>(e)) + u")";
  }
}

// Goes from the most exact match to the loosest: whole reasons, leads, the waiting message, the
// system's texts. What none of them knows is quoted in brackets after a general sentence, so the
// original wording is not lost.
std::u16string reason_text(std::string_view reason) {
  for (const Fixed& f : kFixed) {
    if (reason == f.english) return std::u16string(f.japanese);
  }
  for (const Fixed& f : kLeads) {
    // Translates the lead and then the remainder by the same rules: "cannot set its permissions:
    // write failed" becomes the second lead followed by the sentence for "write failed". Each
    // round removes a lead that is not empty, so the recursion ends.
    if (reason.starts_with(f.english)) return std::u16string(f.japanese) + reason_text(reason.substr(f.english.size()));
  }
  // A pipe or device that nobody writes into: "nothing writes into it (waited 2.0 s)".
  constexpr std::string_view waited = "nothing writes into it (waited ";
  if (reason.starts_with(waited) && reason.ends_with(" s)")) {
    // The 3 is the length of " s)". From "nothing writes into it (waited 2.0 s)" this leaves
    // "2.0".
    const std::string_view seconds = reason.substr(waited.size(), reason.size() - waited.size() - 3);
    return u"書き込む側がいません（" + text_from_utf8(seconds) + u" 秒待ちました）";
  }
  // The system's texts, as strerror gives them in this process's locale.
  for (int e = 1; e < 200; ++e) {
    // Finds the number from the text by asking for each system message in turn. This works only
    // while the locale is the one in which the reason was made.
    if (reason == std::strerror(e)) return errno_text(e);
  }
  if (reason.empty()) return u"理由は分かりません";
  return u"読み書きできませんでした (" + text_from_utf8(reason) + u")";
}

// Without problems both texts stay empty. total counts every problem and kept holds those stored,
// which may be fewer. With 12 found and 10 kept, the line shows five and an ellipsis, and the
// details list ten and report 2 more.
StatusText problems_status(const ProblemLog& problems) {
  StatusText s;
  if (problems.empty()) return s;
  const std::u16string head = u"読み取れなかった箇所: " + number(problems.total) + u" 件";
  s.line = head + u" (";
  for (std::size_t i = 0; i < problems.kept.size() && i < 5; ++i) {
    if (i) s.line += u", ";
    s.line += problem_text(problems.kept[i]);
  }
  if (problems.total > 5) s.line += u", …";
  s.line += u")";
  // CR LF is the line break that a Win32 edit control understands.
  s.details = head + u"\r\n";
  for (const Problem& p : problems.kept) s.details += problem_text(p) + u"\r\n";
  if (problems.total > problems.kept.size()) {
    s.details += u"ほかに " + number(problems.total - problems.kept.size()) + u" 件（一覧には載せていません）\r\n";
  }
  return s;
}

}  // namespace torv
