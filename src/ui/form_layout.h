// The window's controls as laid out: one table that every toolkit builds its
// window from. Places and sizes are in twips (1/1440 inch); places inside a
// frame are relative to the frame. No toolkit header here.
#pragma once

#include <span>
#include <string_view>

namespace torv::form {

enum class Kind { rectangle, label, button, frame, check_box, option_button, text_box, status_line, progress_bar };

// The layout names a font only for the text pane and the three step labels;
// every other control takes the toolkit's control font.
enum class Font { controls, pane };

struct PaneFont {
  std::u16string_view family;
  double points;
  bool shift_jis;  // the Japanese character set
};
inline constexpr PaneFont kPaneFont{u"ＭＳ Ｐゴシック", 11.25, true};

struct Control {
  std::string_view name;  // Command4, Check1, Option1, Frame1, ...
  int index;              // the index in a control array, -1 for none
  Kind kind;
  std::string_view parent;  // empty for the window, else the frame's name
  std::u16string_view caption;
  int left, top, width, height;
  int value;  // a check box's 0, 1 or 2; 1 for the selected option button
  bool enabled, visible;
  Font font;
  // The caption may take more than one line: labels and the tall check boxes.
  bool wraps;
};

struct Window {
  std::u16string_view caption;
  int left, top, width, height;  // the client area: the frame lies outside it
};
inline constexpr Window kWindow{u"Torv Packet Filter", 2370, 2490, 12675, 9780};

// Every control in the order a toolkit creates them (frames before what they hold).
std::span<const Control> controls();
// The control of that name (and index, for the arrays); null if none.
const Control* find(std::string_view name, int index = -1);
const Control& command(int n);  // CommandN
const Control& check(int i);    // Check1(i)
const Control& option(int i);   // Option1(i)

}  // namespace torv::form
