// The real Qt window on the offscreen platform, one test class whose slots
// are defined by what they test: qt_window_layout_test.cc (what the window
// shows), qt_window_use_test.cc (clicks, keys, opening), qt_window_pass_test.cc
// (input during a pass), qt_window_boxes_test.cc (message boxes, the status
// box, the open dialog) and qt_window_test.cc (the fixture's logs, the pictures).
#pragma once

#include <QList>
#include <QObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <memory>

#include "support/temp_dir.h"
#include "ui/qt_controls.h"
#include "ui/qt_window.h"

namespace qt_window_test {

inline QString u(const char16_t* s) { return QString::fromUtf16(s); }

// Where the pictures go: one set per locale and DPI.
QString picture(const QString& what);

}  // namespace qt_window_test

class QtWindowTest : public QObject {
  Q_OBJECT

 private:
  torv::test::TempDir dir_;
  QString small_;  // a few lines: most tests
  QString pages_;  // several pages
  QString big_;    // several progress reports: the tests of input during a pass
  QString broken_;
  QStringList messages_;

  std::unique_ptr<torv::QtWindow> window(const QString& command_line = {}) {
    auto w = std::make_unique<torv::QtWindow>(QString::fromStdString(dir_.root().string()), command_line);
    w->message_box_override = [this](const QString& t) { messages_ << t; };
    w->show();
    w->logic().load();
    return w;
  }

  std::unique_ptr<torv::QtWindow> opened(const QString& log) {
    auto w = window();
    w->dialog_override = [log](const QString&) { return log; };
    QTest::mouseClick(w->command(4), Qt::LeftButton);
    return w;
  }

  // Every control that must take no input while a pass runs.
  static QList<QWidget*> locked_controls(torv::QtWindow& w) {
    QList<QWidget*> out;
    for (int n : {1, 2, 4, 5, 6, 7, 8}) out << w.command(n);
    for (int i = 0; i < 17; ++i) out << w.check(i);
    for (int i = 0; i < 4; ++i) out << w.option(i);
    out << w.text1() << w.status();
    return out;
  }

 private slots:
  void initTestCase();
  void layout_data();
  void layout();
  void window_and_pane();
  void caption_fit_data();
  void caption_fit();
  void captions_shrink_to_fit();
  void labels_fit();
  void grey_is_a_grey_tick();
  void user_click_toggles_between_off_and_on();
  void all_twice();
  void open_page_save_and_grab();
  void start_up_with_a_path();
  void find_bar_keys_and_export();
  void message_box_has_no_icon_and_ok_only();
  void input_during_pass_is_dropped_data();
  void input_during_pass_is_dropped();
  void exit_during_pass_data();
  void exit_during_pass();
  void save_shows_progress();
  void failed_open_data();
  void failed_open();
  void status_line_and_its_box();
  void status_box_counts_what_it_does_not_list();
  void message_box_keys_data();
  void message_box_keys();
  void open_dialog_is_japanese();
  void screenshots();
};
