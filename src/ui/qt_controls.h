// Qt controls the form needs beyond the stock ones: a three-state box that
// draws its grey state as a grey tick and wraps its caption on a tall box,
// and the status line that elides and opens the whole list when clicked.
#pragma once

#include <QCheckBox>
#include <QLabel>
#include <QStringList>
#include <functional>

namespace torv {

// The font of the controls for which the layout names none: IPAPGothic at
// 9 points where it is installed (every caption fits), else the default.
QFont control_font();
// The text pane's font, the layout's own.
QFont pane_font();

// The lines a caption takes in a width: one when it fits or cannot wrap;
// otherwise broken at its run of spaces when it has one, else where the
// next character would not fit.
QStringList caption_lines(const QString& caption, const QFontMetrics& fm, int width, bool wraps);

// Sets a three-state box to a value of the form: 0 off, 1 on, 2 grey.
void set_state(QCheckBox* box, int v);

class TriStateBox final : public QCheckBox {
  Q_OBJECT

 public:
  TriStateBox(const QString& caption, bool wraps, QWidget* parent);
  // The caption as drawn, one entry per line.
  QStringList lines() const;
  // Where the caption is drawn.
  QRect caption_rect() const;

 protected:
  // A user's click toggles between off and on; only the program sets grey.
  void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }

 private:
  bool wraps_;
};

class StatusLine final : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent);
  void set(const QString& line, const QString& details);
  const QString& full_line() const { return line_; }
  const QString& details() const { return details_; }
  std::function<void()> clicked;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString line_;
  QString details_;
};

}  // namespace torv
