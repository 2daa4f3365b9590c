#include "filter/filtered_save.h"

#include <optional>

#include "filter/own_character_probe.h"
#include "filter/quick_filter.h"
#include "filter/target_file.h"
#include "filter/untouched_ids.h"
#include "log/hex.h"

namespace torv {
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

// The id of a packet text of four characters or more, as hex_to_integer
// reads it: four digits read here, where the call is not inlined.
inline std::int16_t id_of(std::string_view text) {
  const int a = hex_digit(text[0]), b = hex_digit(text[1]), c = hex_digit(text[2]), d = hex_digit(text[3]);
  if ((a | b | c | d) < 0) return hex_to_integer(text);
  return static_cast<std::int16_t>(static_cast<std::uint16_t>((a << 12) | (b << 8) | (c << 4) | d));
}

// What a reading thread keeps from packet to packet of a stretch.
struct SaveScratch {
  LineTrial trial;
  LineTrial run_trial;  // for the runs of packets inside a line
  // Where the last run ended: at a packet that ends any run.
  const char* run_end = nullptr;
  PacketTally tally;
  // Kept here, not made (and zeroed) for every packet that needs it.
  std::string_view pieces[2 * QuickChanges::kMax + 1];
};

// The line at the reader, when it can go out whole: its packets, or 0; or
// the packets at its front that can (see LogReader::pass_line).
template <class Work>
std::size_t whole_line(StretchReading<Work>& r, const IdSet& untouched) {
  if (!r.state.hex_empty() || !r.scratch.trial.worth()) return 0;
  const std::size_t whole = r.reader.pass_line(untouched, true);
  r.scratch.trial.note(whole != 0);
  if (whole && r.state.line_front) r.scratch.run_end = r.state.hex.data();
  return whole;
}

// Inside a line, the packets at the reader that can go out as they are: their
// number, or 0. Mostly the rest of a line behind a packet carried from the
// line before, or the packets around one that must be read.
template <class Work>
std::size_t packet_run(StretchReading<Work>& r, const IdSet& untouched) {
  const std::string_view hex = r.state.hex;
  if (hex.empty() || hex.data() == r.scratch.run_end || !r.scratch.run_trial.worth()) return 0;
  std::string_view bytes;
  const std::size_t run = r.reader.pass_packets(untouched, bytes);
  r.scratch.run_trial.note(run != 0);
  if (run) {
    r.writer.copy_packets(bytes);
    r.scratch.run_end = r.state.hex.data();
  }
  return run;
}

// Every packet through the filter and out again, into the target. Lines the
// filter cannot change are copied whole.
struct SaveWork {
  using State = OwnCharacter;
  using Counters = PassReport;
  using Output = NoOutput;
  using Scratch = SaveScratch;
  static constexpr bool kWritesLog = true;

  const FilterSettings& settings;
  bool count_own_name_left;
  IdSet untouched;
  OutputFile& file;
  const SaveProgress& progress;
  std::uint64_t size;
  bool state_changes_output = settings.off(box::kOwnName) || count_own_name_left;
  // Where quick_filter may find a packet's change; where it does, few
  // packets inside a line go out as they are.
  bool masks_names = settings.off(box::kPrivacy);
  // Where the filter rewrites little, one thread streams a long line faster
  // than the line is cut into parts for several.
  bool cuts_long_lines = masks_names || settings.off(box::kOwnName);
  QuickPlan plan{settings, untouched, masks_names};
  bool written = true;
  bool own_character_seen = false;  // a packet 511 in the text accepted

  void read(StretchReading<SaveWork>& r) const {
    Stretch<SaveWork>& s = r.stretch;
    if (const std::size_t whole = whole_line(r, untouched)) {
      r.writer.copy_line();
      s.counters.packets_read += whole;
      s.counters.packets_written += whole;
      return;
    }
    if (!masks_names) {
      if (const std::size_t run = packet_run(r, untouched)) {
        s.counters.packets_read += run;
        s.counters.packets_written += run;
        return;
      }
    }
    std::string_view text;
    const bool read = r.reader.next_packet_view(text);
    const bool has_id = text.size() >= 4;
    const std::int16_t id = has_id ? id_of(text) : 0;
    // Without masking, no packet goes the short way: the ids left alone are
    // asked straight, without the plan's table.
    const QuickRule rule = !has_id       ? QuickRule{}
                           : masks_names ? plan.rule(id)
                                         : QuickRule{untouched.has(id) ? QuickRule::unchanged : QuickRule::filter};
    if (rule.kind == QuickRule::unchanged) return write_unchanged(r, text, read);
    QuickChanges changes;
    QuickFilter quick = rule.kind == QuickRule::filter
                            ? QuickFilter::none
                            : quick_filter(rule, text, id, settings, r.reader.server_port(),
                                           count_own_name_left ? nullptr : &s.state, changes);
    if (quick == QuickFilter::none && has_id) {
      // What the filter does to the packets every save touches, read
      // straight from the text where it can be.
      s.state_set |= id == packet_id::kOwnCharacter;
      quick = touched_quick(text, id, masks_names, r.reader.server_port(), s.state, changes);
    }
    switch (quick) {
      case QuickFilter::unchanged:
        return write_unchanged(r, text, read);
      case QuickFilter::rewritten:
        return write_changes(r, text, read, changes);
      case QuickFilter::none:
        break;
    }
    PacketTally& tally = r.scratch.tally;
    tally.count_own_name_left = count_own_name_left;
    // The cursor is new for each stretch: room for most packets at once
    // rather than a growth in steps.
    if (r.cursor.pa.capacity() < 1024) r.cursor.pa.reserve(1024);
    // clear and append: the plain copy, where assign also looks for overlap.
    r.cursor.pa.clear();
    r.cursor.pa.append(text);
    // The id is read once: with it known to be touched, straight to the filter.
    s.state_set |= has_id && id == packet_id::kOwnCharacter;
    if (has_id) filter(r.cursor, settings, r.reader.server_port(), s.state, &tally);
    else filter_touched(untouched, r.cursor, settings, r.reader.server_port(), s.state, &tally);
    const bool kept = !r.cursor.pa.empty();
    const bool out = r.writer.write_packet(r.cursor.pa);
    if (!read) return;
    ++s.counters.packets_read;
    if (out || !kept) tally.add_to(s.counters);
    if (out) ++s.counters.packets_written;
    else if (kept) ++s.counters.left_out;
  }
  // The new fields go straight into the writer's buffer between the parts
  // of the text as read.
  [[gnu::always_inline]] static void write_changes(StretchReading<SaveWork>& r, std::string_view text, bool read,
                                                   const QuickChanges& changes) {
    Stretch<SaveWork>& s = r.stretch;
    bool out = false;
    if (changes.count == 1) {
      const QuickChanges::Change& c = changes.changes[0];
      out = r.writer.write_packet(std::string_view(text.data(), c.at), std::string_view(c.field, c.field_size),
                                 std::string_view(text.data() + c.rest, text.size() - c.rest));
    } else {
      std::string_view* pieces = r.scratch.pieces;
      out = r.writer.write_packet(std::span(pieces, changes.pieces(text, pieces)));
    }
    if (!read) return;
    ++s.counters.packets_read;
    if (out) {
      for (std::size_t i = 0; i < changes.count; ++i) {
        if (const auto kind = changes.changes[i].kind) ++s.counters.replaced_of(*kind);
        else ++s.counters.own_name_replaced;
      }
      ++s.counters.packets_written;
    } else {
      ++s.counters.left_out;
    }
  }
  // Goes out as it came in, straight from the reader's buffer.
  static void write_unchanged(StretchReading<SaveWork>& r, std::string_view text, bool read) {
    const bool out = r.writer.write_packet(text);
    if (!read) return;
    ++r.stretch.counters.packets_read;
    if (out) ++r.stretch.counters.packets_written;
    else ++r.stretch.counters.left_out;
  }
  OutputFile* log_file() const { return &file; }
  // Packet 511 sets the own character whatever the boxes say.
  static IdSet leaves_state_alone() {
    IdSet ids = IdSet::all();
    ids.remove(packet_id::kOwnCharacter);
    return ids;
  }
  void guess_state(std::string_view packet, std::int16_t port, OwnCharacter& own) const {
    if (!is_own_character_packet(packet)) return;
    thread_local FieldCursor cursor;
    cursor.pa.assign(packet);
    static const FilterSettings start_values;
    filter(cursor, start_values, port, own);
  }
  bool accept(const Stretch<SaveWork>& s) {
    own_character_seen |= s.state_set;
    if (progress) progress(s.end, size);
    return written = !s.log_write_failed && (s.log_head.empty() || file.write(s.log_head.data(), s.log_head.size())) &&
                     file.write(s.log.data() + s.log_from, s.log.size() - s.log_from);
  }
};

// Follows the own character only. Packet 511 sets it whatever the boxes say,
// so the start values (which rewrite nothing) are enough.
struct OwnCharacterWork {
  using State = OwnCharacter;
  using Counters = NoCounters;
  using Output = NoOutput;
  using Scratch = SaveScratch;
  static constexpr bool kWritesLog = false;
  static constexpr bool state_changes_output = false;

  IdSet others = all_but_own_character();

  static IdSet all_but_own_character() { return SaveWork::leaves_state_alone(); }
  void read(StretchReading<OwnCharacterWork>& r) const {
    if (whole_line(r, others)) return;
    std::string_view text;
    r.reader.next_packet_view(text);
    if (!is_own_character_packet(text)) return;
    r.cursor.pa.assign(text);
    r.stretch.state_set = true;
    static const FilterSettings start_values;
    filter(r.cursor, start_values, r.reader.server_port(), r.stretch.state);
  }
  bool accept(const Stretch<OwnCharacterWork>&) { return true; }
};

SaveResult failed(const std::string& path, std::string why) {
  SaveResult r;
  r.path = path;
  r.fail(std::move(why));
  return r;
}

}  // namespace

SaveResult save_filtered(const std::string& source, const std::string& target, const FilterSettings& settings,
                         OwnCharacter& own, const OutputFileFactory& create, const StretchOptions& stretches,
                         std::size_t max_line_bytes, const SaveProgress& progress, bool count_own_name_left) {
  if (auto why = target_refusal(source, target); !why.empty()) return failed(target, why);
  std::string error;
  auto log = open_log_source(source, &error, [&] {
    if (progress) progress(0, 1);
    return !stretches.stopped();
  });
  if (!log) return failed(stretches.stopped() ? target : source, stretches.stopped() ? kStopped : error);
  return save_filtered(*log, target, settings, own, create, stretches, max_line_bytes, progress, count_own_name_left);
}

namespace {

// The save. With `guess`, own is a guess at what own_character_after_pass
// finds: the pass itself ends with the true value, and where that differs
// nothing is committed and *guess holds it.
SaveResult save(const LogSource& log, const std::string& target, const FilterSettings& settings, OwnCharacter& own,
                const OutputFileFactory& create, const StretchOptions& stretches, std::size_t max_line_bytes,
                const SaveProgress& progress, bool count_own_name_left, std::optional<OwnCharacter>* guess) {
  const std::string& source = log.name();
  if (auto why = target_refusal(source, target); !why.empty()) return failed(target, why);
  std::string error;
  auto target_file = TargetFile::create(target, create, error, log.mode());
  if (!target_file) return failed(target, error);
  // A filtered log is about as long as its source, a masked one up to a
  // fifth longer.
  target_file->out().reserve(log.size() + log.size() / 4);
  IdSet untouched = untouched_ids(settings);
  // The texts where the own name is looked for must be read.
  if (count_own_name_left) read_own_name_texts(untouched);
  SaveWork work{settings, count_own_name_left, untouched, target_file->out(), progress, log.size()};
  StretchPassResult<SaveWork> pass = run_stretch_pass(log, work, own, stretches, max_line_bytes);
  if (stretches.stopped()) return failed(target, kStopped);  // the temporary file goes with target_file
  if (!pass.ok && work.written) return failed(source, pass.error);
  if (!work.written) {
    const OutputFile& file = target_file->out();
    return failed(target, file.error().empty() ? "write failed" : file.error());
  }
  if (guess) {
    // The pass began with the own character it ends with, or with none where
    // it met no packet 511: then it began as if after the own-character pass.
    OwnCharacter truth = work.own_character_seen ? pass.state : OwnCharacter{};
    if (!(truth == own)) {
      *guess = std::move(truth);
      return failed(target, "own character guessed wrong");
    }
  }
  if (!target_file->commit(error)) return failed(target, error);
  own = pass.state;
  SaveResult result;
  result.ok = true;
  result.problems = std::move(pass.problems);
  result.report = pass.counters;
  result.report.lines_passed_over = pass.lines_passed_over;
  return result;
}

}  // namespace

SaveResult save_filtered(const LogSource& log, const std::string& target, const FilterSettings& settings,
                         OwnCharacter& own, const OutputFileFactory& create, const StretchOptions& stretches,
                         std::size_t max_line_bytes, const SaveProgress& progress, bool count_own_name_left) {
  return save(log, target, settings, own, create, stretches, max_line_bytes, progress, count_own_name_left, nullptr);
}

SaveResult save_filtered_after_own_pass(const LogSource& log, const std::string& target, const FilterSettings& settings,
                                        OwnCharacter& own, const OutputFileFactory& create,
                                        const StretchOptions& stretches, std::size_t max_line_bytes,
                                        const SaveProgress& progress, bool count_own_name_left) {
  own = own_character_near_end(log, stretches, max_line_bytes);
  std::optional<OwnCharacter> truth;
  SaveResult r =
      save(log, target, settings, own, create, stretches, max_line_bytes, progress, count_own_name_left, &truth);
  if (!truth) return r;
  own = std::move(*truth);  // from the pass that found it: the save again from there
  return save(log, target, settings, own, create, stretches, max_line_bytes, progress, count_own_name_left, nullptr);
}

OwnCharacter own_character_after_pass(const std::string& source, std::string* error,
                                      const StretchOptions& stretches, std::size_t max_line_bytes) {
  auto log = open_log_source(source, error);
  if (!log) return {};
  return own_character_after_pass(*log, error, stretches, max_line_bytes);
}

OwnCharacter own_character_after_pass(const LogSource& source, std::string* error,
                                      const StretchOptions& stretches, std::size_t max_line_bytes) {
  OwnCharacterWork work;
  StretchPassResult<OwnCharacterWork> pass = run_stretch_pass(source, work, OwnCharacter{}, stretches, max_line_bytes);
  if (pass.ok) return pass.state;
  if (error) *error = pass.error;
  return {};
}

}  // namespace torv
