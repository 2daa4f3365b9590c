// The report of a pass as the command line gives it: a table for people
// (stderr) and JSON for programs.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "filter/pass_report.h"

namespace torv::cli {

struct FileReport {
  std::string source;
  std::optional<std::string> target;
  PassReport report;
  bool ok = true;
  std::string error;  // when not ok
};

// written_label: "written" for a save, "kept" for a render.
std::string report_table(const FileReport& file, std::string_view written_label);
// {"files": [...]} with every key present; paths and texts as UTF-8.
std::string report_json(const std::vector<FileReport>& files);
// Writes report_json(files) to path by the save's rules; the exit status.
int write_report_json(const std::vector<FileReport>& files, const std::string& path, const std::string& source);
// A JSON string literal of bytes that may not be UTF-8 (those become U+FFFD).
std::string json_string(std::string_view bytes);

}  // namespace torv::cli
