// The message boxes, the status line and its box of problems, the open dialog.
#include "qt_window_test.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>

#include "ui/qt_open_dialog.h"

using qt_window_test::picture;
using qt_window_test::u;
using torv::QtWindow;

void QtWindowTest::message_box_has_no_icon_and_ok_only() {
  auto box = QtWindow::make_message_box(nullptr, "x");
  QCOMPARE(box->icon(), QMessageBox::NoIcon);
  QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
  QCOMPARE(box->windowTitle(), QString("Torv Packet Filter"));
  // A one-letter message must not shrink the box below its title.
  box->adjustSize();
  QVERIFY(box->width() > QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()) + 100);
}

// The whole status line, spelled out: one problem of each of two lines.
void QtWindowTest::status_line_and_its_box() {
  auto w = opened(broken_);
  const QString line = u(u"削除 0 件・置換 0 件・自キャラ名 0 件　読み取れなかった箇所: 2 件 (2行目: 空白が3つ未満のため、この行を読み飛ばしました, "
                         u"4行目: 空白が3つ未満のため、この行を読み飛ばしました)");
  QCOMPARE(w->status()->full_line(), line);
  QVERIFY(w->status()->fontMetrics().horizontalAdvance(line) > w->status()->width());  // so it is elided
  QVERIFY(w->status()->toolTip().contains(u(u"4行目: 空白が3つ未満")));
  QTest::mouseClick(w->status(), Qt::LeftButton);
  auto* box = w->findChild<QDialog*>("Problems");
  QVERIFY(box && box->isVisible());
  auto* list = box->findChild<QPlainTextEdit*>();
  QVERIFY(list->isReadOnly());
  QVERIFY(list->toPlainText().endsWith(u(u"\n読み取れなかった箇所: 2 件\n2行目: 空白が3つ未満のため、この行を読み飛ばしました\n"
                                         u"4行目: 空白が3つ未満のため、この行を読み飛ばしました\n")));
}

void QtWindowTest::status_box_counts_what_it_does_not_list() {
  std::string worse;
  for (int i = 0; i < 1003; ++i) worse += "x\r\n";
  torv::test::write_file(dir_.path("worse.txt"), worse);
  auto w = opened(QString::fromStdString(dir_.path("worse.txt")));
  QTest::mouseClick(w->status(), Qt::LeftButton);
  auto* list = w->findChild<QDialog*>("Problems")->findChild<QPlainTextEdit*>();
  QVERIFY(list->toPlainText().contains(u(u"\n読み取れなかった箇所: 1003 件\n1行目: ")));
  QVERIFY(list->toPlainText().endsWith(u(u"1000行目: 空白が3つ未満のため、この行を読み飛ばしました\nほかに 3 件（一覧には載せていません）\n")));
  QVERIFY(list->verticalScrollBar()->maximum() > 0);
}

// Return, Escape and space held down on a save's message box, as the
// keyboard repeats them: a first press, repeated release and press pairs,
// and a last release, each to whatever has the focus at that moment. The
// box closes, and nothing replays the save or reaches exit.
void QtWindowTest::message_box_keys_data() {
  QTest::addColumn<int>("key");
  QTest::newRow("Return") << int(Qt::Key_Return);
  QTest::newRow("Escape") << int(Qt::Key_Escape);
  QTest::newRow("space") << int(Qt::Key_Space);
}

void QtWindowTest::message_box_keys() {
  QFETCH(int, key);
  auto w = opened(small_);
  w->message_box_override = nullptr;
  w->command(2)->setFocus();
  int boxes = 0, sent = 0;
  bool done = false;
  QTimer keyboard;
  connect(&keyboard, &QTimer::timeout, this, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->property("counted").isNull()) {
      box->setProperty("counted", true);
      ++boxes;
    }
    if (sent == 0 && !modal) return;  // the key goes down once the box is up
    QWidget* to = modal ? modal : w.get();
    if (to->focusWidget()) {
      to = to->focusWidget();
    } else if (auto* box = qobject_cast<QMessageBox*>(to)) {
      to = box->button(QMessageBox::Ok);  // where the focus is on a real screen
    }
    auto post = [&](QEvent::Type type, bool repeat) {
      QCoreApplication::postEvent(to, new QKeyEvent(type, key, Qt::NoModifier, QString(), repeat));
    };
    if (sent == 0) {
      post(QEvent::KeyPress, false);
    } else if (sent < 40) {
      post(QEvent::KeyRelease, true);
      post(QEvent::KeyPress, true);
    } else {
      post(QEvent::KeyRelease, false);
      keyboard.stop();
      done = true;
    }
    ++sent;
  });
  keyboard.start(2);
  QTest::mouseClick(w->command(2), Qt::LeftButton);
  QTRY_VERIFY(done);
  QCoreApplication::processEvents();
  QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
  QCOMPARE(boxes, 1);
  QVERIFY(w->isVisible());
  QVERIFY(!w->ended());
  QVERIFY(w->command(2)->isEnabled());
  QCOMPARE(w->focusWidget(), w->command(2));
}

void QtWindowTest::open_dialog_is_japanese() {
  auto dialog = torv::make_open_dialog(nullptr, QString::fromStdString(dir_.root().string()));
  dialog->show();
  QCOMPARE(dialog->windowTitle(), u(u"ファイルを開く"));
  QCOMPARE(dialog->nameFilters().front(), u(u"テキストファイル(*.txt)"));
  auto* tree = dialog->findChild<QTreeView*>("treeView");
  QVERIFY(tree);
  QTRY_VERIFY(tree->model()->rowCount(tree->rootIndex()) > 0);
  QCOMPARE(tree->model()->headerData(2, Qt::Horizontal).toString(), u(u"種類"));
  bool folder = false;
  for (int r = 0; r < tree->model()->rowCount(tree->rootIndex()); ++r) {
    const QModelIndex type = tree->model()->index(r, 2, tree->rootIndex());
    const QString t = type.data().toString();
    QVERIFY2(!t.contains("Folder") && !t.contains("File"), qPrintable(t));
    folder |= t == u(u"フォルダー");
    const QFontMetrics fm = tree->fontMetrics();
    QVERIFY(fm.horizontalAdvance(t) < tree->header()->sectionSize(2));
    const QString date = tree->model()->index(r, 3, tree->rootIndex()).data().toString();
    QVERIFY(fm.horizontalAdvance(date) < tree->header()->sectionSize(3));
  }
  Q_UNUSED(folder);
  dialog->grab().save(picture("open-dialog"));
}
