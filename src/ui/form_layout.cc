/*
 * Holds the window's layout as one constant table and hands out views, pointers and references
 * into it, which stay valid for the whole run. Toolkits walk the table from front to back, while
 * the lookups search it by name and index together. find reports an absent control with null; the
 * numbered lookups built on it abort instead.
 */
#include "ui/form_layout.h"

#include <array>
#include <cstdlib>

namespace torv::form {
namespace {

using K = Kind;
constexpr Font C = Font::controls;
constexpr Font P = Font::pane;

// Only the height decides wrapping: 495 wraps, 255 does not. The rows given value 2 are all
// disabled, so the ALL command, which sets only enabled and visible boxes, leaves them at 2.
constexpr Control box(int i, std::u16string_view caption, int left, int top, int height, int value, bool usable,
                      bool visible) {
  return {"Check1", i, K::check_box, "Frame1", caption, left, top, 1455, height, value, usable, visible, C, height > 255};
}

// Buttons stand 1560 twips apart, so view 3 starts at 360 + 3 * 1560 = 5040 within the frame.
// Index 0 alone starts selected. The index is also the View value the form casts it to, so the
// order must match that enum.
constexpr Control view(int i, std::u16string_view caption) {
  return {"Option1", i, K::option_button, "Frame2", caption, 360 + 1560 * i, 240, 1455, 375, i == 0 ? 1 : 0,
          true, true, C, false};
}

// Check box 3 at (120, 720) in Frame1, itself at (240, 2160), lands at (360, 2880) in the window.
constexpr std::array kControls = {
    Control{"Shape1", -1, K::rectangle, "", u"", 120, 120, 3495, 8895, 0, true, true, C, false},
    Control{"Label1", -1, K::label, "", u"①ファイルを開く", 240, 360, 3255, 255, 0, true, true, P, true},
    Control{"Command4", -1, K::button, "", u"ファイルを開く", 360, 720, 1575, 375, 0, true, true, C, false},
    Control{"Label2", -1, K::label, "", u"②フィルターを指定して「フィルター実行」を押す。表示されていないチャットは削除されます",
            240, 1320, 3255, 735, 0, true, true, P, true},
    Control{"Frame1", -1, K::frame, "", u"フィルター(オフで削除)", 240, 2160, 3255, 5655, 0, true, true, C, false},
    box(0, u"オープン", 120, 360, 255, 1, true, true),
    box(1, u"パートナー   セリフ", 1680, 240, 495, 1, true, true),
    box(2, u"open-1", 1680, 1800, 255, 2, false, false),
    box(3, u"パーティ", 120, 720, 255, 1, true, true),
    box(4, u"リング", 120, 1080, 255, 1, true, true),
    box(5, u"ウィスパー", 120, 1440, 255, 1, true, true),
    box(6, u"チャットルーム", 120, 1800, 255, 1, true, true),
    box(7, u"ミニゲーム", 120, 2160, 255, 2, false, true),
    box(8, u"ジョブ（職業）", 120, 2520, 255, 1, true, true),
    box(9, u"プロテクト", 120, 2880, 255, 2, false, true),
    box(10, u"システム00BF", 120, 3240, 255, 2, false, false),
    box(11, u"プライバシー", 120, 3720, 255, 1, true, true),
    box(12, u"文中に含れる自キャラ名", 120, 4080, 495, 1, true, true),
    box(13, u"大声", 1680, 1440, 255, 1, true, true),
    box(14, u"パートナー   設置セリフ", 1680, 720, 495, 1, true, true),
    box(15, u"open-0", 1680, 2160, 255, 2, false, false),
    box(16, u"システム03ED", 1680, 3240, 255, 2, false, false),
    Control{"Command1", -1, K::button, "Frame1", u"フィルター実行", 120, 5040, 1575, 375, 0, false, true, C, false},
    Control{"Command8", -1, K::button, "Frame1", u"ALL", 1920, 5040, 735, 375, 0, true, true, C, false},
    Control{"Label3", -1, K::label, "", u"③それでよければ保存", 240, 8040, 3255, 255, 0, true, true, P, true},
    Control{"Command2", -1, K::button, "", u"保存", 360, 8400, 1575, 375, 0, false, true, C, false},
    Control{"Command7", -1, K::button, "", u"ver", 120, 9240, 3495, 375, 0, true, true, C, false},
    Control{"Frame2", -1, K::frame, "", u"表示切替", 3720, 120, 8775, 735, 0, true, true, C, false},
    view(0, u"チャット"),
    view(1, u"イベント"),
    view(2, u"プライバシー"),
    view(3, u"文中キャラ名"),
    Control{"Command5", -1, K::button, "", u"前ページ", 3720, 1080, 8775, 375, 0, false, true, C, false},
    Control{"Text1", -1, K::text_box, "", u"ファイルを選択してください\r\n", 3720, 1560, 8775, 6975, 0, true, true, P,
            true},
    Control{"Command6", -1, K::button, "", u"次ページ", 3720, 8640, 8775, 375, 0, false, true, C, false},
    Control{"Command3", -1, K::button, "", u"終了", 10920, 9240, 1575, 375, 0, true, true, C, false},
    // Not part of the original form: what the reader could not read, and a
    // pass's progress, in the free strip under the text pane.
    Control{"Status", -1, K::status_line, "", u"", 3720, 9045, 7080, 240, 0, true, true, C, false},
    Control{"Progress", -1, K::progress_bar, "", u"", 3720, 9330, 7080, 195, 0, true, false, C, false},
};

}  // namespace

std::span<const Control> controls() { return kControls; }

// Both parts must match: "Check1" with the default index -1 gives null, since its rows are
// numbered from 0.
const Control* find(std::string_view name, int index) {
  for (const Control& c : kControls) {
    if (c.name == name && c.index == index) return &c;
  }
  return nullptr;
}

// The number is written over the last character as a single digit, so the range is tested before
// the name is looked up.
const Control& command(int n) {
  char name[] = "Command0";
  name[7] = static_cast<char>('0' + n);
  const Control* c = (n >= 1 && n <= 8) ? find(name) : nullptr;
  if (!c) std::abort();
  return *c;
}

// Valid for 0 to 16; any other index ends the program.
const Control& check(int i) {
  const Control* c = find("Check1", i);
  if (!c) std::abort();
  return *c;
}

// Valid for 0 to 3, with the same abort outside that range.
const Control& option(int i) {
  const Control* c = find("Option1", i);
  if (!c) std::abort();
  return *c;
}

}  // namespace torv::form
