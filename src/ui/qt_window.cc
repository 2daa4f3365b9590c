/*
 * Builds a fixed-size Qt window from the form's control table and turns clicks, shortcuts, menu
 * choices and drops into calls on the logic object. The constructor's order matters: the DPI is
 * read first because every position is scaled by it, the logic is made before the handlers that
 * call it are connected, and the font is fitted last because that measures finished widgets.
 * build() makes the controls in one walk over the table, files them in arrays by number, then
 * connects them and adds the find bar. A request to close the window takes the same path as the
 * exit button until ended_ is set.
 */
#include "ui/qt_window.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTranslator>
#include <QLibraryInfo>
#include <QCloseEvent>
#include <QUrl>
#include <map>

#include "ui/form_layout.h"
#include "ui/qt_find_bar.h"
#include "ui/qt_controls.h"
#include "ui/qt_text.h"
#include "ui/path_bytes.h"

namespace torv {
namespace {

// Where the style draws a button's caption.
QRect contents(const QAbstractButton* b, QStyle::SubElement part) {
  QStyleOptionButton opt;
  // initFrom brings the widget's rectangle, state and font metrics but not its caption, so the
  // text is set by hand.
  opt.initFrom(b);
  opt.text = b->text();
  return b->style()->subElementRect(part, &opt, b);
}
QRect contents(const QPushButton* b) { return contents(b, QStyle::SE_PushButtonContents); }
QRect contents(const QRadioButton* b) { return contents(b, QStyle::SE_RadioButtonContents); }

bool fits(const QWidget* w, const QStringList& lines, const QRect& area) {
  const QFontMetrics fm = w->fontMetrics();
  for (const QString& l : lines) {
    if (fm.horizontalAdvance(l) > area.width()) return false;
  }
  // The first line takes the font's height and each further one a line spacing. With height 12 and
  // spacing 13, two lines need 25 pixels, and an area of exactly 25 still fits.
  return fm.height() + fm.lineSpacing() * (static_cast<int>(lines.size()) - 1) <= area.height();
}

}  // namespace

void install_japanese_translations() {
  // installTranslator does not take ownership, so the object is static to stay alive as long as Qt
  // may ask it for texts. If loading fails nothing is installed and Qt's texts stay untranslated.
  static QTranslator qt_ja;
  if (qt_ja.load(QLocale(QLocale::Japanese), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QCoreApplication::installTranslator(&qt_ja);
  }
}

QtWindow::QtWindow(const QString& program_folder, const QString& command_line) {
  // Without a primary screen dpi_ keeps its default of 96.
  if (QScreen* s = QGuiApplication::primaryScreen()) dpi_ = s->logicalDotsPerInch();
  logic_ = std::make_unique<frm_packet_filter>(*this, program_folder.toStdU16String(), command_line.toStdU16String());
  // The window's own dialogs and boxes take its font too.
  setAttribute(Qt::WA_WindowPropagation);
  // Set before build() so that the children inherit it; a control with the pane font sets its own
  // afterwards.
  setFont(control_font());
  build();
  fit_captions();
}

// The members are destroyed before the QWidget base deletes the child widgets, so logic_ is
// already gone when those go.
QtWindow::~QtWindow() = default;

// Adding 0.5 before the cut rounds to the nearest pixel for values from zero up. At 96 DPI 15
// units make a pixel, so 1000 units are 66.67 and become 67.
int QtWindow::twips(int t) const { return static_cast<int>(t * dpi_ / 1440.0 + 0.5); }

// Positions are relative to the widget's parent. Each value is rounded on its own, so edges can
// differ by a pixel: at 96 DPI a left of 8 and a width of 8 become 1 and 1, while 16 alone also
// becomes 1.
void QtWindow::place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

void QtWindow::build() {
  setWindowTitle(q(form::kWindow.caption));
  setAcceptDrops(true);
  move(twips(form::kWindow.left), twips(form::kWindow.top));
  setFixedSize(twips(form::kWindow.width), twips(form::kWindow.height));
  content_ = new QWidget(this);
  // width() and height() are the final ones here because setFixedSize has already resized the
  // window.
  content_->setGeometry(0, 0, width(), height());

  // Frames by name, filled as the walk goes. A frame's row must come before the rows that name it
  // as parent, or at() throws.
  std::map<std::string_view, QWidget*> frames;
  // Makes the option buttons exclusive as one set, whatever their parents are.
  auto* group = new QButtonGroup(this);
  for (const form::Control& c : form::controls()) {
    // Command3 hangs on the window itself, so disabling content_ leaves it usable. It is made
    // after content_, which covers the whole window, and therefore lies above it.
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
        // The last digit of the name is the slot: "Command4" goes to commands_[4]. Slot 0 stays
        // null.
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
        // The layout's flags are kept apart because a widget's own state also depends on its
        // parents: it reads as disabled while content_ is disabled, and as hidden until the window
        // is shown.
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
    // Members of a control array get their index appended, as in "Check1_3"; a negative index
    // means a single control with its plain name. The length is passed because a string_view need
    // not end in a null.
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
  // clicked comes from a click and not from setChecked, so selecting the initial option in the
  // loop above does not reach the logic.
  for (auto* o : options_) connect(o, &QRadioButton::clicked, this, [this] { logic_->option1_click(); });
  build_find_and_export();
}

void QtWindow::build_find_and_export() {
  // A sibling of the pane made after it, so it lies on top, and it is disabled together with
  // content_ during a pass.
  find_bar_ = new QtFindBar(text1_->parentWidget());
  // Takes the pane's laid-out width, so this must run after build() has placed text1_.
  find_bar_->resize(text1_->width(), find_bar_->sizeHint().height());
  // Shared by the bar, F3 and Shift+F3. The pattern and the case setting are read at each call, so
  // the keys search for what the field holds at that moment.
  auto find = [this](bool forward) {
    const std::u16string pattern = find_bar_->pattern().toStdU16String();
    if (forward) logic_->find_next(pattern, find_bar_->ignores_case());
    else logic_->find_previous(pattern, find_bar_->ignores_case());
  };
  find_bar_->on_find = find;
  find_bar_->on_close = [this] { logic_->find_close(); };
  auto shortcut = [this](QKeySequence keys, std::function<void()> act) {
    // The window owns the shortcut, and the window context makes it work wherever in the window
    // the focus is.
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
    // The caller owns this menu. exec() returns after the menu has closed, so the pointer can free
    // it at the end of the handler.
    std::unique_ptr<QMenu> menu(text1_->createStandardContextMenu(at));
    menu->addSeparator();
    // The part after the tab is just drawn in the shortcut column. The key itself is handled by
    // the QShortcut above, so the two must be changed together.
    menu->addAction(QString::fromUtf16(u"検索…\tCtrl+F"), this, [this] { logic_->find_open(); });
    menu->addAction(QString::fromUtf16(u"表示中のビューを保存\tCtrl+E"), this, [this] { logic_->export_view(); });
    // For a scroll area the requested position is in viewport coordinates, hence the mapping
    // through the viewport.
    menu->exec(text1_->viewport()->mapToGlobal(at));
  });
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
    // The previous and next buttons are not measured, so their captions never shrink the font.
    for (int n : {command::kRunFilter, command::kSave, command::kExit, command::kOpen, command::kVer, command::kAll}) {
      if (!fits(commands_[static_cast<std::size_t>(n)], {commands_[static_cast<std::size_t>(n)]->text()},
                contents(commands_[static_cast<std::size_t>(n)]))) {
        return false;
      }
    }
    return true;
  };
  QFont f = font();
  // Each setFont reaches the children that inherit the font, so the next check measures the new
  // size. From 9 points the sizes go 8.5, 8 and so on down to 6, where the loop stops even if a
  // caption is still too wide. A font sized in pixels reports -1 points and is left alone.
  while (!all_fit() && f.pointSizeF() > 6) {
    f.setPointSizeF(f.pointSizeF() - 0.5);
    setFont(f);
  }
}

void QtWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Unless the drag is accepted here, Qt delivers no drop. Any URL is accepted at this stage;
  // dropEvent decides whether it names a file.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void QtWindow::dropEvent(QDropEvent* event) {
  // The list's own bytes: QUrl::toLocalFile turns a name that is not UTF-8
  // into another name.
  const QByteArray list = event->mimeData()->data(QStringLiteral("text/uri-list"));
  // The view points into list, which therefore has to stay alive through the call. An empty result
  // means there is nothing to open, and the drop is ignored.
  const std::string name = uri_list_file(std::string_view(list.constData(), static_cast<std::size_t>(list.size())));
  if (!name.empty()) logic_->open_dropped(path_from_bytes(name));
}

}  // namespace torv
