// What the window's logic asks of the Qt window through the toolkit
// interface: texts, the boxes' values, dialogs, progress and the pass's
// state.
#include "ui/qt_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QStringDecoder>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/form_layout.h"
#include "ui/qt_controls.h"
#include "ui/qt_find_bar.h"
#include "ui/qt_open_dialog.h"
#include "ui/qt_text.h"

namespace torv {

void QtWindow::show_find_bar(bool shown) {
  // The bar takes the top of the pane's place, so that no line hides under it.
  const int h = find_bar_->height();
  if (shown && !find_bar_->isVisible()) {
    const QRect pane = text1_->geometry();
    find_bar_->setGeometry(pane.x(), pane.y(), pane.width(), h);
    text1_->setGeometry(pane.adjusted(0, h, 0, 0));
  } else if (!shown && find_bar_->isVisible()) {
    text1_->setGeometry(text1_->geometry().adjusted(0, -h, 0, 0));
  }
  if (shown) {
    find_bar_->open();
  } else {
    find_bar_->hide();
    text1_->setFocus();
  }
}

void QtWindow::set_find_status(const std::u16string& text) { find_bar_->set_status(q(text)); }

void QtWindow::select_text(std::size_t at, std::size_t length) {
  QTextCursor c(text1_->document());
  c.setPosition(document_position(shown_, at));
  c.setPosition(document_position(shown_, at + length), QTextCursor::KeepAnchor);
  text1_->setTextCursor(c);
  text1_->ensureCursorVisible();
}

void QtWindow::set_text(const std::u16string& text) {
  shown_ = text;
  text1_->setPlainText(q(text));
}

void QtWindow::set_caption(int n, const std::u16string& caption) {
  commands_[static_cast<std::size_t>(n)]->setText(q(caption));
}

void QtWindow::set_enabled(int n, bool enabled) { commands_[static_cast<std::size_t>(n)]->setEnabled(enabled); }

int QtWindow::check_value(int i) const {
  switch (checks_[static_cast<std::size_t>(i)]->checkState()) {
    case Qt::Unchecked: return 0;
    case Qt::Checked: return 1;
    default: return 2;
  }
}

void QtWindow::set_check_value(int i, int v) { set_state(checks_[static_cast<std::size_t>(i)], v); }

bool QtWindow::check_enabled(int i) const { return enabled_[static_cast<std::size_t>(i)]; }
bool QtWindow::check_visible(int i) const { return visible_[static_cast<std::size_t>(i)]; }
bool QtWindow::option_selected(int i) const { return options_[static_cast<std::size_t>(i)]->isChecked(); }

void QtWindow::set_busy_pointer(bool busy) {
  if (busy && !busy_cursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!busy && busy_cursor_) QApplication::restoreOverrideCursor();
  busy_cursor_ = busy;
}

void QtWindow::process_events() { QApplication::processEvents(); }

std::unique_ptr<QMessageBox> QtWindow::make_message_box(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, q(form::kWindow.caption), text, QMessageBox::Ok, parent);
  // A short message would make the box narrower than its title bar needs, and the window manager then
  // cuts the program's name short; room for the title and the frame's buttons keeps it whole.
  if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
    const int title = QFontMetrics(QApplication::font("QMdiSubWindowTitleBar")).horizontalAdvance(box->windowTitle());
    grid->addItem(new QSpacerItem(title + 160, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  return box;
}

void QtWindow::message_box(const std::u16string& text) {
  if (message_box_override) return message_box_override(q(text));
  make_message_box(this, q(text))->exec();
}

std::u16string QtWindow::open_file_dialog(const std::u16string& initial_folder) {
  if (dialog_override) return dialog_override(q(initial_folder)).toStdU16String();
  auto dialog = make_open_dialog(this, q(initial_folder));
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return {};
  return dialog->selectedFiles().front().toStdU16String();
}

void QtWindow::set_status(const std::u16string& line, const std::u16string& details) {
  status_->set(q(line), q(details));
  if (problems_box_) problems_box_->findChild<QPlainTextEdit*>()->setPlainText(q(details));
}

QDialog* QtWindow::open_problems_box() {
  if (!problems_box_) {
    problems_box_ = new QDialog(this);
    problems_box_->setObjectName("Problems");
    problems_box_->setWindowTitle(q(form::kWindow.caption));
    auto* layout = new QVBoxLayout(problems_box_);
    auto* list = new QPlainTextEdit(problems_box_);
    list->setReadOnly(true);
    list->setLineWrapMode(QPlainTextEdit::NoWrap);
    list->setFont(pane_font());
    layout->addWidget(list);
    auto* close = new QPushButton(QString::fromUtf16(u"閉じる"), problems_box_);
    connect(close, &QPushButton::clicked, problems_box_, &QDialog::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    problems_box_->resize(twips(9000), twips(5000));
  }
  problems_box_->findChild<QPlainTextEdit*>()->setPlainText(status_->details());
  problems_box_->show();
  problems_box_->raise();
  return problems_box_;
}

void QtWindow::show_progress(std::uint64_t done, std::uint64_t total) {
  if (total == 0) {
    progress_->hide();
    return;
  }
  progress_->show();
  progress_->setValue(static_cast<int>(done >= total ? 1000 : done * 1000 / total));
  // Repaints, and lets exit and the close box through: every other control
  // is disabled for the pass, so its input is dropped.
  QApplication::processEvents();
  if (during_pass) during_pass();
}

void QtWindow::set_pass_running(bool running) {
  QPushButton* exit = commands_[command::kExit];
  if (running) {
    // Exit must not take the focus from the controls disabled for the pass,
    // where a held space would end the program; the focus goes back after.
    focus_before_pass_ = QApplication::focusWidget();
    exit->setFocusPolicy(Qt::NoFocus);
    content_->setEnabled(false);
    return;
  }
  content_->setEnabled(true);
  exit->setFocusPolicy(Qt::StrongFocus);
  if (focus_before_pass_ && focus_before_pass_->isEnabled()) focus_before_pass_->setFocus();
  focus_before_pass_ = nullptr;
}

void QtWindow::end_program() {
  ended_ = true;
  if (problems_box_) problems_box_->close();
  close();
  QApplication::quit();
}

std::u16string QtWindow::decode_cp932(std::string_view bytes) {
  QStringDecoder decoder("Shift_JIS");
  if (!decoder.isValid()) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String();
  QString s = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return s.toStdU16String();
}

}  // namespace torv
