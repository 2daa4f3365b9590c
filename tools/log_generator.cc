/*
 * Turns the options into a whole log. run() picks the own name, then calls line() until the line
 * count or byte target is met, or hands the other shapes to stress(). line() joins the hex of
 * several packets behind one prefix and may leave the tail of the last in pending_ for the next
 * line. Both public functions use a fresh Generator, one writing to a stream and the other
 * collecting text.
 */
#include "log_generator.h"

#include <utility>

#include "generator.h"
#include "log/packet_ids.h"

namespace torv::gen {
namespace detail {
namespace id = packet_id;

std::uint64_t Generator::run() {
  own_ = kOwnNames[pick(3)];
  if (o_.shape != Shape::normal) return stress();
  for (std::uint64_t n = 0;; ++n) {
    // Tested between lines only, so the log may pass the byte target by part of a line.
    if (o_.target_bytes ? written_ >= o_.target_bytes : n >= o_.lines) break;
    line();
  }
  // Never leave a packet hanging at the end unless the mix asked for it.
  if (!pending_.empty()) emit(prefix(13000), pending_);
  return written_;
}

std::uint64_t Generator::stress() {
  const std::string end = o_.line_feed_only ? "\n" : "\r\n";
  switch (o_.shape) {
    case Shape::huge_line:
      put(prefix(13000));
      for (std::uint64_t n = 0; more(n); ++n) put(chat_packet());
      put(end);
      break;
    case Shape::long_lines: {
      // Without a byte target a line counts as 100 bytes: 200 lines give 2500 for each long line.
      const std::uint64_t each = (o_.target_bytes ? o_.target_bytes : o_.lines * 100) / 8;
      for (int k = 0; k < 8; ++k) {
        for (int i = 0; i < 200; ++i) line();
        // The tail must go out first, or it would follow packets it doesn't belong to.
        if (!pending_.empty()) emit(prefix(13000), pending_);
        pending_.clear();
        const std::uint64_t stop = written_ + each;
        put(prefix(13000));
        while (written_ < stop) put(chat_packet());
        put(end);
      }
      break;
    }
    case Shape::tiny_lines:
      for (std::uint64_t n = 0; more(n); ++n) put(prefix(13000) + "000211F8" + end);
      break;
    default:
      for (std::uint64_t n = 0; more(n); ++n) {
        auto id = static_cast<std::int32_t>(30001 + n);
        put(prefix(13000) + PacketBuilder(id::kOtherCharacter).dword(id).dword(0).str(name()).framed() +
            PacketBuilder(id::kOpenChatReceived).dword(id).str(message()).framed() + end);
      }
      break;
  }
  return written_;
}

void Generator::line() {
  int port = 13000;
  int count = o_.mix == Mix::bench ? (chance(3) ? 20 + static_cast<int>(pick(60)) : 1 + static_cast<int>(pick(2)))
                                   : 1 + static_cast<int>(pick(3));
  std::string hex = pending_;
  pending_.clear();
  for (int i = 0; i < count; ++i) {
    if (o_.mix == Mix::bench) {
      int r = static_cast<int>(pick(100));
      hex += r < 45 ? chat_packet() : (r < 95 ? movement() : other_packet(port));
    } else {
      hex += chance(45) ? chat_packet() : other_packet(port);
    }
    // A login ends its line whole, so it is read with its own port.
    if (port != 13000) break;
  }
  // Now and then the last packet runs over into the next line.
  if (port == 13000 && chance(o_.mix == Mix::bench ? 3 : 10) && hex.size() > 12) {
    // Takes 1 to 4 bytes, two digits each: with 40 digits and a pick of 2, the cut is at 34 and
    // six digits move on.
    std::size_t cut = hex.size() - 2 * (1 + pick(4));
    pending_ = hex.substr(cut);
    hex.resize(cut);
  }
  emit(prefix(port), hex);
}

}  // namespace detail

using detail::Generator;

std::uint64_t generate(const Options& options, std::FILE* out) { return Generator(options, out).run(); }

std::string generate_text(const Options& options) {
  Generator g(options, nullptr);
  g.run();
  // A member is not moved by a plain return, so this avoids a copy.
  return std::move(g.text);
}

}  // namespace torv::gen
