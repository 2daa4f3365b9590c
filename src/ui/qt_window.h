// The Qt 6 window: one implementation of the toolkit interface, built from
// the form's layout table in 1/1440-inch units converted at the screen's
// logical DPI. The window keeps its laid-out size: the form's controls do
// not move, so a larger window would only add empty space.
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>

#include "ui/frm_packet_filter.h"
#include "ui/toolkit.h"

class QCheckBox;
class QDialog;
class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace torv {

class QtFindBar;
class StatusLine;
class TriStateBox;

// Qt's own texts (dialog buttons and the like) in Japanese.
void install_japanese_translations();

class QtWindow final : public QWidget, public Toolkit {
  Q_OBJECT

 public:
  QtWindow(const QString& program_folder, const QString& command_line);
  ~QtWindow() override;

  frm_packet_filter& logic() { return *logic_; }
  QPushButton* command(int n) const { return commands_[static_cast<std::size_t>(n)]; }
  TriStateBox* check(int i) const { return checks_[static_cast<std::size_t>(i)]; }
  QRadioButton* option(int i) const { return options_[static_cast<std::size_t>(i)]; }
  QPlainTextEdit* text1() const { return text1_; }
  StatusLine* status() const { return status_; }
  QProgressBar* progress() const { return progress_; }
  // The box with the whole list of problems, opened by a click on the status line.
  QDialog* open_problems_box();
  bool ended() const { return ended_; }
  // Shrinks the window's font by half points until every fixed caption fits
  // (only needed where the pinned font is missing).
  void fit_captions();
  int twips(int t) const;

  // Test doubles for the modal parts; unset, the real dialogs run.
  std::function<QString(const QString&)> dialog_override;
  std::function<void(const QString&)> message_box_override;
  // Runs inside each progress report of a pass, after pending events.
  std::function<void()> during_pass;
  static std::unique_ptr<QMessageBox> make_message_box(QWidget* parent, const QString& text);

  // Toolkit
  void set_text(const std::u16string& text) override;
  void set_caption(int command, const std::u16string& caption) override;
  void set_enabled(int command, bool enabled) override;
  int check_value(int index) const override;
  void set_check_value(int index, int value) override;
  bool check_enabled(int index) const override;
  bool check_visible(int index) const override;
  int check_count() const override { return box::kCount; }
  bool option_selected(int index) const override;
  void set_busy_pointer(bool busy) override;
  void process_events() override;
  void message_box(const std::u16string& text) override;
  std::u16string open_file_dialog(const std::u16string& initial_folder) override;
  void set_status(const std::u16string& line, const std::u16string& details) override;
  void show_progress(std::uint64_t done, std::uint64_t total) override;
  void set_pass_running(bool running) override;
  void end_program() override;
  std::u16string decode_cp932(std::string_view bytes) override;
  void show_find_bar(bool shown) override;
  void set_find_status(const std::u16string& text) override;
  void select_text(std::size_t at, std::size_t length) override;
  QtFindBar* find_bar() const { return find_bar_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void build();
  void build_find_and_export();
  void place(QWidget* w, int left, int top, int width, int height);

  std::unique_ptr<frm_packet_filter> logic_;
  // Everything but exit: disabled as one while a pass runs.
  QWidget* content_ = nullptr;
  std::array<QPushButton*, 9> commands_{};
  std::array<TriStateBox*, box::kCount> checks_{};
  std::array<bool, box::kCount> enabled_{};
  std::array<bool, box::kCount> visible_{};
  std::array<QRadioButton*, 4> options_{};
  QPlainTextEdit* text1_ = nullptr;
  StatusLine* status_ = nullptr;
  QtFindBar* find_bar_ = nullptr;
  std::u16string shown_;  // the text Text1 was given
  QProgressBar* progress_ = nullptr;
  QDialog* problems_box_ = nullptr;
  QPointer<QWidget> focus_before_pass_;
  bool busy_cursor_ = false;
  bool ended_ = false;
  double dpi_ = 96.0;
};

}  // namespace torv
