#include <cstdio>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "filter/filtered_save.h"
#include "filter/path_text.h"

namespace torv::cli {

int run_save(const std::string& log, const FilterSettings& settings, const std::string* out, std::size_t max_line) {
  std::string target = out ? *out : filtered_name(log);
  // As the window's save right after a render pass of the same file.
  // myname only matters to the save while the own-name box is off, so the
  // extra pass that finds it is skipped otherwise.
  std::string error;
  OwnCharacter own;
  if (settings.off(box::kOwnName)) own = own_character_after_pass(log, &error, {}, max_line);
  if (!error.empty()) return file_error(log, error);
  SaveResult r = save_filtered(log, target, settings, own, create_output_file, {}, max_line);
  if (!r.ok) return file_error(r.path, r.reason);
  std::printf("%sを保存しました\n", shown_path(target).c_str());
  std::fflush(stdout);
  report_problems(r.problems);
  return kOk;
}

}  // namespace torv::cli
