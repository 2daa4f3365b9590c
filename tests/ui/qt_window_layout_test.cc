// What the window shows: its controls where the layout puts them, their
// captions inside them, the grey tick.
#include "qt_window_test.h"

#include <QGroupBox>
#include <QLabel>
#include <QStyleOptionGroupBox>

#include "torv_version.h"

using qt_window_test::u;
using torv::QtWindow;

// Positions and sizes are in twips, as the layout states them. The enabled column is the state at
// start-up: run filter, save and both page buttons stay off until a file has been rendered.
void QtWindowTest::layout_data() {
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

void QtWindowTest::layout() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(QRect, twips);
  QFETCH(bool, enabled);
  auto w = window();
  auto* b = w->findChild<QPushButton*>(name);
  QVERIFY(b);
  QCOMPARE(b->text(), caption);
  QCOMPARE(b->isEnabled(), enabled);
  // Left, top, width and height are each converted on their own, so rounding has to happen the
  // same way in the window. Converting a right or bottom edge instead could differ by a pixel.
  QCOMPARE(b->geometry(), QRect(w->twips(twips.x()), w->twips(twips.y()), w->twips(twips.width()), w->twips(twips.height())));
}

void QtWindowTest::window_and_pane() {
  auto w = window();
  QCOMPARE(w->windowTitle(), QString("Torv Packet Filter"));
  // The client area is the laid-out size, and stays it.
  QCOMPARE(w->size(), QSize(w->twips(12675), w->twips(9780)));
  // Equal minimum and maximum sizes are what keep the user from resizing the window.
  QCOMPARE(w->minimumSize(), w->maximumSize());
  QVERIFY(w->text1()->isReadOnly());
  QCOMPARE(w->text1()->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  // The pane's plain text has "\n" where the window logic writes "\r\n".
  QCOMPARE(w->text1()->toPlainText(), u(u"情報\n"));
  QVERIFY(w->option(0)->isChecked());
  // Box 2 is grey and hidden, while box 7 is grey, visible and disabled. Hidden boxes need no
  // caption check, so the table below has no row for box 2.
  QCOMPARE(w->check_value(2), 2);
  QVERIFY(!w->check(2)->isVisible());
  QVERIFY(w->check(7)->isVisible() && !w->check(7)->isEnabled());
  // The caption holds a run of blanks where the box breaks it; lines() returns the two parts
  // without them.
  QCOMPARE(w->check(1)->text(), u(u"パートナー   セリフ"));
}

// Every fixed caption, by the font's metrics, inside the area the control
// draws it in; the tall boxes wrap.
void QtWindowTest::caption_fit_data() {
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
    // The controls are found by object name, so these names must match the ones the window gives
    // its boxes.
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

// Finds the area in which each kind of control draws its caption, then compares the font's
// measurements with it. The text is compared first, so a changed caption can't pass by being
// shorter than the expected one.
void QtWindowTest::caption_fit() {
  QFETCH(QString, name);
  QFETCH(QStringList, lines);
  auto w = window();
  QWidget* c = w->findChild<QWidget*>(name);
  QVERIFY(c);
  const QFontMetrics fm = c->fontMetrics();
  QRect area;
  // This box reports its own caption area; for the other controls the style is asked.
  if (auto* box = qobject_cast<torv::TriStateBox*>(c)) {
    QCOMPARE(box->lines(), lines);
    area = box->caption_rect();
  } else if (auto* o = qobject_cast<QRadioButton*>(c)) {
    QCOMPARE(QStringList{o->text()}, lines);
    QStyleOptionButton opt;
    opt.initFrom(o);
    // The contents rectangle leaves out the round indicator, so only the room for the text counts.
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
    // The style works out the label's place from the title and the requested subcontrol, so both
    // must be filled in before the call.
    opt.text = g->title();
    opt.subControls = QStyle::SC_GroupBoxLabel;
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    // The style's label rectangle is sized to the text, and comparing with its width would measure
    // the caption against itself. The area therefore runs on to the right edge of the group box.
    area = QRect(label.left(), label.top(), g->width() - label.left(), label.height());
  } else {
    QFAIL("not a control with a caption");
  }
  QVERIFY(area.isValid());
  for (const QString& l : lines) {
    QVERIFY2(fm.horizontalAdvance(l) <= area.width(),
             qPrintable(QStringLiteral("%1: %2 px in %3").arg(l).arg(fm.horizontalAdvance(l)).arg(area.width())));
  }
  // The first line takes the full font height and each further one a line spacing: with a height
  // of 16 and a spacing of 17, two lines need 33 px.
  const int height = fm.height() + fm.lineSpacing() * (static_cast<int>(lines.size()) - 1);
  QVERIFY2(height <= area.height(), qPrintable(QStringLiteral("%1 px high in %2").arg(height).arg(area.height())));
}

// Without the pinned font a larger one may come in: the window shrinks it
// until the widest captions fit again.
void QtWindowTest::captions_shrink_to_fit() {
  auto w = window();
  QFont big = w->font();
  big.setPointSizeF(14);
  w->setFont(big);
  // Proves that 14 points really are too wide for box 6. Otherwise the checks after fit_captions()
  // could pass without anything having been shrunk.
  QVERIFY(w->check(6)->fontMetrics().horizontalAdvance(w->check(6)->text()) > w->check(6)->caption_rect().width());
  w->fit_captions();
  QVERIFY(w->font().pointSizeF() < 14);
  // Boxes with long captions, among them the two-line ones, whose lines are measured one by one.
  for (int i : {1, 6, 8, 12, 14}) {
    torv::TriStateBox* b = w->check(i);
    for (const QString& l : b->lines()) QVERIFY(b->fontMetrics().horizontalAdvance(l) <= b->caption_rect().width());
  }
}

// The labels keep the pane's font and may run over their box by 2 px at most.
void QtWindowTest::labels_fit() {
  auto w = window();
  for (const char* name : {"Label1", "Label2", "Label3"}) {
    auto* l = w->findChild<QLabel*>(name);
    QVERIFY(l);
    // The width is fixed to the label's and the text wraps, so a caption that is too long shows up
    // as extra height.
    const QRect need = l->fontMetrics().boundingRect(l->rect(), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, l->text());
    QVERIFY2(need.bottom() <= l->height() + 2, name);
  }
}

void QtWindowTest::grey_is_a_grey_tick() {
  auto w = window();
  torv::TriStateBox* grey = w->check(7);
  QCOMPARE(w->check_value(7), 2);
  // The reference box needs the same caption, font and size as the grey one, because the two are
  // compared pixel by pixel.
  torv::TriStateBox ticked(grey->text(), false, nullptr);
  ticked.setFont(grey->font());
  ticked.resize(grey->size());
  ticked.setCheckState(Qt::Checked);
  ticked.setEnabled(false);
  // Both pictures are brought to one format without alpha, so that only the visible colours
  // decide.
  auto image = [](QWidget* w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  QCOMPARE(image(grey), image(&ticked));
  // The counter-check: without the tick the picture must differ, or the match above would prove
  // nothing about the tick.
  ticked.setCheckState(Qt::Unchecked);
  QVERIFY(image(grey) != image(&ticked));
}
