// The render pass's calling thread: the records of the stretches taken in
// file order, their holes filled from the pass's state, cut into pages;
// part of render/render_pass.cc.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "log/field_cursor.h"
#include "log/text_search.h"
#include "render/render_pass.h"
#include "render/render_records.h"
#include "render/render_state.h"
#include "render/sections.h"

namespace torv {
namespace render_detail {

// The pass's own state, with the speakers' labels put into the page a few at
// a time (see Directory::label_later): a large directory's look-ups then
// wait for memory together.
class PageChat final : public ChatState {
 public:
  explicit PageChat(RenderState& st) : st_(st) {}
  void append_own_name(std::u16string& out) override { out += st_.dpname; }
  void append_speaker_label(std::u16string& out, std::int32_t speaker) override {
    st_.directory.label_later(out, speaker);
  }

 private:
  RenderState& st_;
};

class Renderer {
 public:
  Renderer(View view, RenderState& st, std::u16string head)
      : view_(view), st_(st), chat_(st), head_(std::move(head)) {
    st_.pages.page.push_back(head_);
  }

  // Before every packet read, shown or not.
  // True when it began a page.
  bool page_check() {
    if ((st_.pages.page.back().size() + run_units_ + st_.directory.label_room()) * 2 < kPageLimitBytes) return false;
    return page_check_exactly();
  }
  // page_check() for a packet shown as it is read: no run is left then.
  void page_check_direct() {
    if ((st_.pages.page.back().size() + st_.directory.label_room()) * 2 >= kPageLimitBytes) page_check_exactly();
  }
  // The page's text complete: after the last packet.
  void finish() { st_.directory.put_labels(); }

  void show_records(const RenderRecords& records) {
    RecordReader reader(records);
    touches_ = records.touches;
    fetched_ = 0;
    used_ = 0;
    fetch_ahead();
    while (reader.next(rec_)) {
      switch (rec_.kind) {
        case RecordKind::own_character: st_.own = rec_.own; continue;
        case RecordKind::lesson:
          used_ += rec_.ids.size();
          fetch_ahead();
          directory_learn(rec_.packet, rec_.ids, rec_.names, st_);
          continue;
        case RecordKind::quiet:
          // Without text between them, a check that begins no page is the
          // last that would.
          for (std::uint32_t n = rec_.packets; n > 0 && page_check(); --n) {
          }
          kept_ += rec_.kept;
          continue;
        case RecordKind::fragment:
          page_check();
          ++kept_;
          if (rec_.hole_count == 0) {
            put_text(rec_.text);
            continue;
          }
          fill(rec_.text, rec_.hole_count, [this](std::uint32_t i) { return RecordReader::hole(rec_.packed_holes, i); });
          continue;
        case RecordKind::name_lines: {
          page_check();
          ++kept_;
          std::span<const ChatHole> holes(rec_.holes);
          for (const Record::Candidate& c : rec_.candidates) {
            const std::span<const ChatHole> own = holes.first(c.holes);
            holes = holes.subspan(c.holes);
            if (find_text(c.match, st_.dpname) != 0) {
              fill(c.text, c.holes, [&own](std::uint32_t i) -> const ChatHole& { return own[i]; });
            } else {
              used_ += own.size();
            }
          }
          continue;
        }
        case RecordKind::packet:
          page_check();
          flush_run();
          st_.cursor.pa.assign(rec_.pa);
          show(st_.cursor, st_.cursor.begin(), rec_.port);
          continue;
      }
    }
    flush_run();
  }

  // A packet through the filter, shown at once from c, just behind its id.
  // The sections read c itself; the pre-pass and the name view read the
  // state's cursor, which then takes c's text.
  void show_now(FieldCursor& c, std::int16_t id, std::int16_t port) {
    if (!directory_pre_pass_learns(id) && view_ != View::name) return show(c, id, port);
    std::swap(st_.cursor.pa, c.pa);
    st_.cursor.po = c.po;
    show(st_.cursor, id, port);
  }
  void set_own(const OwnCharacter& own) { st_.own = own; }
  void count_kept() { ++kept_; }

  std::uint64_t kept() const { return kept_; }

 private:
  // The packet in c, through the filter already, the cursor behind its id;
  // c is the state's cursor where the pre-pass or the name view reads it.
  void show(FieldCursor& c, std::int16_t id, std::int16_t port) {
    ++kept_;
    std::u16string& out = st_.pages.page.back();
    if (directory_pre_pass_learns(id)) directory_pre_pass(id, st_, view_, out);
    switch (view_) {
      case View::chat: chat_section(id, c, chat_, out); break;
      case View::event: event_section(id, c, st_.choice_numbers, chat_, out); break;
      case View::privacy: privacy_section(id, c, chat_, port, out); break;
      case View::name: {
        PassNameLines lines(st_, out, &chat_);
        name_section(id, c, lines);
        break;
      }
    }
  }

  // The directory is far larger than the cache where there are many
  // characters: its entries are fetched a window ahead of their look-ups.
  void fetch_ahead() {
    constexpr std::size_t kWindow = 64;
    if (fetched_ > used_ + kWindow / 2 || fetched_ == touches_.size()) return;
    const std::size_t n = std::min(kWindow, touches_.size() - fetched_);
    st_.directory.prefetch(touches_.subspan(fetched_, n));
    fetched_ += n;
  }

  // Lines built on a reading thread, completed with the state's parts;
  // hole(i) for i below `holes` gives them in order.
  template <class Hole>
  void fill(std::u16string_view text, std::uint32_t holes, Hole hole) {
    std::u16string& out = st_.pages.page.back();
    std::size_t done = 0;
    for (std::uint32_t i = 0; i < holes; ++i) {
      const ChatHole& h = hole(i);
      put_text(text.substr(done, h.at - done));
      flush_run();
      done = h.at;
      if (h.own) {
        chat_.append_own_name(out);
        continue;
      }
      ++used_;
      fetch_ahead();
      // Fetched ahead already: written at once.
      st_.directory.append_speaker_label(out, h.speaker);
    }
    put_text(text.substr(done));
  }

  // The records' texts follow each other in their memory, and most of those
  // shown in a row go to the page together: each is only added to the run
  // the page will take, and the run goes in at once before anything else does.
  void put_text(std::u16string_view text) {
    if (run_ + run_units_ == text.data()) {
      run_units_ += text.size();
      return;
    }
    flush_run();
    run_ = text.data();
    run_units_ = text.size();
  }
  void flush_run() {
    if (run_units_ != 0) st_.pages.page.back().append(run_, run_units_);
    run_ = nullptr;
    run_units_ = 0;
  }

  // Out of line: page_check runs for every packet, and seldom gets here.
  [[gnu::noinline]] bool page_check_exactly() {
    st_.directory.put_labels();
    if ((st_.pages.page.back().size() + run_units_) * 2 < kPageLimitBytes) return false;
    begin_page();
    return true;
  }
  void begin_page() {
    flush_run();
    st_.directory.put_labels();
    st_.pages.page.push_back(head_);
    st_.pages.page.back().reserve(kPageLimitBytes / 2 + kPageSlack);
    ++st_.pages.count;
  }

  // A page may run past the limit by the text of one packet.
  static constexpr std::size_t kPageSlack = 2048;

  View view_;
  RenderState& st_;
  PageChat chat_;
  std::u16string head_;
  std::uint64_t kept_ = 0;
  Record rec_;
  std::span<const std::int32_t> touches_;  // of the records being shown
  // Text of the records being shown that the page is still to take.
  const char16_t* run_ = nullptr;
  std::size_t run_units_ = 0;
  std::size_t fetched_ = 0;
  std::size_t used_ = 0;
};

}  // namespace render_detail
}  // namespace torv
