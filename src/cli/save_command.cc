#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <future>
#include <system_error>
#include <thread>

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/log_input.h"
#include "cli/progress_line.h"
#include "cli/report_text.h"
#include "filter/filtered_save.h"
#include "filter/path_text.h"
#include "filter/target_file.h"

namespace torv::cli {
namespace {

struct Outcome {
  FileReport file;
  std::string failed_path;
  ProblemLog problems;
};

Outcome save_one(const std::string& log, const std::string& target, bool target_named, const FilterSettings& settings,
                 const PassOptions& options, const StretchOptions& stretches, ProgressLine& progress,
                 std::size_t part, bool beside_others) {
  Outcome o;
  o.file.source = log;
  o.file.target = target;
  auto failed = [&](std::string why) {
    o.file.ok = false;
    o.failed_path = log;
    o.file.error = std::move(why);
    return o;
  };
  // A pipe or a device has no name a saved file could be named after.
  FileInfo info;
  if (!target_named && path_info(log, true, info, nullptr) && info.kind == FileKind::stream) {
    return failed("is not a regular file (a pipe or a device); name the saved file with -o OUT");
  }
  std::string error;
  auto source = open_log(log, &error);
  if (!source) return failed(error);
  // As the window's save right after a render pass of the same file.
  // myname only matters to the save while the own-name box is off, so it is
  // only looked for then (the report counts the own name left, so it needs it
  // whatever the box says). Every pass reads the one source, so a stream is
  // read from its copy.
  const bool reporting = options.report || options.json;
  OwnCharacter own;
  auto step = [&](std::uint64_t done, std::uint64_t total) { progress.update(part, done, total); };
  const OutputFileFactory create = beside_others ? OutputFileFactory(create_output_file_beside_others)
                                                 : OutputFileFactory(create_output_file);
  SaveResult r = settings.off(box::kOwnName) || reporting
                     ? save_filtered_after_own_pass(*source, target, settings, own, create, stretches,
                                                    options.max_line, step, reporting)
                     : save_filtered(*source, target, settings, own, create, stretches, options.max_line,
                                     step, reporting);
  o.file.ok = r.ok;
  if (!r.ok) {
    o.failed_path = r.path;
    o.file.error = r.error;
    return o;
  }
  o.file.report = r.report;
  o.problems = std::move(r.problems);
  return o;
}

// Two logs to one target, or a target that is another log (or the report),
// would lose data whatever order they ran in.
std::string conflict(const std::vector<std::string>& logs, const std::vector<std::string>& targets,
                     const PassOptions& options) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (same_file(targets[i], targets[j])) {
        return shown_path(logs[j]) + " and " + shown_path(logs[i]) + " would both be saved to " +
               shown_path(targets[i]);
      }
    }
    for (std::size_t j = 0; j < logs.size(); ++j) {
      if (i != j && same_file(targets[i], logs[j])) {
        return "the target of " + shown_path(logs[i]) + " is the log " + shown_path(logs[j]);
      }
    }
    if (options.json && same_file(*options.json, targets[i])) {
      return "the report " + shown_path(*options.json) + " is the target of " + shown_path(logs[i]);
    }
  }
  for (const auto& log : logs) {
    if (options.json && same_file(*options.json, log)) {
      return "the report " + shown_path(*options.json) + " is the log " + shown_path(log);
    }
  }
  return {};
}

}  // namespace

int run_save(const std::vector<std::string>& logs, const FilterSettings& settings, const std::string* out,
             const PassOptions& options, unsigned jobs) {
  if (out && logs.size() > 1) return usage_error("-o takes one LOG only");
  std::vector<std::string> targets;
  for (const auto& log : logs) targets.push_back(out ? *out : filtered_name(log));
  if (auto why = conflict(logs, targets, options); !why.empty()) return usage_error(why);

  jobs = std::clamp<unsigned>(jobs, 1, static_cast<unsigned>(logs.size()));
  // Logs saved side by side share the threads one log would take.
  StretchOptions stretches;
  stretches.threads = std::max(1u, default_thread_count() / jobs);
  ProgressLine progress(!options.quiet && progress_wanted(), logs.size());
  // The sizes up front, so that the percent covers every log from the start.
  for (std::size_t i = 0; i < logs.size(); ++i) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(logs[i], ec);
    if (!ec) progress.update(i, 0, size);
  }

  std::vector<std::future<Outcome>> results(logs.size());
  std::vector<std::promise<Outcome>> promises(logs.size());
  for (std::size_t i = 0; i < logs.size(); ++i) results[i] = promises[i].get_future();
  std::atomic<std::size_t> next{0};
  auto one = [&](std::size_t i) {
    try {
      return save_one(logs[i], targets[i], out != nullptr, settings, options, stretches, progress, i, jobs > 1);
    } catch (const std::bad_alloc&) {  // its temporary file is gone already
      Outcome o;
      o.file.source = logs[i];
      o.file.target = targets[i];
      o.file.ok = false;
      o.failed_path = logs[i];
      o.file.error = "not enough memory";
      return o;
    }
  };
  auto work = [&] {
    for (std::size_t i; (i = next++) < logs.size();) promises[i].set_value(one(i));
  };
  std::vector<std::thread> workers;
  for (unsigned k = 1; k < jobs; ++k) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error&) {
      break;  // fewer logs at once
    }
  }
  // The calling thread works too, and reports each log in the order given,
  // as soon as it and those before it are done.
  std::vector<FileReport> files;
  int code = kOk;
  int stdout_errno = 0;  // the first failure to tell what was saved
  auto report_next = [&] {
    Outcome o = results[files.size()].get();
    progress.between([&] {
      if (o.file.ok) {
        std::printf("%sを保存しました\n", shown_path(*o.file.target).c_str());
        if (std::fflush(stdout) != 0 && stdout_errno == 0) stdout_errno = errno ? errno : EIO;
        report_problems(o.problems);
      } else {
        file_error(o.failed_path, o.file.error);
        o.file.error = shown_path(o.failed_path) + ": " + o.file.error;
        code = kFileError;
      }
      if (options.report) std::fputs(report_table(o.file, "written").c_str(), stderr);
    });
    files.push_back(std::move(o.file));
  };
  auto ready = [&] {
    return files.size() < logs.size() &&
           results[files.size()].wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  };
  for (std::size_t i; (i = next++) < logs.size();) {
    promises[i].set_value(one(i));
    while (ready()) report_next();
  }
  while (files.size() < logs.size()) report_next();
  for (auto& t : workers) t.join();
  progress.finish();
  if (finish_stdout(stdout_errno == 0, stdout_errno) != kOk) code = kFileError;
  if (options.json && write_report_json(files, *options.json, logs.front()) != kOk) code = kFileError;
  return code;
}

}  // namespace torv::cli
