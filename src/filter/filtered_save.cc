#include "filter/filtered_save.h"

#include <filesystem>
#include <random>
#include <system_error>

#include "log/hex.h"
#include "log/packet_ids.h"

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
    auto f = create(temp_path, error);
    if (f || fs::exists(fs::symlink_status(candidate, ec)) == false) return f;
  }
  return nullptr;
}

}  // namespace

SaveResult save_filtered(const std::string& source, const std::string& target, const FilterSettings& settings,
                         OwnCharacter& own, const OutputFileFactory& create) {
  SaveResult result;
  if (auto why = refusal(source, target); !why.empty()) {
    result.path = target;
    result.reason = why;
    return result;
  }
  LogStreamState state;
  LogReader reader(state);
  std::string error;
  if (!reader.open_input(source, &error)) {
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
  LogWriter writer(state);
  writer.open_output(file.get());
  FieldCursor cursor;
  while (!reader.input_ended()) {
    reader.next_packet(cursor.pa);
    filter(cursor, settings, reader.server_port(), own);
    writer.write_packet(cursor.pa);
  }
  bool written = writer.close_output();
  std::string write_error = written ? std::string() : writer.error();
  bool read_ok = !reader.read_failed();
  reader.close_input();
  file.reset();
  std::error_code ec;
  if (!read_ok || !written) {
    fs::remove(temp, ec);
    result.path = read_ok ? target : source;
    result.reason = read_ok ? write_error : reader.read_error_text();
    return result;
  }
  fs::rename(temp, target, ec);
  if (ec) {
    fs::remove(temp, ec);
    result.path = target;
    result.reason = ec.message();
    return result;
  }
  result.ok = true;
  result.problems = std::move(state.problems);
  return result;
}

OwnCharacter own_character_after_pass(const std::string& source, std::string* error) {
  OwnCharacter own;
  LogStreamState state;
  LogReader reader(state);
  if (!reader.open_input(source, error)) return own;
  // Only packet 511 sets the own character, and it does so whatever the
  // boxes say, so the start values (which rewrite nothing) are enough.
  const FilterSettings keep_all;
  FieldCursor cursor;
  while (!reader.input_ended()) {
    reader.next_packet(cursor.pa);
    if (cursor.pa.size() >= 4 && hex_to_integer(cursor.pa) == packet_id::kOwnCharacter) {
      filter(cursor, keep_all, reader.server_port(), own);
    }
  }
  if (reader.read_failed() && error) *error = reader.read_error_text();
  return own;
}

}  // namespace torv
