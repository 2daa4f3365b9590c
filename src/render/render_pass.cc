#include "render/render_pass.h"

#include <algorithm>
#include <vector>

#include "filter/untouched_ids.h"
#include "log/hex.h"
#include "log/packet_ids.h"
#include "pass/stretch_pass.h"
#include "render/hole_lines.h"
#include "render/number_text.h"
#include "render/render_records.h"
#include "render/renderer.h"
#include "render/sections.h"
#include "render/unshown_ids.h"

namespace torv {
namespace {

using render_detail::HoleChat;
using render_detail::HoleNameLines;
using render_detail::Renderer;

void reset(RenderState& st) {
  st.directory.clear();
  st.own = OwnCharacter{};
  st.dpname = u"不明";
  st.member_ids.clear();
  st.member_names.clear();
  st.choice_numbers.assign(256, 0);
  st.pages.page.clear();
  st.pages.count = 1;
  st.pages.current = 1;
}

std::u16string page_header(std::u16string_view path) {
  std::u16string h(path);
  h += kLineEnd;
  h += kLineEnd;
  return h;
}

// The save cannot frame it either; the views show what the saved file holds.
// A text of fewer than twice the limit's characters always fits: asked for
// every packet, the length is looked at first.
bool too_long(std::string_view pa) {
  return pa.size() >= 2 * LogWriter::kMaxPacketBytes && LogWriter::framed_bytes(pa) > LogWriter::kMaxPacketBytes;
}

// A packet read, as the filter left it: kept, removed, or left out as too long.
// long_packet: pa is not empty and too long.
void count(PassReport& report, const PacketTally& tally, std::string_view pa, bool long_packet) {
  ++report.packets_read;
  if (long_packet) {
    ++report.left_out;
    return;
  }
  if (!pa.empty()) ++report.packets_written;
  tally.add_to(report);
}

// Inside a long line, room for the rest of its records is taken at once: grown
// by doubling, they would be held twice over (old and new buffer) at the last
// step, with the line's hex text still in memory. Room never touched costs
// no memory.
void make_room(RenderRecords& out, std::size_t hex_left, bool text) {
  constexpr std::size_t kLongLineHex = std::size_t{4} << 20;
  if (hex_left < kLongLineHex) return;
  if (out.bytes.capacity() - out.bytes.size() < hex_left / 2) out.bytes.reserve(out.bytes.size() + hex_left);
  if (text && out.text.capacity() - out.text.size() < hex_left / 2) out.text.reserve(out.text.size() + hex_left);
}

// Reading and filtering run on the reading threads, and so does most of the
// views' text, with holes where it takes the pass's state, and the reading of
// what the directory learns; the calling thread takes them in file order and
// fills the holes and picks the name view's lines that hold the own name. A
// choice's numbers hang on earlier choices: those packets are shown on the
// calling thread.
struct RenderWork {
  using State = OwnCharacter;
  using Counters = PassReport;
  using Output = RenderRecords;
  struct Scratch {
    PacketTally tally;
    HoleChat chat;
    DirectoryLesson lesson;
    std::vector<NameLine> name_lines;
    std::vector<std::uint8_t> no_choices;  // never read: 1526 is not shown here
  };
  static constexpr bool kWritesLog = false;

  View view;
  const FilterSettings& settings;
  bool count_own_name_left;
  IdSet untouched;
  IdSet unshown;  // kept packets of these only count
  Renderer& renderer;
  const RenderProgress& progress;
  std::uint64_t size;
  bool state_changes_output = settings.off(box::kOwnName) || count_own_name_left;
  // A stretch shown as it is read leaves no records to write and read back.
  bool calling_thread_reads = true;

  void read(StretchReading<RenderWork>& r) const {
    Stretch<RenderWork>& s = r.stretch;
    FieldCursor& c = r.cursor;
    PacketTally& tally = r.scratch.tally;
    tally.count_own_name_left = count_own_name_left;
    if (r.direct) renderer.page_check_direct();
    std::string_view text;
    const bool read = r.reader.next_packet_view(text);
    // The id is read once here, and once more behind the filter.
    const std::int16_t read_id = hex_to_integer(text.substr(0, 4));
    const bool own_packet = text.size() >= 4 && read_id == packet_id::kOwnCharacter;
    // Most packets of a view are ones the filter leaves and the view does not
    // show: they are only counted, and need no copy.
    if (!text.empty()) {
      const std::int16_t id = read_id;
      if (untouched.has(id) && unshown.has(id) && !own_packet) {
        ++s.counters.packets_read;
        RecordWriter out(s.out);
        if (too_long(text)) {
          ++s.counters.left_out;
          r.state.record(r.state.line_number, LogWriter::too_long_problem(text));
          if (!r.direct) out.skipped();
          return;
        }
        ++s.counters.packets_written;
        if (r.direct) renderer.count_kept();
        else out.kept();
        return;
      }
    }
    c.pa.clear();  // and append: the plain copy, where assign also looks for overlap
    c.pa.append(text);
    // filter_touched, with the id known.
    const bool filtered = !untouched.has(read_id);
    if (filtered) filter(c, settings, r.reader.server_port(), s.state, &tally);
    else tally.clear();
    const bool long_packet = !c.pa.empty() && too_long(c.pa);
    if (read) count(s.counters, tally, c.pa, long_packet);
    s.state_set |= own_packet;
    // What is read before the own character may be read again from another
    // State, and only the rest kept.
    if (own_packet) r.scratch.chat.learned.forget();
    RecordWriter out(s.out);
    if (own_packet) {
      if (r.direct) renderer.set_own(s.state);
      else out.own_character(s.state);
    }
    const bool shown = !c.pa.empty() && !long_packet;
    if (!c.pa.empty() && !shown) r.state.record(r.state.line_number, LogWriter::too_long_problem(c.pa));
    // The filter may have rewritten the packet; else it is the one read.
    std::int16_t id = 0;
    if (shown && filtered) {
      id = c.begin();
    } else if (shown) {
      c.po = 5;
      id = read_id;
    }
    const bool only_counts = shown && unshown.has(id);  // no view shows it
    if (r.direct) {
      if (only_counts) renderer.count_kept();
      else if (shown) renderer.show_now(c, id, r.reader.server_port());
      return;
    }
    if (!shown) return out.skipped();
    if (only_counts) return out.kept();  // not handed over
    make_room(s.out, r.state.hex.size(), true);
    Scratch& sc = r.scratch;
    HoleChat& chat = sc.chat;
    if (directory_pre_pass_learns(id)) {
      read_directory_lesson(id, c, sc.lesson);
      out.lesson(id, sc.lesson.ids, sc.lesson.names);
      chat.learned.learn(id, sc.lesson.ids, sc.lesson.names);
      chat.holes.clear();
      chat.base = s.out.text.size();
      // No view shows more of these packets than the pre-pass's lines.
      if (view == View::privacy) directory_privacy_lines(id, sc.lesson, s.out.text);
      return out.fragment(chat.base, chat.holes);
    }
    if (view == View::event && id == packet_id::kChoiceOffered) return out.packet(r.reader.server_port(), c.pa);
    chat.holes.clear();
    chat.base = s.out.text.size();
    if (view == View::name) {
      HoleNameLines lines(s.out.text, chat, sc.name_lines);
      name_section(id, c, lines);
      return out.name_lines(lines.lines, chat.holes);
    }
    switch (view) {
      case View::chat: chat_section(id, c, chat, s.out.text); break;
      case View::event: event_section(id, c, sc.no_choices, chat, s.out.text); break;
      case View::privacy: privacy_section(id, c, chat, r.reader.server_port(), s.out.text); break;
      case View::name: break;
    }
    out.fragment(chat.base, chat.holes);
  }
  bool accept(const Stretch<RenderWork>& s) {
    renderer.show_records(s.out);
    if (progress) progress(std::min(s.end, size), size);
    return true;
  }
};

}  // namespace

RenderResult render_log(const std::string& path, std::u16string_view header, View view,
                        const FilterSettings& settings, RenderState& st, const RenderProgress& progress,
                        std::size_t max_line_bytes, const StretchOptions& stretches, bool count_own_name_left) {
  std::string why;
  // While a stream is copied its size is unknown: the progress stays at 0.
  auto source = open_log_source(path, &why, [&] {
    if (progress) progress(0, 1);
    return !stretches.stopped();
  });
  if (!source) {
    reset(st);
    RenderResult failed;
    failed.fail(why);
    return failed;
  }
  return render_log(*source, header, view, settings, st, progress, max_line_bytes, stretches, count_own_name_left);
}

RenderResult render_log(const LogSource& source, std::u16string_view header, View view,
                        const FilterSettings& settings, RenderState& st, const RenderProgress& progress,
                        std::size_t max_line_bytes, const StretchOptions& stretches, bool count_own_name_left) {
  RenderResult result;
  reset(st);
  Renderer renderer(view, st, page_header(header));
  IdSet untouched = untouched_ids(settings);
  if (count_own_name_left) read_own_name_texts(untouched);
  IdSet unshown = IdSet::all();
  remove_ids_read_in(view, unshown);
  RenderWork work{view, settings, count_own_name_left, untouched, unshown, renderer, progress, source.size()};
  StretchPassResult<RenderWork> pass = run_stretch_pass(source, work, st.own, stretches, max_line_bytes);
  renderer.finish();
  result.ok = true;
  if (stretches.stopped()) result.fail(kStopped);
  else if (!pass.ok) result.fail(pass.error);
  result.problems = std::move(pass.problems);
  result.kept = renderer.kept();
  result.report = pass.counters;
  result.report.lines_passed_over = pass.lines_passed_over;
  st.own = pass.state;
  return result;
}

}  // namespace torv
