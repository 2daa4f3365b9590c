#include "render/render_pass.h"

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

}  // namespace

RenderResult render_log(const std::string& path, std::u16string_view header, View view,
                        const FilterSettings& settings, RenderState& st, const RenderProgress& progress,
                        std::size_t max_line_bytes) {
  RenderResult result;
  reset(st);
  const std::u16string head = page_header(header);
  st.pages.page.push_back(head);

  LogStreamState state;
  LogReader reader(state);
  reader.max_line_bytes = max_line_bytes;
  if (!reader.open_input(path, &result.reason)) return result;

  FieldCursor& c = st.cursor;
  std::uint64_t packets = 0;
  while (!reader.input_ended()) {
    if (st.pages.page.back().size() * 2 >= kPageLimitBytes) {
      st.pages.page.push_back(head);
      ++st.pages.count;
    }
    reader.next_packet(c.pa);
    filter(c, settings, reader.server_port(), st.own);
    if (progress && (++packets & 0x3FFF) == 0) progress(reader.bytes_consumed(), reader.file_size());
    if (c.pa.empty()) continue;
    if (c.pa.size() > 2 * LogWriter::kMaxPacketBytes) {
      // The save cannot frame it either; show what the saved file will hold.
      state.record(state.line_number, "packet " + std::to_string(hex_to_integer(c.pa)) +
                                          " too long to frame after masking; left out");
      continue;
    }
    ++result.kept;
    std::int16_t id = c.begin();
    std::u16string& out = st.pages.page.back();
    directory_pre_pass(id, st, view, out);
    switch (view) {
      case View::chat: chat_section(id, st, out); break;
      case View::event: event_section(id, st, out); break;
      case View::privacy: privacy_section(id, st, reader.server_port(), out); break;
      case View::name: name_section(id, st, out); break;
    }
  }
  result.ok = !reader.read_failed();
  if (!result.ok) result.reason = reader.read_error_text();
  reader.close_input();
  result.problems = std::move(state.problems);
  if (progress) progress(reader.bytes_consumed(), reader.file_size());
  return result;
}

}  // namespace torv
