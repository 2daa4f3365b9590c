#include "filter/filtered_save.h"

#include <filesystem>
#include <system_error>

#include "filter/target_file.h"
#include "filter/untouched_ids.h"

namespace torv {
namespace fs = std::filesystem;

namespace {

// Lines are tried whole while that pays: where most lines need the filter
// (most settings that mask), trying is left off for a stretch of lines.
class LineTrial {
 public:
  bool worth() {
    if (pause_ == 0) return true;
    --pause_;
    return false;
  }
  void note(bool taken) {
    ++tries_;
    taken_ += taken;
    if (tries_ < 64) return;
    if (taken_ * 4 < tries_) pause_ = 1024;
    tries_ = taken_ = 0;
  }

 private:
  unsigned tries_ = 0, taken_ = 0, pause_ = 0;
};

// Every packet through the filter and, when there is a writer, out again,
// counted into report when there is one. With a stretch, notes where a
// packet 511 first set the own character. Ends early when watch says stop.
void filter_packets(LogReader& reader, LogWriter* writer, const FilterSettings& settings, OwnCharacter& own,
                    const LogStreamState& state, Stretch* stretch = nullptr, const SaveProgress& progress = {},
                    PassReport* report = nullptr, const StretchOptions* watch = nullptr,
                    bool count_own_name_left = false) {
  FieldCursor cursor;
  PacketTally tally;
  tally.count_own_name_left = count_own_name_left;
  std::uint64_t packets = 0;
  // Lines the filter cannot change are copied whole; without a writer only
  // packet 511 matters.
  IdSet untouched = untouched_ids(settings);
  if (!writer) {
    untouched = IdSet::all();
    untouched.remove(packet_id::kOwnCharacter);
  }
  // The texts where the own name is looked for must be read.
  if (report && count_own_name_left) {
    read_own_name_texts(untouched);
  }
  LineTrial trial;
  while (!reader.input_ended()) {
    if ((++packets & 0x3FFF) == 0) {
      if (progress) progress(reader.bytes_consumed(), reader.file_size());
      if (watch && watch->stopped()) break;
    }
    if (state.hex_empty() && trial.worth()) {
      const std::size_t whole = reader.pass_line(untouched);
      trial.note(whole != 0);
      if (whole) {
        if (writer) writer->copy_line();
        if (report && writer) {
          report->packets_read += whole;
          report->packets_written += whole;
        }
        if (stretch) note_own_free(*stretch, reader, state, writer ? writer->bytes_out() : 0);
        continue;
      }
    }
    const bool read = reader.next_packet(cursor.pa);
    const bool own_packet = is_own_character_packet(cursor.pa);
    if (writer) {
      filter_touched(untouched, cursor, settings, reader.server_port(), own, report ? &tally : nullptr);
      const bool kept = !cursor.pa.empty();
      const bool written = writer->write_packet(cursor.pa);
      if (report && read) {
        ++report->packets_read;
        if (written || !kept) tally.add_to(*report);
        if (written) ++report->packets_written;
        else if (kept) ++report->left_out;
      }
    } else if (own_packet) {
      filter(cursor, settings, reader.server_port(), own);
    }
    if (!stretch) continue;
    stretch->own_set |= own_packet;
    note_own_free(*stretch, reader, state, writer ? writer->bytes_out() : 0);
  }
  if (report && !stretch) report->lines_passed_over += state.lines_passed_over;
}

// One stretch of the file filtered into memory; with no settings it only
// follows the own character.
Stretch read_stretch(const LogSource& source, const FilterSettings* settings, std::size_t max_line_bytes,
                     std::uint64_t start, std::uint64_t stop, LineEnds ends, const OwnCharacter& own_in,
                     Stretch&& spare, bool count_own_name_left = false) {
  Stretch out = reuse(std::move(spare));
  out.own = own_in;
  StretchScratch& scratch = open_stretch(source, start, stop, ends, max_line_bytes);
  LogStreamState& state = scratch.state;
  LogReader& reader = scratch.reader;
  LogWriter& writer = scratch.writer;
  if (stop != UINT64_MAX && stop > start) out.output.reserve(static_cast<std::size_t>(stop - start) * 5 / 4);
  StringOutputFile memory(out.output);
  writer.open_output(&memory);
  const FilterSettings keep_all;
  filter_packets(reader, settings ? &writer : nullptr, settings ? *settings : keep_all, out.own, state, &out, {},
                 settings ? &out.report : nullptr, nullptr, count_own_name_left);
  writer.close_output();
  finish_stretch(out, reader, state);
  return out;
}

}  // namespace

SaveResult save_filtered(const std::string& source, const std::string& target, const FilterSettings& settings,
                         OwnCharacter& own, const OutputFileFactory& create, const StretchOptions& stretches,
                         std::size_t max_line_bytes, const SaveProgress& progress, bool count_own_name_left) {
  SaveResult result;
  if (auto why = target_refusal(source, target); !why.empty()) {
    result.path = target;
    result.reason = why;
    return result;
  }
  std::string error;
  auto log = open_log_source(source, &error);
  if (!log) {
    result.path = source;
    result.reason = error;
    return result;
  }
  return save_filtered(*log, target, settings, own, create, stretches, max_line_bytes, progress, count_own_name_left);
}

SaveResult save_filtered(const LogSource& log, const std::string& target, const FilterSettings& settings,
                         OwnCharacter& own, const OutputFileFactory& create, const StretchOptions& stretches,
                         std::size_t max_line_bytes, const SaveProgress& progress, bool count_own_name_left) {
  SaveResult result;
  const std::string& source = log.name();
  if (auto why = target_refusal(source, target); !why.empty()) {
    result.path = target;
    result.reason = why;
    return result;
  }
  std::string error;
  auto target_file = TargetFile::create(target, create, error, log.mode());
  if (!target_file) {
    result.path = target;
    result.reason = error;
    return result;
  }
  OutputFile* file = &target_file->out();
  bool read_ok = true, written = true;
  std::string read_error;
  OwnCharacter own_after = own;
  bool split = false;
  std::uint64_t size = 0;
  auto read = [&](std::uint64_t start, std::uint64_t stop, LineEnds ends, const OwnCharacter& own_in,
                  Stretch&& spare) {
    return read_stretch(log, &settings, max_line_bytes, start, stop, ends, own_in, std::move(spare),
                        count_own_name_left);
  };
  auto sink = [&](const Stretch& s) {
    if (progress) progress(s.end, size);
    written = file->write(s.output.data(), s.output.size());
    return written && !stretches.stopped();
  };
  size = log.size();
  StretchPassResult pass = run_in_stretches(log, own, settings.off(box::kOwnName) || count_own_name_left, read, sink,
                                            stretches, split);
  if (split) {
    read_ok = pass.ok || !written;
    read_error = pass.error;
    own_after = pass.own;
    result.problems = std::move(pass.problems);
    result.report = pass.report;
  } else {
    LogStreamState state;
    LogReader reader(state);
    reader.max_line_bytes = max_line_bytes;
    reader.open_input(log);
    LogWriter writer(state);
    writer.open_output(file);
    filter_packets(reader, &writer, settings, own_after, state, nullptr, progress, &result.report, &stretches,
                   count_own_name_left);
    written = writer.close_output();
    if (reader.read_failed()) {
      read_ok = false;
      read_error = reader.read_error_text();
    }
    result.problems = std::move(state.problems);
  }
  if (stretches.stopped()) {  // the temporary file goes with target_file
    result.path = target;
    result.reason = kStopped;
    result.problems = {};
    return result;
  }
  if (read_ok && written && !log.unchanged(&read_error)) read_ok = false;
  if (!read_ok) {
    result.path = source;
    result.reason = read_error;
    result.problems = {};
    return result;
  }
  if (!written) {
    result.path = target;
    result.reason = file->error().empty() ? "write failed" : file->error();
    result.problems = {};
    return result;
  }
  if (!target_file->commit(error)) {
    result.path = target;
    result.reason = error;
    result.problems = {};
    return result;
  }
  own = own_after;
  result.ok = true;
  return result;
}

OwnCharacter own_character_after_pass(const std::string& source, std::string* error,
                                      const StretchOptions& stretches, std::size_t max_line_bytes) {
  auto log = open_log_source(source, error);
  if (!log) return {};
  return own_character_after_pass(*log, error, stretches, max_line_bytes);
}

OwnCharacter own_character_after_pass(const LogSource& source, std::string* error,
                                      const StretchOptions& stretches, std::size_t max_line_bytes) {
  OwnCharacter own;
  bool split = false;
  auto read = [&](std::uint64_t start, std::uint64_t stop, LineEnds ends, const OwnCharacter& own_in,
                  Stretch&& spare) {
    return read_stretch(source, nullptr, max_line_bytes, start, stop, ends, own_in, std::move(spare));
  };
  auto sink = [](const Stretch&) { return true; };
  StretchPassResult pass = run_in_stretches(source, own, false, read, sink, stretches, split);
  if (split) {
    if (!pass.ok && error) *error = pass.error;
    if (pass.ok && !source.unchanged(error)) return {};
    return pass.own;
  }
  LogStreamState state;
  LogReader reader(state);
  reader.max_line_bytes = max_line_bytes;
  reader.open_input(source);
  // Only packet 511 sets the own character, and it does so whatever the
  // boxes say, so the start values (which rewrite nothing) are enough.
  filter_packets(reader, nullptr, FilterSettings{}, own, state);
  if (reader.read_failed()) {
    if (error) *error = reader.read_error_text();
  } else if (!source.unchanged(error)) {
    return {};
  }
  return own;
}

}  // namespace torv
