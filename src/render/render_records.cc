#include "render/render_records.h"

namespace torv {

void RecordWriter::own_character(const OwnCharacter& own) {
  r_.bytes.push_back(static_cast<char>(RecordKind::own_character));
  put<std::int32_t>(own.myid);
  put<std::uint32_t>(static_cast<std::uint32_t>(own.myname.size()));
  r_.bytes.append(reinterpret_cast<const char*>(own.myname.data()), 2 * own.myname.size());
}

void RecordWriter::packet(std::int16_t port, std::string_view pa) {
  r_.bytes.push_back(static_cast<char>(RecordKind::packet));
  put<std::int16_t>(port);
  put<std::uint32_t>(static_cast<std::uint32_t>(pa.size()));
  r_.bytes.append(pa);
}

void RecordWriter::fragment(std::size_t text_before, const std::vector<ChatHole>& holes) {
  const std::size_t units = r_.text.size() - text_before;
  if (units == 0 && holes.empty()) return kept();
  r_.bytes.push_back(static_cast<char>(RecordKind::fragment));
  put<std::uint32_t>(static_cast<std::uint32_t>(units));
  put<std::uint32_t>(static_cast<std::uint32_t>(holes.size()));
  put_holes(holes);
}

void RecordWriter::put_holes(const std::vector<ChatHole>& holes) {
  for (const ChatHole& h : holes) {
    if (!h.own) r_.touches.push_back(h.speaker);
    put<std::uint32_t>(h.at);
    r_.bytes.push_back(h.own ? 1 : 0);
    put<std::int32_t>(h.speaker);
  }
}

void RecordWriter::name_lines(const std::vector<NameLine>& lines, const std::vector<ChatHole>& holes) {
  if (lines.empty()) return kept();
  r_.bytes.push_back(static_cast<char>(RecordKind::name_lines));
  put<std::uint32_t>(static_cast<std::uint32_t>(lines.size()));
  for (const NameLine& l : lines) {
    put<std::uint32_t>(l.match_units);
    put<std::uint32_t>(l.units);
    put<std::uint32_t>(l.holes);
  }
  put<std::uint32_t>(static_cast<std::uint32_t>(holes.size()));
  put_holes(holes);
}

void RecordWriter::lesson(std::int16_t packet, const std::vector<std::int32_t>& ids,
                          const std::vector<std::u16string>& names) {
  r_.bytes.push_back(static_cast<char>(RecordKind::lesson));
  put<std::int16_t>(packet);
  put<std::uint32_t>(static_cast<std::uint32_t>(ids.size()));
  r_.bytes.append(reinterpret_cast<const char*>(ids.data()), ids.size() * sizeof(std::int32_t));
  r_.touches.insert(r_.touches.end(), ids.begin(), ids.end());
  put<std::uint32_t>(static_cast<std::uint32_t>(names.size()));
  for (const std::u16string& n : names) {
    put<std::uint32_t>(static_cast<std::uint32_t>(n.size()));
    r_.text += n;
  }
}

void RecordWriter::quiet(std::uint32_t kept) {
  constexpr std::size_t kBytes = 1 + 2 * sizeof(std::uint32_t);
  if (r_.quiet_at == RenderRecords::kNoQuiet || r_.quiet_at + kBytes != r_.bytes.size()) {
    r_.quiet_at = r_.bytes.size();
    r_.bytes.push_back(static_cast<char>(RecordKind::quiet));
    put<std::uint32_t>(0);
    put<std::uint32_t>(0);
  }
  char* at = r_.bytes.data() + r_.quiet_at + 1;
  std::uint32_t counts[2];
  std::memcpy(counts, at, sizeof counts);
  counts[0] += kept;
  counts[1] += 1;
  std::memcpy(at, counts, sizeof counts);
}

}  // namespace torv
