#include "filter/filtered_save.h"

#include <filesystem>
#include <random>
#include <system_error>


namespace torv {
namespace fs = std::filesystem;

namespace {

bool same_file(const std::string& a, const std::string& b) {
  std::error_code ec;
  if (fs::equivalent(a, b, ec)) return true;
  return fs::weakly_canonical(a, ec) == fs::weakly_canonical(b, ec) && !ec;
}

std::string refusal(const std::string& source, const std::string& target) {
  std::error_code ec;
  auto st = fs::symlink_status(target, ec);
  if (same_file(source, target)) return "is the source log itself; refusing to overwrite it";
  if (!ec && fs::is_symlink(st)) return "is a symbolic link; refusing to write through it";
  if (!ec && fs::exists(st) && !fs::is_regular_file(st)) return "exists and is not a regular file";
  return {};
}

std::unique_ptr<OutputFile> create_temporary(const std::string& target, const OutputFileFactory& create,
                                             std::string& temp_path, std::string* error) {
  fs::path t(target);
  fs::path folder = t.parent_path();
  std::random_device rd;
  std::mt19937_64 gen((static_cast<std::uint64_t>(rd()) << 32) ^ rd());
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, ".%08llx.tmp", static_cast<unsigned long long>(gen() & 0xFFFFFFFFu));
    std::string name(1, '.');
    name.append(t.filename().string());
    name.append(suffix);
    fs::path candidate = folder / name;
    temp_path = candidate.string();
    std::error_code ec;
    if (fs::exists(fs::symlink_status(candidate, ec))) continue;
    if (auto f = create(temp_path, error)) return f;
    // Only a name taken in between is worth another try; any other failure is final.
    if (!fs::exists(fs::symlink_status(candidate, ec))) return nullptr;
  }
  return nullptr;
}

bool readable(const std::string& source, std::string* error) {
  LogStreamState state;
  return LogReader(state).open_input(source, error);
}

// Every packet through the filter and, when there is a writer, out again.
// With a stretch, notes where a packet 511 first set the own character.
void filter_packets(LogReader& reader, LogWriter* writer, const FilterSettings& settings, OwnCharacter& own,
                    const LogStreamState& state, Stretch* stretch = nullptr) {
  FieldCursor cursor;
  while (!reader.input_ended()) {
    reader.next_packet(cursor.pa);
    const bool own_packet = is_own_character_packet(cursor.pa);
    if (writer) {
      filter(cursor, settings, reader.server_port(), own);
      writer->write_packet(cursor.pa);
    } else if (own_packet) {
      filter(cursor, settings, reader.server_port(), own);
    }
    if (!stretch) continue;
    stretch->own_set |= own_packet;
    note_own_free(*stretch, reader, state, writer ? writer->bytes_out() : 0);
  }
}

// One stretch of the file filtered into memory; with no settings it only
// follows the own character.
Stretch read_stretch(const std::string& source, const FilterSettings* settings, std::size_t max_line_bytes,
                     std::uint64_t start, std::uint64_t stop, LineEnds ends, const OwnCharacter& own_in,
                     Stretch&& spare) {
  Stretch out = reuse(std::move(spare));
  out.own = own_in;
  StretchScratch* scratch = open_stretch(source, start, stop, ends, max_line_bytes, out);
  if (!scratch) return out;
  LogStreamState& state = scratch->state;
  LogReader& reader = scratch->reader;
  LogWriter& writer = scratch->writer;
  if (stop != UINT64_MAX && stop > start) out.output.reserve(static_cast<std::size_t>(stop - start) * 5 / 4);
  StringOutputFile memory(out.output);
  writer.open_output(&memory);
  const FilterSettings keep_all;
  filter_packets(reader, settings ? &writer : nullptr, settings ? *settings : keep_all, out.own, state, &out);
  writer.close_output();
  finish_stretch(out, reader, state);
  return out;
}

}  // namespace

SaveResult save_filtered(const std::string& source, const std::string& target, const FilterSettings& settings,
                         OwnCharacter& own, const OutputFileFactory& create, const StretchOptions& stretches,
                         std::size_t max_line_bytes) {
  SaveResult result;
  if (auto why = refusal(source, target); !why.empty()) {
    result.path = target;
    result.reason = why;
    return result;
  }
  std::string error;
  if (!readable(source, &error)) {
    result.path = source;
    result.reason = error;
    return result;
  }
  std::string temp;
  auto file = create_temporary(target, create, temp, &error);
  if (!file) {
    result.path = target;
    result.reason = error.empty() ? "cannot create a temporary file beside it" : error;
    return result;
  }
  bool read_ok = true, written = true;
  std::string read_error;
  OwnCharacter own_after = own;
  bool split = false;
  auto read = [&](std::uint64_t start, std::uint64_t stop, LineEnds ends, const OwnCharacter& own_in,
                  Stretch&& spare) {
    return read_stretch(source, &settings, max_line_bytes, start, stop, ends, own_in, std::move(spare));
  };
  auto sink = [&](const Stretch& s) { return written = file->write(s.output.data(), s.output.size()); };
  StretchPassResult pass = run_in_stretches(source, own, settings.off(box::kOwnName), read, sink, stretches, split);
  if (split) {
    read_ok = pass.ok || !written;
    read_error = pass.error;
    own_after = pass.own;
    result.problems = std::move(pass.problems);
    written = file->close() && written;
  } else {
    LogStreamState state;
    LogReader reader(state);
    reader.max_line_bytes = max_line_bytes;
    read_ok = reader.open_input(source, &read_error);
    LogWriter writer(state);
    writer.open_output(file.get());
    if (read_ok) filter_packets(reader, &writer, settings, own_after, state);
    written = writer.close_output();
    if (read_ok && reader.read_failed()) {
      read_ok = false;
      read_error = reader.read_error_text();
    }
    result.problems = std::move(state.problems);
  }
  std::string write_error = written ? std::string() : (file->error().empty() ? "write failed" : file->error());
  file.reset();
  std::error_code ec;
  if (!read_ok || !written) {
    fs::remove(temp, ec);
    result.path = read_ok ? target : source;
    result.reason = read_ok ? write_error : read_error;
    result.problems = {};
    return result;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    result.path = target;
    result.reason = ec.message();
    result.problems = {};
    return result;
  }
  own = own_after;
  result.ok = true;
  return result;
}

OwnCharacter own_character_after_pass(const std::string& source, std::string* error,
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
    return pass.own;
  }
  LogStreamState state;
  LogReader reader(state);
  reader.max_line_bytes = max_line_bytes;
  if (!reader.open_input(source, error)) return own;
  // Only packet 511 sets the own character, and it does so whatever the
  // boxes say, so the start values (which rewrite nothing) are enough.
  filter_packets(reader, nullptr, FilterSettings{}, own, state);
  if (reader.read_failed() && error) *error = reader.read_error_text();
  return own;
}

}  // namespace torv
