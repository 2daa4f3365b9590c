#include "ui/qt_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QSpacerItem>
#include <QTextCursor>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringDecoder>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTranslator>
#include <QLibraryInfo>
#include <QCloseEvent>
#include <QUrl>
#include <QVBoxLayout>
#include <map>

#include "ui/form_layout.h"
#include "ui/qt_find_bar.h"
#include "ui/qt_controls.h"
#include "ui/qt_open_dialog.h"
#include "ui/path_bytes.h"

namespace torv {
namespace {

QString q(std::u16string_view s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }

void set_state(QCheckBox* box, int v) {
  box->setCheckState(v == 0 ? Qt::Unchecked : (v == 1 ? Qt::Checked : Qt::PartiallyChecked));
}

QRect contents(const QPushButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  return b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
}

QRect contents(const QRadioButton* b) {
  QStyleOptionButton opt;
  opt.initFrom(b);
  opt.text = b->text();
  return b->style()->subElementRect(QStyle::SE_RadioButtonContents, &opt, b);
}

bool fits(const QWidget* w, const QStringList& lines, const QRect& area) {
  const QFontMetrics fm = w->fontMetrics();
  for (const QString& l : lines) {
    if (fm.horizontalAdvance(l) > area.width()) return false;
  }
  return fm.height() + fm.lineSpacing() * (static_cast<int>(lines.size()) - 1) <= area.height();
}

}  // namespace

void install_japanese_translations() {
  static QTranslator qt_ja;
  if (qt_ja.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qt_ja);
  }
}

QtWindow::QtWindow(const QString& program_folder, const QString& command_line) {
  if (QScreen* s = QGuiApplication::primaryScreen()) dpi_ = s->logicalDotsPerInch();
  logic_ = std::make_unique<frm_packet_filter>(*this, program_folder.toStdU16String(), command_line.toStdU16String());
  // The window's own dialogs and boxes take its font too.
  setAttribute(Qt::WA_WindowPropagation);
  setFont(control_font());
  build();
  fit_captions();
}

QtWindow::~QtWindow() = default;

int QtWindow::twips(int t) const { return static_cast<int>(t * dpi_ / 1440.0 + 0.5); }

void QtWindow::place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

void QtWindow::build() {
  setWindowTitle(q(form::kWindow.caption));
  setAcceptDrops(true);
  move(twips(form::kWindow.left), twips(form::kWindow.top));
  setFixedSize(twips(form::kWindow.width), twips(form::kWindow.height));
  content_ = new QWidget(this);
  content_->setGeometry(0, 0, width(), height());

  std::map<std::string_view, QWidget*> frames;
  auto* group = new QButtonGroup(this);
  for (const form::Control& c : form::controls()) {
    QWidget* parent = !c.parent.empty() ? frames.at(c.parent) : c.name == "Command3" ? static_cast<QWidget*>(this) : content_;
    const QString caption = q(c.caption);
    QWidget* w = nullptr;
    switch (c.kind) {
      case form::Kind::rectangle: {
        auto* shape = new QFrame(parent);
        shape->setFrameShape(QFrame::Box);
        w = shape;
        break;
      }
      case form::Kind::label: {
        auto* lab = new QLabel(caption, parent);
        lab->setWordWrap(c.wraps);
        lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        w = lab;
        break;
      }
      case form::Kind::button: {
        auto* b = new QPushButton(caption, parent);
        commands_[static_cast<std::size_t>(c.name.back() - '0')] = b;
        w = b;
        break;
      }
      case form::Kind::frame: {
        auto* f = new QGroupBox(caption, parent);
        frames[c.name] = f;
        w = f;
        break;
      }
      case form::Kind::check_box: {
        auto* box = new TriStateBox(caption, c.wraps, parent);
        set_state(box, c.value);
        checks_[static_cast<std::size_t>(c.index)] = box;
        enabled_[static_cast<std::size_t>(c.index)] = c.enabled;
        visible_[static_cast<std::size_t>(c.index)] = c.visible;
        w = box;
        break;
      }
      case form::Kind::option_button: {
        auto* o = new QRadioButton(caption, parent);
        group->addButton(o, c.index);
        o->setChecked(c.value == 1);
        options_[static_cast<std::size_t>(c.index)] = o;
        w = o;
        break;
      }
      case form::Kind::text_box: {
        text1_ = new QPlainTextEdit(parent);
        text1_->setReadOnly(true);
        text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        text1_->setPlainText(caption);
        w = text1_;
        break;
      }
      case form::Kind::status_line:
        status_ = new StatusLine(parent);
        status_->clicked = [this] { open_problems_box(); };
        w = status_;
        break;
      case form::Kind::progress_bar:
        progress_ = new QProgressBar(parent);
        progress_->setRange(0, 1000);
        progress_->setTextVisible(false);
        w = progress_;
        break;
    }
    w->setObjectName(c.index < 0 ? QString::fromLatin1(c.name.data(), static_cast<qsizetype>(c.name.size()))
                                 : QStringLiteral("%1_%2").arg(QLatin1String(c.name.data(), static_cast<qsizetype>(c.name.size()))).arg(c.index));
    if (c.font == form::Font::pane) w->setFont(pane_font());
    w->setEnabled(c.enabled);
    w->setVisible(c.visible);
    place(w, c.left, c.top, c.width, c.height);
  }

  using namespace command;
  connect(commands_[kOpen], &QPushButton::clicked, this, [this] { logic_->command4_click(); });
  connect(commands_[kRunFilter], &QPushButton::clicked, this, [this] { logic_->command1_click(); });
  connect(commands_[kSave], &QPushButton::clicked, this, [this] { logic_->command2_click(); });
  connect(commands_[kExit], &QPushButton::clicked, this, [this] { logic_->command3_click(); });
  connect(commands_[kPrevious], &QPushButton::clicked, this, [this] { logic_->command5_click(); });
  connect(commands_[kNext], &QPushButton::clicked, this, [this] { logic_->command6_click(); });
  connect(commands_[kVer], &QPushButton::clicked, this, [this] { logic_->command7_click(); });
  connect(commands_[kAll], &QPushButton::clicked, this, [this] { logic_->command8_click(); });
  for (auto* o : options_) connect(o, &QRadioButton::clicked, this, [this] { logic_->option1_click(); });
  build_find_and_export();
}

void QtWindow::build_find_and_export() {
  find_bar_ = new QtFindBar(text1_->parentWidget());
  find_bar_->resize(text1_->width(), find_bar_->sizeHint().height());
  auto find = [this](bool forward) {
    const std::u16string pattern = find_bar_->pattern().toStdU16String();
    if (forward) logic_->find_next(pattern, find_bar_->ignores_case());
    else logic_->find_previous(pattern, find_bar_->ignores_case());
  };
  find_bar_->on_find = find;
  find_bar_->on_close = [this] { logic_->find_close(); };
  auto shortcut = [this](QKeySequence keys, std::function<void()> act) {
    auto* s = new QShortcut(keys, this);
    s->setContext(Qt::WindowShortcut);
    connect(s, &QShortcut::activated, this, std::move(act));
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { logic_->find_open(); });
  shortcut(QKeySequence(Qt::Key_F3), [find] { find(true); });
  shortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3), [find] { find(false); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_E), [this] { logic_->export_view(); });
  text1_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(text1_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    std::unique_ptr<QMenu> menu(text1_->createStandardContextMenu(at));
    menu->addSeparator();
    menu->addAction(QString::fromUtf16(u"検索…\tCtrl+F"), this, [this] { logic_->find_open(); });
    menu->addAction(QString::fromUtf16(u"表示中のビューを保存\tCtrl+E"), this, [this] { logic_->export_view(); });
    menu->exec(text1_->viewport()->mapToGlobal(at));
  });
}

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

void QtWindow::closeEvent(QCloseEvent* event) {
  if (ended_) {
    event->accept();
    return;
  }
  // The close box is exit: at once, or, during a pass, once it has stopped.
  event->ignore();
  logic_->command3_click();
}

void QtWindow::fit_captions() {
  // Without the pinned font, shrink until every fixed caption fits.
  auto all_fit = [this] {
    for (auto* b : checks_) {
      if (!fits(b, b->lines(), b->caption_rect())) return false;
    }
    for (auto* o : options_) {
      if (!fits(o, {o->text()}, contents(o))) return false;
    }
    for (int n : {command::kRunFilter, command::kSave, command::kExit, command::kOpen, command::kVer, command::kAll}) {
      if (!fits(commands_[static_cast<std::size_t>(n)], {commands_[static_cast<std::size_t>(n)]->text()},
                contents(commands_[static_cast<std::size_t>(n)]))) {
        return false;
      }
    }
    return true;
  };
  QFont f = font();
  while (!all_fit() && f.pointSizeF() > 6) {
    f.setPointSizeF(f.pointSizeF() - 0.5);
    setFont(f);
  }
}

std::u16string QtWindow::decode_cp932(std::string_view bytes) {
  QStringDecoder decoder("Shift_JIS");
  if (!decoder.isValid()) return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size())).toStdU16String();
  QString s = decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return s.toStdU16String();
}

void QtWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void QtWindow::dropEvent(QDropEvent* event) {
  // The list's own bytes: QUrl::toLocalFile turns a name that is not UTF-8
  // into another name.
  const QByteArray list = event->mimeData()->data(QStringLiteral("text/uri-list"));
  const std::string name = uri_list_file(std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
  if (!name.empty()) logic_->open_dropped(path_from_bytes(name));
}

}  // namespace torv
