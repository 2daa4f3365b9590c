#include "ui/form_layout.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "filter/filter_settings.h"

namespace torv {
namespace {

struct Rect {
  int l, t, r, b;
};

Rect rect_of(const form::Control& c) { return {c.left, c.top, c.left + c.width, c.top + c.height}; }

bool overlap(const Rect& a, const Rect& b) { return a.l < b.r && b.l < a.r && a.t < b.b && b.t < a.b; }

TEST(FormLayoutTest, EveryControlLiesInsideItsParent) {
  std::set<std::string> names;
  for (const form::Control& c : form::controls()) {
    const std::string name = std::string(c.name) + "/" + std::to_string(c.index);
    EXPECT_TRUE(names.insert(name).second) << name << " twice";
    int w = form::kWindow.width, h = form::kWindow.height;
    if (!c.parent.empty()) {
      const form::Control* frame = form::find(c.parent);
      ASSERT_NE(frame, nullptr) << name;
      ASSERT_EQ(frame->kind, form::Kind::frame) << name;
      w = frame->width;
      h = frame->height;
    }
    EXPECT_GE(c.left, 0) << name;
    EXPECT_GE(c.top, 0) << name;
    EXPECT_LE(c.left + c.width, w) << name;
    EXPECT_LE(c.top + c.height, h) << name;
  }
}

// The two additions to the form sit in free space.
TEST(FormLayoutTest, StatusLineAndProgressBarCoverNoControl) {
  for (const char* added : {"Status", "Progress"}) {
    const form::Control* a = form::find(added);
    ASSERT_NE(a, nullptr);
    for (const form::Control& c : form::controls()) {
      if (&c == a || !c.parent.empty()) continue;
      EXPECT_FALSE(overlap(rect_of(*a), rect_of(c))) << added << " covers " << c.name;
    }
  }
}

TEST(FormLayoutTest, BoxesStartAsTheFilterDoes) {
  const FilterSettings start;
  for (int i = 0; i < box::kCount; ++i) {
    EXPECT_EQ(form::check(i).value, start.value[static_cast<std::size_t>(i)]) << i;
    // A box the program may switch is one the user can see and use.
    EXPECT_EQ(form::check(i).enabled, form::check(i).value != 2) << i;
  }
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(form::command(n).kind, form::Kind::button) << n;
  int selected = 0;
  for (int i = 0; i < 4; ++i) selected += form::option(i).value;
  EXPECT_EQ(selected, 1);
}

}  // namespace
}  // namespace torv
