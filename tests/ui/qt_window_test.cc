// The real Qt window on the offscreen platform. Run in C.UTF-8 and in
// ja_JP.UTF-8, at 96 and at 144 DPI (QT_FONT_DPI); the pictures of each run
// go to the test build folder.
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <filesystem>

#include "log/packet_ids.h"
#include "log_generator.h"
#include "support/temp_dir.h"
#include "torv_version.h"
#include "ui/qt_controls.h"
#include "ui/qt_find_bar.h"
#include "ui/qt_open_dialog.h"
#include "ui/qt_window.h"

using torv::QtWindow;

namespace {

QString u(const char16_t* s) { return QString::fromUtf16(s); }

std::string shout_lines(int n) {
  std::string data;
  for (int i = 0; i < n; ++i) {
    data += "t s:1 x " +
            torv::gen::PacketBuilder(torv::packet_id::kShoutReceived).str("ソラ").str("こんにちは、みなさん").framed() +
            "\r\n";
  }
  return data;
}

// Where the pictures go: one set per locale and DPI.
QString picture(const QString& what) {
  QString locale = qEnvironmentVariable("LC_ALL", qEnvironmentVariable("LANG", "C"));
  locale = locale.section('.', 0, 0);
  const QString dpi = qEnvironmentVariable("QT_FONT_DPI", "96");
  return QDir::current().filePath(QStringLiteral("window-%1-%2-%3.png").arg(what, locale, dpi));
}

}  // namespace

class QtWindowTest : public QObject {
  Q_OBJECT

 private:
  torv::test::TempDir dir_;
  QString small_;  // a few lines: most tests
  QString pages_;  // several pages
  QString big_;    // several progress reports: the tests of input during a pass
  QString broken_;
  QStringList messages_;

  std::unique_ptr<QtWindow> window(const QString& command_line = {}) {
    auto w = std::make_unique<QtWindow>(QString::fromStdString(dir_.root().string()), command_line);
    w->message_box_override = [this](const QString& t) { messages_ << t; };
    w->show();
    w->logic().load();
    return w;
  }

  std::unique_ptr<QtWindow> opened(const QString& log) {
    auto w = window();
    w->dialog_override = [log](const QString&) { return log; };
    QTest::mouseClick(w->command(4), Qt::LeftButton);
    return w;
  }

  // Every control that must take no input while a pass runs.
  static QList<QWidget*> locked_controls(QtWindow& w) {
    QList<QWidget*> out;
    for (int n : {1, 2, 4, 5, 6, 7, 8}) out << w.command(n);
    for (int i = 0; i < 17; ++i) out << w.check(i);
    for (int i = 0; i < 4; ++i) out << w.option(i);
    out << w.text1() << w.status();
    return out;
  }

 private slots:
  void initTestCase() {
    torv::install_japanese_translations();
    torv::test::write_file(dir_.path("info.txt"), "情報\r\n");
    torv::test::write_file(dir_.path("small.txt"), shout_lines(20));
    small_ = QString::fromStdString(dir_.path("small.txt"));
    torv::test::write_file(dir_.path("pages.txt"), shout_lines(1500));
    pages_ = QString::fromStdString(dir_.path("pages.txt"));
    torv::gen::Options g;
    g.target_bytes = 6u << 20;
    torv::test::write_file(dir_.path("big.txt"), torv::gen::generate_text(g));
    big_ = QString::fromStdString(dir_.path("big.txt"));
    // Seven lines of which two have no three spaces, and then some.
    torv::test::write_file(dir_.path("broken.txt"), "x a:1 y 00020141\r\nab c\r\nx a:1 y 00020141\r\nq\r\n");
    broken_ = QString::fromStdString(dir_.path("broken.txt"));
  }

  void layout_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("Command4") << "Command4" << u(u"ファイルを開く") << QRect(360, 720, 1575, 375) << true;
    QTest::newRow("Command1") << "Command1" << u(u"フィルター実行") << QRect(120, 5040, 1575, 375) << false;
    QTest::newRow("Command8") << "Command8" << "ALL" << QRect(1920, 5040, 735, 375) << true;
    QTest::newRow("Command2") << "Command2" << u(u"保存") << QRect(360, 8400, 1575, 375) << false;
    QTest::newRow("Command7") << "Command7" << "Torv Packet Filter " TORV_VERSION << QRect(120, 9240, 3495, 375) << true;
    QTest::newRow("Command5") << "Command5" << u(u"前ページ") << QRect(3720, 1080, 8775, 375) << false;
    QTest::newRow("Command6") << "Command6" << u(u"次ページ") << QRect(3720, 8640, 8775, 375) << false;
    QTest::newRow("Command3") << "Command3" << u(u"終了") << QRect(10920, 9240, 1575, 375) << true;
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
    // The client area is the laid-out size, and stays it.
    QCOMPARE(w->size(), QSize(w->twips(12675), w->twips(9780)));
    QCOMPARE(w->minimumSize(), w->maximumSize());
    QVERIFY(w->text1()->isReadOnly());
    QCOMPARE(w->text1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QCOMPARE(w->text1()->toPlainText(), u(u"情報\n"));
    QVERIFY(w->option(0)->isChecked());
    QCOMPARE(w->check_value(2), 2);
    QVERIFY(!w->check(2)->isVisible());
    QVERIFY(w->check(7)->isVisible() && !w->check(7)->isEnabled());
    QCOMPARE(w->check(1)->text(), u(u"パートナー   セリフ"));
  }

  // Every fixed caption, by the font's metrics, inside the area the control
  // draws it in; the tall boxes wrap.
  void caption_fit_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    const std::pair<int, QStringList> boxes[] = {
        {0, {u(u"オープン")}},
        {1, {u(u"パートナー"), u(u"セリフ")}},
        {3, {u(u"パーティ")}},
        {4, {u(u"リング")}},
        {5, {u(u"ウィスパー")}},
        {6, {u(u"チャットルーム")}},
        {7, {u(u"ミニゲーム")}},
        {8, {u(u"ジョブ（職業）")}},
        {9, {u(u"プロテクト")}},
        {11, {u(u"プライバシー")}},
        {12, {u(u"文中に含れる"), u(u"自キャラ名")}},
        {13, {u(u"大声")}},
        {14, {u(u"パートナー"), u(u"設置セリフ")}},
    };
    for (const auto& [i, lines] : boxes) {
      const QString name = QStringLiteral("Check1_%1").arg(i);
      QTest::newRow(name.toUtf8().constData()) << name << lines;
    }
    const std::pair<const char*, const char16_t*> others[] = {
        {"Option1_0", u"チャット"}, {"Option1_1", u"イベント"}, {"Option1_2", u"プライバシー"},
        {"Option1_3", u"文中キャラ名"}, {"Command4", u"ファイルを開く"}, {"Command1", u"フィルター実行"},
        {"Command8", u"ALL"}, {"Command2", u"保存"}, {"Command7", u"Torv Packet Filter " TORV_VERSION},
        {"Command3", u"終了"}, {"Frame1", u"フィルター(オフで削除)"}, {"Frame2", u"表示切替"},
    };
    for (const auto& [name, caption] : others) QTest::newRow(name) << QString(name) << QStringList{u(caption)};
  }

  void caption_fit() {
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    auto w = window();
    QWidget* c = w->findChild<QWidget*>(name);
    QVERIFY(c);
    const QFontMetrics fm = c->fontMetrics();
    QRect area;
    if (auto* box = qobject_cast<torv::TriStateBox*>(c)) {
      QCOMPARE(box->lines(), lines);
      area = box->caption_rect();
    } else if (auto* o = qobject_cast<QRadioButton*>(c)) {
      QCOMPARE(QStringList{o->text()}, lines);
      QStyleOptionButton opt;
      opt.initFrom(o);
      area = o->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, o);
    } else if (auto* b = qobject_cast<QPushButton*>(c)) {
      QCOMPARE(QStringList{b->text()}, lines);
      QStyleOptionButton opt;
      opt.initFrom(b);
      area = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    } else if (auto* g = qobject_cast<QGroupBox*>(c)) {
      QCOMPARE(QStringList{g->title()}, lines);
      QStyleOptionGroupBox opt;
      opt.initFrom(g);
      opt.text = g->title();
      opt.subControls = QStyle::SC_GroupBoxLabel;
      const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
      area = QRect(label.left(), label.top(), g->width() - label.left(), label.height());
    } else {
      QFAIL("not a control with a caption");
    }
    QVERIFY(area.isValid());
    for (const QString& l : lines) {
      QVERIFY2(fm.horizontalAdvance(l) <= area.width(),
               qPrintable(QStringLiteral("%1: %2 px in %3").arg(l).arg(fm.horizontalAdvance(l)).arg(area.width())));
    }
    const int height = fm.height() + fm.lineSpacing() * (static_cast<int>(lines.size()) - 1);
    QVERIFY2(height <= area.height(), qPrintable(QStringLiteral("%1 px high in %2").arg(height).arg(area.height())));
  }

  // Without the pinned font a larger one may come in: the window shrinks it
  // until the widest captions fit again.
  void captions_shrink_to_fit() {
    auto w = window();
    QFont big = w->font();
    big.setPointSizeF(14);
    w->setFont(big);
    QVERIFY(w->check(6)->fontMetrics().horizontalAdvance(w->check(6)->text()) > w->check(6)->caption_rect().width());
    w->fit_captions();
    QVERIFY(w->font().pointSizeF() < 14);
    for (int i : {1, 6, 8, 12, 14}) {
      torv::TriStateBox* b = w->check(i);
      for (const QString& l : b->lines()) QVERIFY(b->fontMetrics().horizontalAdvance(l) <= b->caption_rect().width());
    }
  }

  // The labels keep the pane's font and may run over their box by 2 px at most.
  void labels_fit() {
    auto w = window();
    for (const char* name : {"Label1", "Label2", "Label3"}) {
      auto* l = w->findChild<QLabel*>(name);
      QVERIFY(l);
      const QRect need = l->fontMetrics().boundingRect(l->rect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, l->text());
      QVERIFY2(need.bottom() <= l->height() + 2, name);
    }
  }

  void grey_is_a_grey_tick() {
    auto w = window();
    torv::TriStateBox* grey = w->check(7);
    QCOMPARE(w->check_value(7), 2);
    torv::TriStateBox ticked(grey->text(), false, nullptr);
    ticked.setFont(grey->font());
    ticked.resize(grey->size());
    ticked.setCheckState(Qt::Checked);
    ticked.setEnabled(false);
    auto image = [](QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    QCOMPARE(image(grey), image(&ticked));
    ticked.setCheckState(Qt::Unchecked);
    QVERIFY(image(grey) != image(&ticked));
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

  void start_up_with_a_path() {
    auto w = window("\"" + small_ + "\"");
    QCOMPARE(QString::fromStdU16String(w->logic().current_file()), small_);
    QVERIFY(w->command(2)->isEnabled());
  }

  // The keys reach the find bar and the export; the selection lands on the
  // match in the pane, whose document holds one separator for each CR LF.
  void find_bar_keys_and_export() {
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

  void message_box_has_no_icon_and_ok_only() {
    auto box = QtWindow::make_message_box(nullptr, "x");
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box->windowTitle(), QString("Torv Packet Filter"));
    // A one-letter message must not shrink the box below its title.
    box->adjustSize();
    QVERIFY(box->width() > QFontMetrics(box->font()).horizontalAdvance(box->windowTitle()) + 100);
  }

  // A click during a pass is dropped, not replayed once it ends; everything
  // but exit is disabled meanwhile. Each row clicks one control at the
  // pass's first progress report.
  void input_during_pass_is_dropped_data() {
    QTest::addColumn<QString>("name");
    for (const char* n : {"Command6", "Command5", "Command1", "Command4", "Command2", "Command7", "Command8",
                          "Option1_1", "Check1_0", "Status"}) {
      QTest::newRow(n) << QString(n);
    }
  }

  void input_during_pass_is_dropped() {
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
  void exit_during_pass_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<bool>("close_box");
    QTest::newRow("exit during a render") << false << false;
    QTest::newRow("close box during a render") << false << true;
    QTest::newRow("exit during a save") << true << false;
    QTest::newRow("close box during a save") << true << true;
  }

  void exit_during_pass() {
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

  void save_shows_progress() {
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

  // After a failed open the failed path is the current file: the pane says
  // why in Japanese, and nothing saves or pages through the file before it.
  void failed_open_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a folder") << QString::fromStdString(dir_.root().string()) << u(u"ファイルではなくフォルダーです");
    QTest::newRow("a missing file") << QString::fromStdString(dir_.path("gone.txt"))
                                    << u(u"ファイルまたはフォルダーがありません");
  }

  void failed_open() {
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

  // The whole status line, spelled out: one problem of each of two lines.
  void status_line_and_its_box() {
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

  void status_box_counts_what_it_does_not_list() {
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
  void message_box_keys_data() {
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
    QTest::newRow("space") << int(Qt::Key_Space);
  }

  void message_box_keys() {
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

  void open_dialog_is_japanese() {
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

  // The five states a player sees, for looking at.
  void screenshots() {
    {
      auto w = window();
      w->grab().save(picture("start-up"));
    }
    const QString sample = qEnvironmentVariable("TORV_SOURCE_DIR") + "/data/sample.txt";
    auto w = opened(QFile::exists(sample) ? sample : broken_);
    w->grab().save(picture("rendered"));
    auto box = QtWindow::make_message_box(w.get(), QString::fromStdString(dir_.path("sample-filtered.txt")) +
                                                       u(u"を保存しました"));
    box->show();
    box->grab().save(picture("save-message"));
    box->close();
    w->dialog_override = [this](const QString&) { return QString::fromStdString(dir_.root().string()); };
    QTest::mouseClick(w->command(4), Qt::LeftButton);
    w->grab().save(picture("failed-open"));
    w->dialog_override = [this](const QString&) { return broken_; };
    QTest::mouseClick(w->command(4), Qt::LeftButton);
    QDialog* problems = w->open_problems_box();
    problems->grab().save(picture("status-box"));
    w->grab().save(picture("status-line"));
  }
};

QTEST_MAIN(QtWindowTest)
#include "qt_window_test.moc"
