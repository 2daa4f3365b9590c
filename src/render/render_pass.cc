#include "render/render_pass.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "filter/stretch_pass.h"
#include "filter/untouched_ids.h"
#include "render/unshown_ids.h"
#include "log/hex.h"
#include "render/number_text.h"
#include "render/sections.h"

namespace torv {
namespace {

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

// The filtered packets of a stretch, as records for the rendering thread:
//   'O' myid(4) units(4) myname(2 each)   packet 511 set the own character
//   'P' port(2) size(4) pa                 a packet to show
//   'F' units(4) holes(4) holes * (at(4) kind(1) speaker(4))
//                                          a packet's chat lines, built apart
//                                          from the state, with holes where
//                                          the own name or a speaker goes;
//                                          the next `units` of the stretch's
//                                          text are the lines' text
//   'K'                                    a packet shown that adds no text
//   'S'                                    a packet read and not shown
// Every packet read leaves a record, since the page check runs before each.
template <class T>
void put(std::string& out, T v) {
  out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
template <class T>
T take(const char*& p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  p += sizeof v;
  return v;
}

// The save cannot frame it either; the views show what the saved file holds.
bool too_long(const std::string& pa) { return LogWriter::framed_bytes(pa) > LogWriter::kMaxPacketBytes; }

// A packet read, as the filter left it: kept, removed, or left out as too long.
void count(PassReport& report, const PacketTally& tally, const std::string& pa) {
  ++report.packets_read;
  if (!pa.empty() && too_long(pa)) {
    ++report.left_out;
    return;
  }
  if (!pa.empty()) ++report.packets_written;
  tally.add_to(report);
}

void record_too_long(LogStreamState& state, const std::string& pa) {
  state.record(state.line_number, LogWriter::too_long_problem(pa));
}

// Chat lines of the pass itself.
class PassChat final : public ChatState {
 public:
  explicit PassChat(RenderState& st) : st_(st) {}
  void append_own_name(std::u16string& out) override { out += st_.dpname; }
  void append_speaker_label(std::u16string& out, std::int32_t speaker) override {
    st_.directory.append_speaker_label(out, speaker);
  }

 private:
  RenderState& st_;
};

// Chat lines built on another thread: the state's parts become holes.
class HoleChat final : public ChatState {
 public:
  struct Hole {
    std::uint32_t at;
    bool own;
    std::int32_t speaker;
  };
  void append_own_name(std::u16string& out) override { holes.push_back({at(out), true, 0}); }
  void append_speaker_label(std::u16string& out, std::int32_t speaker) override {
    holes.push_back({at(out), false, speaker});
  }
  std::vector<Hole> holes;
  std::size_t base = 0;  // where the packet's text begins

 private:
  std::uint32_t at(const std::u16string& out) const { return static_cast<std::uint32_t>(out.size() - base); }
};

void put_fragment(Stretch& s, std::size_t units, const std::vector<HoleChat::Hole>& holes) {
  std::string& out = s.output;
  if (units == 0 && holes.empty()) {
    out.push_back('K');
    return;
  }
  out.push_back('F');
  put<std::uint32_t>(out, static_cast<std::uint32_t>(units));
  put<std::uint32_t>(out, static_cast<std::uint32_t>(holes.size()));
  for (const auto& h : holes) {
    put<std::uint32_t>(out, h.at);
    out.push_back(h.own ? 1 : 0);
    put<std::int32_t>(out, h.speaker);
  }
}

Stretch read_stretch(const LogSource& source, View view, const FilterSettings& settings, std::size_t max_line_bytes,
                     std::uint64_t start, std::uint64_t stop, LineEnds ends, const OwnCharacter& own_in,
                     Stretch&& spare, bool count_own_name_left) {
  Stretch out = reuse(std::move(spare));
  out.own = own_in;
  StretchScratch& scratch = open_stretch(source, start, stop, ends, max_line_bytes);
  LogStreamState& state = scratch.state;
  LogReader& reader = scratch.reader;
  // Chat text as UTF-16 takes up to twice the bytes it was read from.
  if (stop != UINT64_MAX && stop > start) {
    out.output.reserve(static_cast<std::size_t>(stop - start));
    if (view == View::chat) out.text.reserve(static_cast<std::size_t>(stop - start) / 2);
  }
  FieldCursor c;
  IdSet untouched = untouched_ids(settings);
  if (count_own_name_left) read_own_name_texts(untouched);
  HoleChat chat;
  IdSet unshown = IdSet::all();
  remove_shown_ids(unshown);
  PacketTally tally;
  tally.count_own_name_left = count_own_name_left;
  while (!reader.input_ended()) {
    const bool read = reader.next_packet(c.pa);
    const bool own_packet = is_own_character_packet(c.pa);
    filter_touched(untouched, c, settings, reader.server_port(), out.own, &tally);
    if (read) count(out.report, tally, c.pa);
    if (own_packet) {
      out.own_set = true;
      out.output.push_back('O');
      put<std::int32_t>(out.output, out.own.myid);
      put<std::uint32_t>(out.output, static_cast<std::uint32_t>(out.own.myname.size()));
      out.output.append(reinterpret_cast<const char*>(out.own.myname.data()), 2 * out.own.myname.size());
    }
    if (c.pa.empty() || too_long(c.pa)) {
      if (!c.pa.empty()) record_too_long(state, c.pa);
      out.output.push_back('S');
    } else if (std::int16_t id = c.begin(); unshown.has(id)) {
      out.output.push_back('K');  // kept, and no view shows it: not handed over
    } else if (view == View::chat && !directory_pre_pass_learns(id)) {
      // The chat view's text is most of a render; it is built here.
      // Hole positions count from the start of the packet's own text.
      std::u16string& text = out.text;
      const std::size_t before = text.size();
      chat.holes.clear();
      chat.base = before;
      chat_section(id, c, chat, text);
      put_fragment(out, text.size() - before, chat.holes);
    } else {
      out.output.push_back('P');
      put<std::int16_t>(out.output, reader.server_port());
      put<std::uint32_t>(out.output, static_cast<std::uint32_t>(c.pa.size()));
      out.output.append(c.pa);
    }
    note_own_free(out, reader, state, out.output.size());
  }
  finish_stretch(out, reader, state);
  return out;
}

class Renderer {
 public:
  Renderer(View view, RenderState& st, std::u16string head)
      : view_(view), st_(st), chat_(st), head_(std::move(head)) {
    st_.pages.page.push_back(head_);
  }

  // Before every packet read, shown or not.
  void page_check() {
    if (st_.pages.page.back().size() * 2 >= kPageLimitBytes) {
      st_.pages.page.push_back(head_);
      st_.pages.page.back().reserve(kPageLimitBytes / 2 + kPageSlack);
      ++st_.pages.count;
    }
  }

  // The packet in st.cursor.pa, through the filter already.
  void show(std::int16_t port) {
    ++kept_;
    std::int16_t id = st_.cursor.begin();
    std::u16string& out = st_.pages.page.back();
    directory_pre_pass(id, st_, view_, out);
    switch (view_) {
      case View::chat: chat_section(id, st_.cursor, chat_, out); break;
      case View::event: event_section(id, st_, out); break;
      case View::privacy: privacy_section(id, st_, port, out); break;
      case View::name: name_section(id, st_, out); break;
    }
  }

  void show_records(const Stretch& s) {
    const char* p = s.output.data();
    const char* end = p + s.output.size();
    const char16_t* text = s.text.data();
    while (p < end) {
      char kind = *p++;
      if (kind == 'O') {
        st_.own.myid = take<std::int32_t>(p);
        auto units = take<std::uint32_t>(p);
        st_.own.myname.resize(units);
        std::memcpy(st_.own.myname.data(), p, 2 * std::size_t{units});
        p += 2 * std::size_t{units};
        continue;
      }
      page_check();
      if (kind == 'S') continue;
      if (kind == 'K') {
        ++kept_;
        continue;
      }
      if (kind == 'F') {
        ++kept_;
        p = show_fragment(p, text);
        continue;
      }
      auto port = take<std::int16_t>(p);
      auto size = take<std::uint32_t>(p);
      st_.cursor.pa.assign(p, size);
      p += size;
      show(port);
    }
  }

  std::uint64_t kept() const { return kept_; }

 private:
  // The packet's text is taken from `text`, which moves past it.
  const char* show_fragment(const char* p, const char16_t*& text) {
    auto units = take<std::uint32_t>(p);
    auto holes = take<std::uint32_t>(p);
    std::u16string& out = st_.pages.page.back();
    std::size_t done = 0;
    auto copy_to = [&](std::size_t at) {
      out.append(text + done, at - done);
      done = at;
    };
    for (std::uint32_t i = 0; i < holes; ++i) {
      auto at = take<std::uint32_t>(p);
      bool own = *p++ != 0;
      auto speaker = take<std::int32_t>(p);
      copy_to(at);
      if (own) chat_.append_own_name(out);
      else chat_.append_speaker_label(out, speaker);
    }
    copy_to(units);
    text += units;
    return p;
  }

  // A page may run past the limit by the text of one packet.
  static constexpr std::size_t kPageSlack = 2048;

  View view_;
  RenderState& st_;
  PassChat chat_;
  std::u16string head_;
  std::uint64_t kept_ = 0;
};

}  // namespace

RenderResult render_log(const std::string& path, std::u16string_view header, View view,
                        const FilterSettings& settings, RenderState& st, const RenderProgress& progress,
                        std::size_t max_line_bytes, const StretchOptions& stretches, bool count_own_name_left) {
  RenderResult failed;
  auto source = open_log_source(path, &failed.reason);
  if (!source) {
    reset(st);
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

  LogStreamState state;
  LogReader reader(state);
  reader.max_line_bytes = max_line_bytes;
  reader.open_input(source);
  const std::uint64_t size = reader.file_size();

  // Reading and filtering run on other threads; the views need every packet
  // in order, so they run here.
  bool split = false;
  auto read = [&](std::uint64_t start, std::uint64_t stop, LineEnds ends, const OwnCharacter& own_in,
                  Stretch&& spare) {
    return read_stretch(source, view, settings, max_line_bytes, start, stop, ends, own_in, std::move(spare),
                        count_own_name_left);
  };
  auto sink = [&](const Stretch& s) {
    renderer.show_records(s);
    if (progress) progress(std::min(s.end, size), size);
    return !stretches.stopped();
  };
  StretchPassResult pass = run_in_stretches(source, st.own, settings.off(box::kOwnName) || count_own_name_left, read,
                                            sink, stretches, split);
  if (split) {
    reader.close_input();
    result.ok = pass.ok && !stretches.stopped() && source.unchanged(&result.reason);
    if (!pass.ok || stretches.stopped()) result.reason = stretches.stopped() ? kStopped : pass.error;
    result.problems = std::move(pass.problems);
    result.kept = renderer.kept();
    result.report = pass.report;
    st.own = pass.own;
    return result;
  }

  FieldCursor& c = st.cursor;
  IdSet untouched = untouched_ids(settings);
  if (count_own_name_left) read_own_name_texts(untouched);
  std::uint64_t packets = 0;
  PassReport& report = result.report;
  PacketTally tally;
  tally.count_own_name_left = count_own_name_left;
  while (!reader.input_ended()) {
    renderer.page_check();
    const bool read = reader.next_packet(c.pa);
    filter_touched(untouched, c, settings, reader.server_port(), st.own, &tally);
    if (read) count(report, tally, c.pa);
    if ((++packets & 0x3FFF) == 0) {
      if (progress) progress(reader.bytes_consumed(), size);
      if (stretches.stopped()) break;
    }
    if (c.pa.empty()) continue;
    if (too_long(c.pa)) {
      record_too_long(state, c.pa);
      continue;
    }
    renderer.show(reader.server_port());
  }
  result.kept = renderer.kept();
  report.lines_passed_over = state.lines_passed_over;
  result.ok = !reader.read_failed() && !stretches.stopped() && source.unchanged(&result.reason);
  if (reader.read_failed() || stretches.stopped()) result.reason = stretches.stopped() ? kStopped : reader.read_error_text();
  reader.close_input();
  result.problems = std::move(state.problems);
  if (progress && !stretches.stopped()) progress(reader.bytes_consumed(), size);
  return result;
}

}  // namespace torv
