// Input while a pass runs: dropped, or exit that stops the pass; the save's
// progress.
#include "qt_window_test.h"

#include <QCoreApplication>
#include <QDialog>
#include <QProgressBar>
#include <algorithm>
#include <filesystem>

using qt_window_test::u;
using torv::QtWindow;

// A click during a pass is dropped, not replayed once it ends; everything
// but exit is disabled meanwhile. Each row clicks one control at the
// pass's first progress report.
void QtWindowTest::input_during_pass_is_dropped_data() {
  QTest::addColumn<QString>("name");
  for (const char* n : {"Command6", "Command5", "Command1", "Command4", "Command2", "Command7", "Command8",
                        "Option1_1", "Check1_0", "Status"}) {
    QTest::newRow(n) << QString(n);
  }
}

void QtWindowTest::input_during_pass_is_dropped() {
  QFETCH(QString, name);
  auto w = opened(big_);
  QVERIFY(w->logic().rendered());
  int dialogs = 0;
  w->dialog_override = [&](const QString&) {
    ++dialogs;
    return QString();
  };
  int reports = 0;
  bool locked = true;
  w->during_pass = [&] {
    if (++reports != 1) return;
    for (QWidget* c : locked_controls(*w)) locked &= !c->isEnabled();
    locked &= w->command(3)->isEnabled();
    // Nor may the focus fall to exit, where a held key would end the program.
    locked &= w->focusWidget() != w->command(3);
    QWidget* target = w->findChild<QWidget*>(name);
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton);
    QTest::mouseClick(target, Qt::LeftButton);
  };
  w->activateWindow();
  QVERIFY(QTest::qWaitForWindowActive(w.get()));
  w->command(1)->setFocus();
  QTest::mouseClick(w->command(1), Qt::LeftButton);  // run filter: one pass
  const int one_pass = reports;
  QVERIFY(one_pass >= 3);
  QVERIFY(locked);
  QCoreApplication::processEvents();  // anything queued would run now
  QCOMPARE(reports, one_pass);
  QCOMPARE(dialogs, 0);
  QVERIFY(messages_.isEmpty() || !messages_.last().contains(u(u"big-filtered")));
  QVERIFY(w->text1()->toPlainText().startsWith("PAGE 1 / "));
  QVERIFY(w->option(0)->isChecked());
  QCOMPARE(w->check_value(0), 1);
  QVERIFY(!w->command(5)->isEnabled());
  for (QWidget* c : {static_cast<QWidget*>(w->command(1)), static_cast<QWidget*>(w->command(2)),
                     static_cast<QWidget*>(w->option(1)), static_cast<QWidget*>(w->check(0))}) {
    QVERIFY(c->isEnabled());
  }
  QVERIFY(w->findChild<QDialog*>("Problems") == nullptr || !w->findChild<QDialog*>("Problems")->isVisible());
}

// Exit and the close box during a pass stop it at its next report and
// end the program; a save stopped so leaves the old file and no temporary one.
void QtWindowTest::exit_during_pass_data() {
  QTest::addColumn<bool>("save");
  QTest::addColumn<bool>("close_box");
  QTest::newRow("exit during a render") << false << false;
  QTest::newRow("close box during a render") << false << true;
  QTest::newRow("exit during a save") << true << false;
  QTest::newRow("close box during a save") << true << true;
}

void QtWindowTest::exit_during_pass() {
  QFETCH(bool, save);
  QFETCH(bool, close_box);
  auto w = opened(big_);
  const std::string target = dir_.path("big-filtered.txt");
  torv::test::write_file(target, "old");
  int reports = 0, after_stop = 0;
  bool stop_seen = false;
  w->during_pass = [&] {
    if (stop_seen) {
      ++after_stop;
      return;
    }
    if (++reports != 2) return;
    if (close_box) QVERIFY(!w->close());
    else QTest::mouseClick(w->command(3), Qt::LeftButton);
    stop_seen = w->logic().stop_requested();
  };
  QTest::mouseClick(w->command(save ? 2 : 1), Qt::LeftButton);
  QVERIFY(stop_seen);
  QCOMPARE(after_stop, 0);
  QVERIFY(w->ended());
  QVERIFY(!w->isVisible());
  QCOMPARE(torv::test::read_file(target), std::string("old"));
  for (const auto& e : std::filesystem::directory_iterator(dir_.root())) {
    QVERIFY2(e.path().extension() != ".tmp", e.path().c_str());
  }
  std::filesystem::remove(target);
}

void QtWindowTest::save_shows_progress() {
  auto w = opened(big_);
  QList<int> values;
  w->during_pass = [&] {
    QVERIFY(w->progress()->isVisible());
    values << w->progress()->value();
  };
  QTest::mouseClick(w->command(2), Qt::LeftButton);
  QVERIFY(messages_.last().endsWith(u(u"を保存しました")));
  QVERIFY(values.size() >= 3);
  QVERIFY(std::is_sorted(values.begin(), values.end()));
  QVERIFY(values.last() > values.first());
  QVERIFY(!w->progress()->isVisible());
}
