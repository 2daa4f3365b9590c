/*
 * Turns finished FileReports into text, as a table for people or as JSON for programs. Both forms
 * are built by appending to one string, with small helpers that lay out a labelled number or a
 * whole array of counts beside its array of keys. Paths go through shown_path before they are put
 * in, and in the JSON every path and error text is also escaped by json_string. Only
 * write_report_json touches a file; the others just return their text.
 */
#include "cli/report_text.h"

#include <cstdio>

#include "cli/cli_io.h"
#include "filter/target_file.h"

namespace torv::cli {
namespace {

std::string number(std::uint64_t n) { return std::to_string(n); }

// "  name   value" cells, three to a line.
template <std::size_t N>
void cells(std::string& out, const std::array<std::string_view, N>& keys, const std::array<std::uint64_t, N>& v) {
  // Seven counts give lines of three, three and one: the newline comes after every third cell and
  // after the last one, so a full last line gets no second newline.
  for (std::size_t i = 0; i < N; ++i) {
    char cell[64];
    // %s needs a terminating zero, which a string_view does not promise, hence the std::string
    // copy. The width 12 pads shorter keys but does not cut longer ones, which push their number
    // to the right.
    std::snprintf(cell, sizeof cell, "%s%-12s%8llu", i % 3 == 0 ? "    " : "  ", std::string(keys[i]).c_str(),
                  static_cast<unsigned long long>(v[i]));
    out += cell;
    if (i % 3 == 2 || i + 1 == N) out += '\n';
  }
}

void row(std::string& out, std::string_view a, std::uint64_t x, std::string_view b, std::uint64_t y) {
  char line[128];
  std::snprintf(line, sizeof line, "  %-18s%10llu    %-18s%10llu\n", std::string(a).c_str(),
                static_cast<unsigned long long>(x), std::string(b).c_str(), static_cast<unsigned long long>(y));
  out += line;
}

// Keys are written without escaping, so they must hold no quotes, backslashes or control
// characters.
template <std::size_t N>
void json_counts(std::string& out, const std::array<std::string_view, N>& keys,
                 const std::array<std::uint64_t, N>& v) {
  out += '{';
  for (std::size_t i = 0; i < N; ++i) {
    if (i) out += ", ";
    out += '"';
    out += keys[i];
    out += "\": ";
    out += number(v[i]);
  }
  out += '}';
}

}  // namespace

std::string json_string(std::string_view bytes) {
  std::string text = shown_path(bytes);
  std::string out = "\"";
  // Read as unsigned, so that the bytes of multi-byte UTF-8 characters (0x80 and up) fail the
  // control test below and pass through unchanged.
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
  return out;
}

std::string report_table(const FileReport& file, std::string_view written_label) {
  const PassReport& r = file.report;
  std::string out = "report: " + shown_path(file.source);
  if (file.target) out += " -> " + shown_path(*file.target);
  out += '\n';
  // A failed file gets its error in place of the counts.
  if (!file.ok) {
    out += "  failed: " + file.error + '\n';
    return out;
  }
  row(out, "packets read", r.packets_read, std::string("packets ") + std::string(written_label), r.packets_written);
  row(out, "left out", r.left_out, "lines passed over", r.lines_passed_over);
  char line[64];
  std::snprintf(line, sizeof line, "  %-18s%10llu\n", "removed", static_cast<unsigned long long>(r.removed_total()));
  out += line;
  cells(out, kCategoryKeys, r.removed);
  std::snprintf(line, sizeof line, "  %-18s%10llu\n", "replaced", static_cast<unsigned long long>(r.replaced_total()));
  out += line;
  cells(out, kReplacementKeys, r.replaced);
  row(out, "own name replaced", r.own_name_replaced, "own name left", r.own_name_left);
  return out;
}

std::string report_json(const std::vector<FileReport>& files) {
  std::string out = "{\"files\": [";
  for (std::size_t i = 0; i < files.size(); ++i) {
    const FileReport& f = files[i];
    const PassReport& r = f.report;
    out += i ? ",\n  {" : "\n  {";
    out += "\"source\": " + json_string(f.source);
    out += ", \"target\": " + (f.target ? json_string(*f.target) : std::string("null"));
    out += ", \"packets_read\": " + number(r.packets_read);
    out += ", \"packets_written\": " + number(r.packets_written);
    out += ", \"removed\": ";
    json_counts(out, kCategoryKeys, r.removed);
    out += ", \"left_out\": " + number(r.left_out);
    out += ", \"replaced\": ";
    json_counts(out, kReplacementKeys, r.replaced);
    out += ", \"own_name_replaced\": " + number(r.own_name_replaced);
    out += ", \"own_name_left\": " + number(r.own_name_left);
    out += ", \"lines_passed_over\": " + number(r.lines_passed_over);
    // Closes the object opened above; error is null exactly when ok is true.
    out += f.ok ? ", \"ok\": true, \"error\": null}" : ", \"ok\": false, \"error\": " + json_string(f.error) + "}";
  }
  // With no files the list closes on the same line, as {"files": []}.
  out += files.empty() ? "]}\n" : "\n]}\n";
  return out;
}

int write_report_json(const std::vector<FileReport>& files, const std::string& path, const std::string& source) {
  std::string reason;
  if (!write_target(source, path, report_json(files), reason)) return file_error(path, reason);
  return kOk;
}

}  // namespace torv::cli
