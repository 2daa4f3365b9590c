// How a log's lines end, for every reader of one: the log reader, the search
// for line starts that splits a log into stretches, and the information file.
//
// A line ends at CR LF or at a lone CR; a lone LF is an ordinary byte inside
// a line, except in a text that holds LF but no CR at all (it went through a
// Unix tool), where LF ends lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torv {

class LogSource;

// unknown: the text holds neither CR nor LF, so it is one line.
enum class LineEnds { unknown, cr, lf };

LineEnds line_ends_of(std::string_view text);
// For the bytes of a source, those before `from` known to hold no CR.
LineEnds line_ends_of(const LogSource& source, std::uint64_t from = 0);

// The byte that ends a line. With unknown ends there is none in the text, so
// searching for CR finds nothing, as it should.
constexpr char line_end_byte(LineEnds ends) { return ends == LineEnds::lf ? '\n' : '\r'; }

// Bytes taken by the line end whose first byte is text[at]: two for CR LF.
inline std::size_t line_end_size(std::string_view text, std::size_t at) {
  return text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
}

}  // namespace torv
