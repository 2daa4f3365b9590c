// The real Qt window on the offscreen platform. Run in C.UTF-8 and in
// ja_JP.UTF-8, at 96 and at 144 DPI (QT_FONT_DPI); the pictures of each run
// go to the test build folder.
#include "qt_window_test.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMessageBox>

#include "log/packet_ids.h"
#include "log_generator.h"

using qt_window_test::picture;
using qt_window_test::u;
using torv::QtWindow;

namespace {

// Each line is three spaces' worth of lead-in, then one framed shout packet, then CR LF. The lines
// are identical, so only their number sets how many pages a log fills.
std::string shout_lines(int n) {
  std::string data;
  for (int i = 0; i < n; ++i) {
    data += "t s:1 x " +
            torv::gen::PacketBuilder(torv::packet_id::kShoutReceived).str("ソラ").str("こんにちは、みなさん").framed() +
            "\r\n";
  }
  return data;
}

}  // namespace

// LC_ALL wins over LANG, and the encoding after the dot is cut off: "rendered" under ja_JP.UTF-8
// at 144 DPI becomes window-rendered-ja_JP-144.png in the current directory. Runs that differ in
// locale or DPI therefore don't overwrite each other's pictures.
QString qt_window_test::picture(const QString& what) {
  QString locale = qEnvironmentVariable("LC_ALL", qEnvironmentVariable("LANG", "C"));
  locale = locale.section('.', 0, 0);
  const QString dpi = qEnvironmentVariable("QT_FONT_DPI", "96");
  return QDir::current().filePath(QStringLiteral("window-%1-%2-%3.png").arg(what, locale, dpi));
}

// Qt Test runs this slot once, before the first test. The logs are then shared by all tests, and
// saves land beside them in dir_.
void QtWindowTest::initTestCase() {
  torv::install_japanese_translations();
  torv::test::write_file(dir_.path("info.txt"), "情報\r\n");
  torv::test::write_file(dir_.path("small.txt"), shout_lines(20));
  small_ = QString::fromStdString(dir_.path("small.txt"));
  torv::test::write_file(dir_.path("pages.txt"), shout_lines(1500));
  pages_ = QString::fromStdString(dir_.path("pages.txt"));
  torv::gen::Options g;
  // 6 MiB, because the tests of input during a pass need at least three progress reports from this
  // log.
  g.target_bytes = 6u << 20;
  torv::test::write_file(dir_.path("big.txt"), torv::gen::generate_text(g));
  big_ = QString::fromStdString(dir_.path("big.txt"));
  // Seven lines of which two have no three spaces, and then some.
  torv::test::write_file(dir_.path("broken.txt"), "x a:1 y 00020141\r\nab c\r\nx a:1 y 00020141\r\nq\r\n");
  broken_ = QString::fromStdString(dir_.path("broken.txt"));
}

// The five states a player sees, for looking at.
void QtWindowTest::screenshots() {
  {
    auto w = window();
    w->grab().save(picture("start-up"));
  }
  const QString sample = qEnvironmentVariable("TORV_SOURCE_DIR") + "/data/sample.txt";
  auto w = opened(QFile::exists(sample) ? sample : broken_);
  w->grab().save(picture("rendered"));
  // Built directly, since window() diverts messages into messages_ and no box would appear.
  auto box = QtWindow::make_message_box(w.get(), QString::fromStdString(dir_.path("sample-filtered.txt")) +
                                                     u(u"を保存しました"));
  box->show();
  box->grab().save(picture("save-message"));
  box->close();
  // Choosing the folder itself makes the open fail.
  w->dialog_override = [this](const QString&) { return QString::fromStdString(dir_.root().string()); };
  QTest::mouseClick(w->command(4), Qt::LeftButton);
  w->grab().save(picture("failed-open"));
  w->dialog_override = [this](const QString&) { return broken_; };
  QTest::mouseClick(w->command(4), Qt::LeftButton);
  QDialog* problems = w->open_problems_box();
  problems->grab().save(picture("status-box"));
  w->grab().save(picture("status-line"));
}

QTEST_MAIN(QtWindowTest)
