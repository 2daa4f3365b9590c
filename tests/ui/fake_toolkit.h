// A toolkit that records what the window's logic does, for headless tests.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ui/toolkit.h"

namespace torv::test {

struct FakeToolkit final : Toolkit {
  std::u16string text = u"ファイルを選択してください\r\n";
  std::array<std::u16string, 9> caption{u"", u"フィルター実行", u"保存", u"終了", u"ファイルを開く",
                                        u"前ページ", u"次ページ", u"ver", u"ALL"};
  std::array<bool, 9> enabled{true, false, false, true, true, false, false, true, true};
  std::array<int, 17> value{1, 1, 2, 1, 1, 1, 1, 2, 1, 2, 2, 1, 1, 1, 1, 2, 2};
  std::array<bool, 17> box_enabled{true, true, false, true, true, true, true, false, true,
                                   false, false, true, true, true, true, false, false};
  std::array<bool, 17> box_visible{true, true, false, true, true, true, true, true, true,
                                   true, false, true, true, true, true, false, false};
  int option = 0;
  bool busy = false;
  bool ended = false;
  std::u16string status;
  std::u16string status_details;
  bool pass_running = false;
  int progress_reports = 0;
  // Runs inside each progress report, as input arriving during a pass would.
  std::function<void()> during_pass;
  std::deque<std::u16string> dialog_answers;
  std::vector<std::u16string> dialog_folders;
  std::vector<std::u16string> messages;
  std::vector<std::string> events;  // the order of pointer, text, events and message box

  void set_text(const std::u16string& t) override {
    text = t;
    events.push_back("text");
  }
  void set_caption(int n, const std::u16string& c) override { caption[static_cast<std::size_t>(n)] = c; }
  void set_enabled(int n, bool e) override { enabled[static_cast<std::size_t>(n)] = e; }
  int check_value(int i) const override { return value[static_cast<std::size_t>(i)]; }
  void set_check_value(int i, int v) override { value[static_cast<std::size_t>(i)] = v; }
  bool check_enabled(int i) const override { return box_enabled[static_cast<std::size_t>(i)]; }
  bool check_visible(int i) const override { return box_visible[static_cast<std::size_t>(i)]; }
  int check_count() const override { return 17; }
  bool option_selected(int i) const override { return i == option; }
  void set_busy_pointer(bool b) override {
    busy = b;
    events.push_back(b ? "busy" : "default");
  }
  void process_events() override { events.push_back("events"); }
  void message_box(const std::u16string& t) override {
    messages.push_back(t);
    events.push_back("message");
  }
  std::u16string open_file_dialog(const std::u16string& folder) override {
    dialog_folders.push_back(folder);
    if (dialog_answers.empty()) return {};
    auto a = dialog_answers.front();
    dialog_answers.pop_front();
    return a;
  }
  void set_status(const std::u16string& line, const std::u16string& details) override {
    status = line;
    status_details = details;
  }
  void show_progress(std::uint64_t, std::uint64_t total) override {
    if (total == 0) return;
    ++progress_reports;
    if (during_pass) during_pass();
  }
  void set_pass_running(bool r) override {
    pass_running = r;
    events.push_back(r ? "lock" : "unlock");
  }
  void end_program() override { ended = true; }
  std::u16string decode_cp932(std::string_view b) override { return std::u16string(b.begin(), b.end()); }
  bool find_bar = false;
  std::u16string find_status;
  std::size_t selected_at = 0, selected_length = 0;
  void show_find_bar(bool shown) override { find_bar = shown; }
  void set_find_status(const std::u16string& t) override { find_status = t; }
  void select_text(std::size_t at, std::size_t length) override {
    selected_at = at;
    selected_length = length;
  }
  // The text that is selected, as the pane shows it.
  std::u16string selection() const { return text.substr(selected_at, selected_length); }
};

}  // namespace torv::test
