// Reading and writing capture logs.
//
// A log is lines of bytes. A line ends at CR LF or a lone CR; a lone LF is an
// ordinary byte inside a line, except in a file that holds no CR at all but
// does hold LF (it went through a Unix tool), where LF ends lines. A line is
//
//   field1 SP field2 SP field3 SP hex-text
//
// The line prefix is everything up to and including the third space; it goes
// back out byte for byte. Field 2 carries the server port after its first
// colon. The hex texts of consecutive lines form one byte stream of packets:
//
//   +----------------+----------------------------------+
//   | length (2)     | body (length bytes)              |
//   | signed, BE     | packet id (2), fields ...        |
//   +----------------+----------------------------------+
//
// The reader hands out bodies as hex text ("packet texts"). The writer puts
// packet texts back with fresh length prefixes and ends an output line when
// the reader's hex buffer is empty, under the prefix of the last line read;
// so reader and writer share one state.
//
// Input outside the format is mended where it can be and every problem is
// recorded with its line number (first line = 1):
//   - a line with fewer than three spaces is passed over as if absent;
//   - a line with no hex text is passed over silently;
//   - a length prefix or a body cut by line ends is completed from as many
//     further lines as it needs;
//   - a length with the top bit set drops the rest of the hex buffer;
//   - a line longer than max_line_bytes is passed over;
//   - a log that ends inside a packet hands out the empty packet "0000";
//   - a port number outside the signed 16-bit range reads as 0.
#pragma once

// The reader (log_reader.h), the writer (log_writer.h) and the state they
// share (stream_state.h).
#include "log/log_reader.h"
#include "log/log_writer.h"
