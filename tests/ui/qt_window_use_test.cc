// The window used: clicks on the boxes, opening, paging and saving, the
// find bar's keys, a failed open.
#include "qt_window_test.h"

#include <QApplication>
#include <QLineEdit>

#include "ui/qt_find_bar.h"

using qt_window_test::u;
using torv::QtWindow;

void QtWindowTest::user_click_toggles_between_off_and_on() {
  auto w = window();
  QTest::mouseClick(w->check(0), Qt::LeftButton);
  QCOMPARE(w->check_value(0), 0);
  QTest::mouseClick(w->check(0), Qt::LeftButton);
  QCOMPARE(w->check_value(0), 1);
}

void QtWindowTest::all_twice() {
  auto w = window();
  QTest::mouseClick(w->command(8), Qt::LeftButton);
  QCOMPARE(w->check_value(11), 0);
  QCOMPARE(w->check_value(9), 2);
  QCOMPARE(w->check_value(2), 2);
  QTest::mouseClick(w->command(8), Qt::LeftButton);
  QCOMPARE(w->check_value(11), 1);
}

void QtWindowTest::open_page_save_and_grab() {
  auto w = opened(pages_);
  QVERIFY(w->command(1)->isEnabled());
  QVERIFY(w->text1()->toPlainText().startsWith("PAGE 1 / "));
  QVERIFY(w->command(6)->isEnabled());
  QTest::mouseClick(w->command(6), Qt::LeftButton);
  QVERIFY(w->command(5)->text().startsWith(u(u"前ページ ( 2/")));
  QTest::mouseClick(w->command(2), Qt::LeftButton);
  QCOMPARE(messages_.last(), QString::fromStdString(dir_.path("pages-filtered.txt")) + u(u"を保存しました"));
  QVERIFY(w->text1()->toPlainText().startsWith("PAGE 2 / "));
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(w->command(2)->isEnabled());
}

void QtWindowTest::start_up_with_a_path() {
  auto w = window("\"" + small_ + "\"");
  QCOMPARE(QString::fromStdU16String(w->logic().current_file()), small_);
  QVERIFY(w->command(2)->isEnabled());
}

// The keys reach the find bar and the export; the selection lands on the
// match in the pane, whose document holds one separator for each CR LF.
void QtWindowTest::find_bar_keys_and_export() {
  auto w = window("\"" + small_ + "\"");
  QVERIFY(!w->find_bar()->isVisible());
  QTest::keyClick(w.get(), Qt::Key_F, Qt::ControlModifier);
  QVERIFY(w->find_bar()->isVisible());
  QVERIFY(w->find_bar()->field()->hasFocus());
  w->find_bar()->field()->setText(QString::fromUtf16(u"ソラ"));  // key clicks take ASCII only
  QTest::keyClick(w->find_bar()->field(), Qt::Key_Return);
  QCOMPARE(w->find_bar()->status()->text().section(" / ", 0, 0), QString("1"));
  QCOMPARE(w->text1()->textCursor().selectedText(), QString::fromUtf16(u"ソラ"));
  QTest::keyClick(w->find_bar()->field(), Qt::Key_Return);
  QTest::keyClick(w->find_bar()->field(), Qt::Key_Return);
  QCOMPARE(w->find_bar()->status()->text().section(" / ", 0, 0), QString("3"));
  QTest::keyClick(w->find_bar()->field(), Qt::Key_Return, Qt::ShiftModifier);
  QCOMPARE(w->find_bar()->status()->text().section(" / ", 0, 0), QString("2"));
  QCOMPARE(w->text1()->textCursor().selectedText(), QString::fromUtf16(u"ソラ"));
  QCOMPARE(w->text1()->textCursor().blockNumber(), 3);  // header, empty line, first and second line
  QTest::keyClick(w.get(), Qt::Key_F3);
  QCOMPARE(w->find_bar()->status()->text().section(" / ", 0, 0), QString("3"));
  QTest::keyClick(w.get(), Qt::Key_F3, Qt::ShiftModifier);
  QCOMPARE(w->find_bar()->status()->text().section(" / ", 0, 0), QString("2"));
  QTest::keyClick(w->find_bar()->field(), Qt::Key_Escape);
  QVERIFY(!w->find_bar()->isVisible());
  messages_.clear();
  QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
  QCOMPARE(messages_.size(), 1);
  QCOMPARE(messages_.last(), QString::fromStdString(dir_.path("small-chat.txt")) + QString::fromUtf16(u"を保存しました"));
}

// After a failed open the failed path is the current file: the pane says
// why in Japanese, and nothing saves or pages through the file before it.
void QtWindowTest::failed_open_data() {
  QTest::addColumn<QString>("path");
  QTest::addColumn<QString>("reason");
  QTest::newRow("a folder") << QString::fromStdString(dir_.root().string()) << u(u"ファイルではなくフォルダーです");
  QTest::newRow("a missing file") << QString::fromStdString(dir_.path("gone.txt"))
                                  << u(u"ファイルまたはフォルダーがありません");
}

void QtWindowTest::failed_open() {
  QFETCH(QString, path);
  QFETCH(QString, reason);
  auto w = opened(pages_);
  QVERIFY(w->command(6)->isEnabled());
  const qsizetype saved = messages_.size();
  w->dialog_override = [path](const QString&) { return path; };
  QTest::mouseClick(w->command(4), Qt::LeftButton);
  QCOMPARE(QString::fromStdU16String(w->logic().current_file()), path);
  QCOMPARE(w->text1()->toPlainText(), path + u(u"\nこのファイルを読めませんでした: ") + reason + "\n");
  QVERIFY(!w->command(2)->isEnabled());
  QVERIFY(!w->command(5)->isEnabled());
  QVERIFY(!w->command(6)->isEnabled());
  QVERIFY(w->command(1)->isEnabled());
  w->logic().command2_click();  // even if a click got through
  w->logic().command6_click();
  QCOMPARE(messages_.size(), saved);
  QVERIFY(w->text1()->toPlainText().startsWith(path));
  // The view options try it again, and a render that works opens the way.
  QTest::mouseClick(w->option(1), Qt::LeftButton);
  QVERIFY(w->text1()->toPlainText().contains(reason));
}
