/*
 * Draws captions and status text by hand where the stock Qt widgets would not wrap or elide them
 * as the form needs. For a check box, caption_rect gives the width, lines breaks the caption to it
 * and paintEvent centres the result, so what lines reports is what gets painted. The status line
 * keeps its full text and details apart from what is visible, shortens the text at each paint, and
 * hands a click on to a callback.
 */
#include "ui/qt_controls.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>

#include "ui/form_layout.h"

namespace torv {

QFont control_font() {
  QFont f;
  if (QFontDatabase::hasFamily(QStringLiteral("IPAPGothic"))) {
    f.setFamilies({QStringLiteral("IPAPGothic")});
    f.setPointSizeF(9);
  }
  return f;
}

QFont pane_font() {
  const auto& p = form::kPaneFont;
  QFont f;
  f.setFamilies({QString::fromUtf16(p.family.data(), static_cast<qsizetype>(p.family.size())),
                 QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  f.setPointSizeF(p.points);
  return f;
}

QStringList caption_lines(const QString& caption, const QFontMetrics& fm, int width, bool wraps) {
  if (!wraps || fm.horizontalAdvance(caption) <= width) return {caption};
  const qsizetype space = caption.indexOf(QLatin1Char(' '));
  if (space > 0) {
    // A space at the very start, or nothing but spaces after the first word, gives no useful break
    // and falls through to breaking by character. Otherwise there are exactly two lines, and the
    // second is not broken again even if it is too wide.
    qsizetype rest = space;
    while (rest < caption.size() && caption[rest] == QLatin1Char(' ')) ++rest;
    if (rest < caption.size()) return {caption.left(space), caption.mid(rest)};
  }
  QStringList lines;
  QString line;
  for (QChar c : caption) {
    // The test for an empty line lets a character wider than the whole width still take a line,
    // instead of putting an empty one before it.
    if (!line.isEmpty() && fm.horizontalAdvance(line + c) > width) {
      lines << line;
      line.clear();
    }
    line += c;
  }
  if (!line.isEmpty()) lines << line;
  return lines;
}

void set_state(QCheckBox* box, int v) {
  box->setCheckState(v == 0 ? Qt::Unchecked : (v == 1 ? Qt::Checked : Qt::PartiallyChecked));
}

TriStateBox::TriStateBox(const QString& caption, bool wraps, QWidget* parent)
    : QCheckBox(caption, parent), wraps_(wraps) {
  // Without this, Qt would not count grey as one of the states of the box; nextCheckState keeps
  // clicks from reaching it.
  setTristate(true);
}

QRect TriStateBox::caption_rect() const {
  QStyleOptionButton opt;
  initStyleOption(&opt);
  return style()->subElementRect(QStyle::SE_CheckBoxContents, &opt, this);
}

QStringList TriStateBox::lines() const { return caption_lines(text(), fontMetrics(), caption_rect().width(), wraps_); }

void TriStateBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  if (opt.state & QStyle::State_NoChange) {
    // Grey: the tick of an "on" box in the colours of a disabled one.
    opt.state &= ~(QStyle::State_NoChange | QStyle::State_Enabled);
    opt.state |= QStyle::State_On;
    opt.palette.setCurrentColorGroup(QPalette::Disabled);
  }
  // A copy, because its rect shrinks to the indicator while the focus rectangle below is still
  // worked out from the full one.
  QStyleOptionButton indicator = opt;
  indicator.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &opt, this);
  style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &indicator, &p, this);
  const QRect area = caption_rect();
  const QStringList ls = lines();
  const int line_height = fontMetrics().lineSpacing();
  const int block = line_height * static_cast<int>(ls.size());
  // Centres the block of lines: two lines of 15 in an area 40 high start (40 - 30) / 2 = 5 below
  // its top.
  int y = area.top() + (area.height() - block) / 2;
  const bool enabled = isEnabled();
  for (const QString& l : ls) {
    style()->drawItemText(&p, QRect(area.left(), y, area.width(), line_height), Qt::AlignLeft | Qt::AlignVCenter,
                          palette(), enabled, l, QPalette::WindowText);
    y += line_height;
  }
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = style()->subElementRect(QStyle::SE_CheckBoxFocusRect, &opt, this);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) {
  setCursor(Qt::PointingHandCursor);
  setTextFormat(Qt::PlainText);
}

void StatusLine::set(const QString& line, const QString& details) {
  line_ = line;
  details_ = details;
  // A tooltip the size of a thousand problems would cover the screen.
  QStringList tip = details.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
  if (tip.size() > 20) {
    // Counted before the list is cut: 25 lines leave 20 and a last entry that says 5 more.
    const auto more = tip.size() - 20;
    tip = tip.mid(0, 20);
    tip << QString::fromUtf16(u"…ほか %1 行（クリックで一覧）").arg(more);
  }
  setToolTip(tip.join(QLatin1Char('\n')));
  // The label's own text is never set here, so the repaint has to be asked for.
  update();
}

void StatusLine::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Elided from the full line at each paint, so a wider window shows more of it again.
  const QString shown = fontMetrics().elidedText(line_, Qt::ElideRight, contentsRect().width());
  style()->drawItemText(&p, contentsRect(), Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), shown,
                        QPalette::WindowText);
}

void StatusLine::mouseReleaseEvent(QMouseEvent* event) {
  // With no details there is no list to open, and the callback may be unset.
  if (event->button() == Qt::LeftButton && !details_.isEmpty() && clicked) clicked();
}

}  // namespace torv
