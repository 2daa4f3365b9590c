// Seeded, deterministic synthetic capture logs: every packet kind the program
// knows with plausible fields, plus the awkward cases (unknown and negative
// ids, empty strings, zero bytes inside string fields, bad UTF-8, packets
// across lines, several packets a line). No real person's data.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "filter/pass_report.h"

namespace torv::gen {

enum class Mix {
  full,   // every kind, edge cases often
  bench,  // mostly chat and movement-like unknown ids, like a long play session
};

// Shapes made to stress the passes rather than to look real.
enum class Shape {
  normal,
  huge_line,   // every packet on one line
  tiny_lines,  // one 2-byte packet a line
  many_ids,    // a new speaker for every chat line, each made known first
  long_lines,  // eight lines of chat packets, an eighth of the log each, among ordinary lines
};

// What the generator put into one packet, so that tests can tally what a
// filter must do without going through the filter's code.
struct PacketFact {
  std::int16_t id = 0;
  int box = -1;  // the box that removes the packet when off; -1 for none
  struct Field {
    Replacement kind;
    bool empty = false;            // holds the empty text
    bool only_if_not_empty = false;  // an empty one stays as it is
    bool always = false;           // masked whatever the privacy box says (the password)
  };
  std::vector<Field> fields;  // personal fields, masked while the privacy box is off
  // Texts the own name is masked in and looked for: the open-chat message,
  // the system message 03ED, the lines of an event dialogue. As the packet
  // holds them, up to a zero byte.
  std::vector<std::string> texts;
  bool system = false;  // texts[0] is a message of speaker -1 (system-text rules)
  std::optional<std::string> own;  // 511: the own name it sets
};

struct Options {
  std::uint64_t seed = 1;
  std::uint64_t lines = 200;       // used when target_bytes is 0
  std::uint64_t target_bytes = 0;  // stop once this many bytes are written
  Mix mix = Mix::full;
  bool line_feed_only = false;     // end lines in LF instead of CR LF
  Shape shape = Shape::normal;
  // When set, one per packet in file order (normal and huge-line shapes).
  std::vector<PacketFact>* facts = nullptr;
};

// Writes a log; returns the number of bytes written.
std::uint64_t generate(const Options& options, std::FILE* out);
std::string generate_text(const Options& options);

// Hex of a packet body built field by field.
// Length prefix and body: the bytes a log line carries for one packet.
std::string frame(std::string_view body);

class PacketBuilder {
 public:
  explicit PacketBuilder(std::int16_t id) { word(id); }
  PacketBuilder& byte(std::uint8_t v);
  PacketBuilder& word(std::int16_t v);
  PacketBuilder& dword(std::int32_t v);
  // A string field holding these bytes as they are.
  PacketBuilder& str(std::string_view bytes);
  PacketBuilder& skip(int n);
  const std::string& body() const { return hex_; }
  // Length prefix and body.
  std::string framed() const { return frame(hex_); }

 private:
  std::string hex_;
};

}  // namespace torv::gen
