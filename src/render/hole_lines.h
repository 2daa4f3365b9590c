// The views' text built on a reading thread, with holes where it takes the
// render pass's state; part of render/render_pass.cc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "render/directory.h"
#include "render/render_records.h"
#include "render/sections.h"

namespace torv {
namespace render_detail {

// Lines built on another thread: the state's parts become holes.
class HoleChat final : public ChatState {
 public:
  void append_own_name(std::u16string& out) override { holes.push_back({at(out), true, 0}); }
  void append_speaker_label(std::u16string& out, std::int32_t speaker) override {
    if (!learned.append_speaker_label(out, speaker)) holes.push_back({at(out), false, speaker});
  }
  std::vector<ChatHole> holes;
  LearnedNames learned;  // in this reading
  std::size_t base = 0;  // where the packet's text begins

 private:
  std::uint32_t at(const std::u16string& out) const { return static_cast<std::uint32_t>(out.size() - base); }
};

// The name view's candidate lines built on another thread: whether each is
// shown is decided where the own name is known.
class HoleNameLines final : public NameLines {
 public:
  HoleNameLines(std::u16string& text, HoleChat& chat, std::vector<NameLine>& lines)
      : lines(lines), text_(text), chat_(chat) {
    lines.clear();
  }
  std::u16string* candidate(std::u16string_view match) override {
    text_ += match;
    chat_.base = text_.size();
    holes_before_ = chat_.holes.size();
    lines.push_back({static_cast<std::uint32_t>(match.size()), 0, 0});
    return &text_;
  }
  void done() override {
    lines.back().units = static_cast<std::uint32_t>(text_.size() - chat_.base);
    lines.back().holes = static_cast<std::uint32_t>(chat_.holes.size() - holes_before_);
  }
  ChatState& chat() override { return chat_; }
  std::vector<NameLine>& lines;

 private:
  std::u16string& text_;
  HoleChat& chat_;
  std::size_t holes_before_ = 0;
};

}  // namespace render_detail
}  // namespace torv
