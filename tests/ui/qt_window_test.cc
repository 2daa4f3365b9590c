// The real Qt window on the offscreen platform.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include "log/packet_ids.h"
#include "log_generator.h"
#include "support/temp_dir.h"
#include "torv_version.h"
#include "ui/qt_find_bar.h"
#include "ui/qt_window.h"

using torv::QtWindow;

class QtWindowTest : public QObject {
  Q_OBJECT

 private:
  torv::test::TempDir dir_;
  QString log_;

  std::unique_ptr<QtWindow> window(const QString& command_line = {}) {
    auto w = std::make_unique<QtWindow>(QString::fromStdString(dir_.root().string()), command_line);
    w->message_box_override = [this](const QString& t) { messages_ << t; };
    w->show();
    w->logic().load();
    return w;
  }
  QStringList messages_;

 private slots:
  void initTestCase() {
    torv::test::write_file(dir_.path("info.txt"), "情報\r\n");
    std::string data;
    for (int i = 0; i < 1500; ++i) {
      data += "t s:1 x " +
              torv::gen::PacketBuilder(torv::packet_id::kShoutReceived).str("ソラ").str("こんにちは、みなさん").framed() +
              "\r\n";
    }
    torv::test::write_file(dir_.path("cap.txt"), data);
    log_ = QString::fromStdString(dir_.path("cap.txt"));
  }

  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Command4") << "Command4" << QString::fromUtf16(u"ファイルを開く") << QRect(360, 720, 1575, 375) << true;
    QTest::newRow("Command1") << "Command1" << QString::fromUtf16(u"フィルター実行") << QRect(120, 5040, 1575, 375) << false;
    QTest::newRow("Command8") << "Command8" << "ALL" << QRect(1920, 5040, 735, 375) << true;
    QTest::newRow("Command2") << "Command2" << QString::fromUtf16(u"保存") << QRect(360, 8400, 1575, 375) << false;
    QTest::newRow("Command7") << "Command7" << "Torv Packet Filter " TORV_VERSION << QRect(120, 9240, 3495, 375) << true;
    QTest::newRow("Command5") << "Command5" << QString::fromUtf16(u"前ページ") << QRect(3720, 1080, 8775, 375) << false;
    QTest::newRow("Command6") << "Command6" << QString::fromUtf16(u"次ページ") << QRect(3720, 8640, 8775, 375) << false;
    QTest::newRow("Command3") << "Command3" << QString::fromUtf16(u"終了") << QRect(10920, 9240, 1575, 375) << true;
  }

  void layout() {
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, twips);
    QFETCH(bool, enabled);
    auto w = window();
    auto* b = w->findChild<QPushButton*>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->isEnabled(), enabled);
    QCOMPARE(b->geometry(), QRect(w->twips(twips.x()), w->twips(twips.y()), w->twips(twips.width()), w->twips(twips.height())));
  }

  void window_and_pane() {
    auto w = window();
    QCOMPARE(w->windowTitle(), QString("Torv Packet Filter"));
    QVERIFY(w->text1()->isReadOnly());
    QCOMPARE(w->text1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w->text1()->toPlainText(), QString::fromUtf16(u"情報\n"));
    QVERIFY(w->option(0)->isChecked());
    QCOMPARE(w->check_value(2), 2);
    QVERIFY(!w->check(2)->isVisible());
    QVERIFY(w->check(7)->isVisible() && !w->check(7)->isEnabled());
    QCOMPARE(w->check(1)->text(), QString::fromUtf16(u"パートナー   セリフ"));
  }

  void user_click_toggles_between_off_and_on() {
    auto w = window();
    QTest::mouseClick(w->check(0), Qt::LeftButton);
    QCOMPARE(w->check_value(0), 0);
    QTest::mouseClick(w->check(0), Qt::LeftButton);
    QCOMPARE(w->check_value(0), 1);
  }

  void all_twice() {
    auto w = window();
    QTest::mouseClick(w->command(8), Qt::LeftButton);
    QCOMPARE(w->check_value(11), 0);
    QCOMPARE(w->check_value(9), 2);
    QCOMPARE(w->check_value(2), 2);
    QTest::mouseClick(w->command(8), Qt::LeftButton);
    QCOMPARE(w->check_value(11), 1);
  }

  void open_page_save_and_grab() {
    auto w = window();
    w->dialog_override = [this](const QString&) { return log_; };
    QTest::mouseClick(w->command(4), Qt::LeftButton);
    QVERIFY(w->command(1)->isEnabled());
    QVERIFY(w->text1()->toPlainText().startsWith("PAGE 1 / "));
    QVERIFY(w->command(6)->isEnabled());
    QTest::mouseClick(w->command(6), Qt::LeftButton);
    QVERIFY(w->command(5)->text().startsWith(QString::fromUtf16(u"前ページ ( 2/")));
    QTest::mouseClick(w->command(2), Qt::LeftButton);
    QCOMPARE(messages_.last(), QString::fromStdString(dir_.path("cap-filtered.txt")) + QString::fromUtf16(u"を保存しました"));
    QVERIFY(w->text1()->toPlainText().startsWith("PAGE 2 / "));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QTest::mouseClick(w->command(5), Qt::LeftButton);
    w->grab().save(QDir::current().filePath("torv-packet-filter-window.png"));
  }

  void start_up_with_a_path() {
    auto w = window("\"" + log_ + "\"");
    QCOMPARE(QString::fromStdU16String(w->logic().current_file()), log_);
    QVERIFY(w->command(2)->isEnabled());
  }

  // The keys reach the find bar and the export; the selection lands on the
  // match in the pane, whose document holds one separator for each CR LF.
  void find_bar_keys_and_export() {
    auto w = window("\"" + log_ + "\"");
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
    QVERIFY(w->text1()->textCursor().blockNumber() > 3);
    QTest::keyClick(w.get(), Qt::Key_F3);
    QCOMPARE(w->find_bar()->status()->text().section(" / ", 0, 0), QString("3"));
    QTest::keyClick(w.get(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(w->find_bar()->status()->text().section(" / ", 0, 0), QString("2"));
    QTest::keyClick(w->find_bar()->field(), Qt::Key_Escape);
    QVERIFY(!w->find_bar()->isVisible());
    messages_.clear();
    QTest::keyClick(w.get(), Qt::Key_E, Qt::ControlModifier);
    QCOMPARE(messages_.size(), 1);
    QCOMPARE(messages_.last(), QString::fromStdString(dir_.path("cap-chat.txt")) + QString::fromUtf16(u"を保存しました"));
  }

  void message_box_has_no_icon_and_ok_only() {
    auto box = QtWindow::make_message_box(nullptr, "x");
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->windowTitle(), QString("Torv Packet Filter"));
  }
};

QTEST_MAIN(QtWindowTest)
#include "qt_window_test.moc"
