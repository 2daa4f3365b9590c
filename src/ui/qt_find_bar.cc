/*
 * Builds the find bar and turns its buttons and keys into two callbacks, on_find with a direction
 * and on_close; the search itself is left to whoever sets them. The owner reads the pattern and
 * the case option, and writes the outcome back through set_status. The bar starts hidden until
 * open is called. document_position then maps a match in the original text to the place to select
 * in the pane.
 */
#include "ui/qt_find_bar.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace torv {

QtFindBar::QtFindBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("FindBar"));
  setAutoFillBackground(true);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 2, 4, 2);
  row->setSpacing(4);
  row->addWidget(new QLabel(QString::fromUtf16(u"検索:"), this));
  field_ = new QLineEdit(this);
  field_->setObjectName(QStringLiteral("FindField"));
  // Routes the field's key presses through eventFilter first, so that Enter and Escape act on the
  // bar.
  field_->installEventFilter(this);
  row->addWidget(field_, 1);
  auto button = [this, row](const char16_t* text, const char16_t* tip, const char* name) {
    auto* b = new QToolButton(this);
    b->setText(QString::fromUtf16(text));
    b->setToolTip(QString::fromUtf16(tip));
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
  };
  auto* previous = button(u"▲", u"前を検索 (Shift+Enter, Shift+F3)", "FindPrevious");
  auto* next = button(u"▼", u"次を検索 (Enter, F3)", "FindNext");
  case_ = new QCheckBox(QString::fromUtf16(u"英字の大小を区別しない"), this);
  case_->setObjectName(QStringLiteral("FindIgnoreCase"));
  row->addWidget(case_);
  status_ = new QLabel(this);
  status_->setObjectName(QStringLiteral("FindStatus"));
  // Room for two six-digit numbers is held from the start, so that ordinary counts do not shift
  // the row.
  status_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000 / 000000")));
  row->addWidget(status_);
  auto* close = button(u"×", u"閉じる (Esc)", "FindClose");
  // The callback is tested at each click, not here, so it can be set after the bar is built.
  connect(previous, &QToolButton::clicked, this, [this] { if (on_find) on_find(false); });
  connect(next, &QToolButton::clicked, this, [this] { if (on_find) on_find(true); });
  connect(close, &QToolButton::clicked, this, [this] { if (on_close) on_close(); });
  hide();
}

QString QtFindBar::pattern() const { return field_->text(); }
bool QtFindBar::ignores_case() const { return case_->isChecked(); }
void QtFindBar::set_status(const QString& text) { status_->setText(text); }

void QtFindBar::open() {
  show();
  raise();
  field_->setFocus(Qt::ShortcutFocusReason);
  field_->selectAll();
}

bool QtFindBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
      if (on_find) on_find(!(key->modifiers() & Qt::ShiftModifier));
      // True ends the key's handling here, so neither the field nor a parent acts on it too.
      return true;
    }
    if (key->key() == Qt::Key_Escape) {
      if (on_close) on_close();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

int document_position(const std::u16string& text, std::size_t at) {
  at = std::min(at, text.size());
  std::size_t pairs = 0;
  // A pair counts once both its units lie before the offset. In "a\r\nbc" the b is at 3 with one
  // pair before it, so it lands at 2. An offset past the end is first cut to the length.
  for (std::size_t i = 0; i + 1 < at; ++i) {
    if (text[i] == u'\r' && text[i + 1] == u'\n') ++pairs;
  }
  return static_cast<int>(at - pairs);
}

}  // namespace torv
