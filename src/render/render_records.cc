/*
 * Packs what was read from each packet into a flat byte stream, which RecordReader::next takes
 * apart in the same order and widths, so a change to a layout here needs its twin there. Line text
 * and lesson names stay out of the bytes: their records hold only lengths, and the reader walks
 * r_.text by adding these up. Text must therefore be appended in the order of the records that
 * count it.
 */
#include "render/render_records.h"

namespace torv {

void RecordWriter::own_character(const OwnCharacter& own) {
  r_.bytes.push_back(static_cast<char>(RecordKind::own_character));
  put<std::int32_t>(own.myid);
  put<std::uint32_t>(static_cast<std::uint32_t>(own.myname.size()));
  // Kept in the bytes, not in r_.text, so the reader's place in the text does not move.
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
  // Put together first and appended once: a record is a few bytes, and an
  // append for each of its parts cost more than the bytes.
  char head[1 + 2 * sizeof(std::uint32_t)];
  head[0] = static_cast<char>(RecordKind::fragment);
  const std::uint32_t sizes[2] = {static_cast<std::uint32_t>(units), static_cast<std::uint32_t>(holes.size())};
  std::memcpy(head + 1, sizes, sizeof sizes);
  r_.bytes.append(head, sizeof head);
  put_holes(holes);
}

void RecordWriter::put_holes(const std::vector<ChatHole>& holes) {
  constexpr std::size_t kHoleBytes = RecordReader::kHoleBytes;
  char hole[kHoleBytes];
  for (const ChatHole& h : holes) {
    // Only speakers are looked up in the directory; the own name comes from the pass's state.
    if (!h.own) r_.touches.push_back(h.speaker);
    std::memcpy(hole, &h.at, sizeof h.at);
    // Nine bytes without padding: at in 0 to 3, this flag in 4, speaker in 5 to 8.
    hole[sizeof h.at] = h.own ? 1 : 0;
    std::memcpy(hole + sizeof h.at + 1, &h.speaker, sizeof h.speaker);
    r_.bytes.append(hole, kHoleBytes);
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
    // A lesson has to be written before its packet's lines are appended and before their
    // text_before is taken, or fragment() would count these names as its own units.
    r_.text += n;
  }
}

void RecordWriter::new_quiet(std::uint32_t kept) {
  // Lets quiet() add to this record while it is still the last: shown, skipped, shown ends as kept
  // 2, packets 3.
  r_.quiet_at = r_.bytes.size();
  char record[kQuietBytes];
  record[0] = static_cast<char>(RecordKind::quiet);
  const std::uint32_t counts[2] = {kept, 1};
  std::memcpy(record + 1, counts, sizeof counts);
  r_.bytes.append(record, kQuietBytes);
}

}  // namespace torv
