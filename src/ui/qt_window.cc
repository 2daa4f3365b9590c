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
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStringDecoder>
#include <QUrl>

namespace torv {
namespace {

QString q(const std::u16string& s) { return QString::fromStdU16String(s); }

constexpr char kTitle[] = "Torv Packet Filter";

// A user's click toggles between off and on; only the program sets grey.
class TriStateBox final : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  void nextCheckState() override { setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked); }
};

struct BoxLayout {
  const char16_t* caption;
  int left, top, width, height, value;
  bool enabled, visible;
};

constexpr BoxLayout kBoxes[17] = {
    {u"オープン", 120, 360, 1455, 255, 1, true, true},
    {u"パートナー   セリフ", 1680, 240, 1455, 495, 1, true, true},
    {u"open-1", 1680, 1800, 1455, 255, 2, false, false},
    {u"パーティ", 120, 720, 1455, 255, 1, true, true},
    {u"リング", 120, 1080, 1455, 255, 1, true, true},
    {u"ウィスパー", 120, 1440, 1455, 255, 1, true, true},
    {u"チャットルーム", 120, 1800, 1455, 255, 1, true, true},
    {u"ミニゲーム", 120, 2160, 1455, 255, 2, false, true},
    {u"ジョブ（職業）", 120, 2520, 1455, 255, 1, true, true},
    {u"プロテクト", 120, 2880, 1455, 255, 2, false, true},
    {u"システム00BF", 120, 3240, 1455, 255, 2, false, false},
    {u"プライバシー", 120, 3720, 1455, 255, 1, true, true},
    {u"文中に含れる自キャラ名", 120, 4080, 1455, 495, 1, true, true},
    {u"大声", 1680, 1440, 1455, 255, 1, true, true},
    {u"パートナー   設置セリフ", 1680, 720, 1455, 495, 1, true, true},
    {u"open-0", 1680, 2160, 1455, 255, 2, false, false},
    {u"システム03ED", 1680, 3240, 1455, 255, 2, false, false},
};

QFont pane_font() {
  QFont f;
  f.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
  f.setPointSizeF(11.25);
  return f;
}

}  // namespace

QtWindow::QtWindow(const QString& program_folder, const QString& command_line) {
  if (QScreen* s = QGuiApplication::primaryScreen()) dpi_ = s->logicalDotsPerInch();
  logic_ = std::make_unique<frm_packet_filter>(*this, program_folder.toStdU16String(), command_line.toStdU16String());
  build();
}

QtWindow::~QtWindow() = default;

int QtWindow::twips(int t) const { return static_cast<int>(t * dpi_ / 1440.0 + 0.5); }

void QtWindow::place(QWidget* w, int left, int top, int width, int height) {
  w->setGeometry(twips(left), twips(top), twips(width), twips(height));
}

void QtWindow::build() {
  setWindowTitle(QString::fromUtf8(kTitle));
  setAcceptDrops(true);
  // Outer size 12675 x 9780 at 2370, 2490; the frame is taken off once shown.
  move(twips(2370), twips(2490));
  resize(twips(12675), twips(9780));

  auto* shape = new QFrame(this);
  shape->setObjectName("Shape1");
  shape->setFrameShape(QFrame::Box);
  place(shape, 120, 120, 3495, 8895);

  auto label = [&](const char* name, const char16_t* caption, int l, int t, int w, int h) {
    auto* lab = new QLabel(QString::fromUtf16(caption), this);
    lab->setObjectName(name);
    lab->setFont(pane_font());
    lab->setWordWrap(true);
    lab->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    place(lab, l, t, w, h);
  };
  auto button = [&](int n, QWidget* parent, const char16_t* caption, int l, int t, int w, int h) {
    auto* b = new QPushButton(QString::fromUtf16(caption), parent);
    b->setObjectName(QStringLiteral("Command%1").arg(n));
    place(b, l, t, w, h);
    commands_[static_cast<std::size_t>(n)] = b;
    return b;
  };

  label("Label1", u"①ファイルを開く", 240, 360, 3255, 255);
  button(4, this, u"ファイルを開く", 360, 720, 1575, 375);
  label("Label2", u"②フィルターを指定して「フィルター実行」を押す。表示されていないチャットは削除されます", 240, 1320,
        3255, 735);

  auto* frame1 = new QGroupBox(QString::fromUtf16(u"フィルター(オフで削除)"), this);
  frame1->setObjectName("Frame1");
  place(frame1, 240, 2160, 3255, 5655);
  for (int i = 0; i < 17; ++i) {
    const BoxLayout& b = kBoxes[i];
    auto* box = new TriStateBox(QString::fromUtf16(b.caption), frame1);
    box->setObjectName(QStringLiteral("Check1_%1").arg(i));
    box->setTristate(true);
    box->setCheckState(b.value == 2 ? Qt::PartiallyChecked : (b.value == 1 ? Qt::Checked : Qt::Unchecked));
    box->setEnabled(b.enabled);
    box->setVisible(b.visible);
    place(box, b.left, b.top, b.width, b.height);
    checks_[static_cast<std::size_t>(i)] = box;
    visible_[static_cast<std::size_t>(i)] = b.visible;
  }
  button(1, frame1, u"フィルター実行", 120, 5040, 1575, 375)->setEnabled(false);
  button(8, frame1, u"ALL", 1920, 5040, 735, 375);

  label("Label3", u"③それでよければ保存", 240, 8040, 3255, 255);
  button(2, this, u"保存", 360, 8400, 1575, 375)->setEnabled(false);
  button(7, this, u"ver", 120, 9240, 3495, 375);

  auto* frame2 = new QGroupBox(QString::fromUtf16(u"表示切替"), this);
  frame2->setObjectName("Frame2");
  place(frame2, 3720, 120, 8775, 735);
  auto* group = new QButtonGroup(this);
  const char16_t* views[] = {u"チャット", u"イベント", u"プライバシー", u"文中キャラ名"};
  for (int i = 0; i < 4; ++i) {
    auto* o = new QRadioButton(QString::fromUtf16(views[i]), frame2);
    o->setObjectName(QStringLiteral("Option1_%1").arg(i));
    place(o, 360 + 1560 * i, 240, 1455, 375);
    group->addButton(o, i);
    options_[static_cast<std::size_t>(i)] = o;
  }
  options_[0]->setChecked(true);

  button(5, this, u"前ページ", 3720, 1080, 8775, 375)->setEnabled(false);
  text1_ = new QPlainTextEdit(this);
  text1_->setObjectName("Text1");
  text1_->setReadOnly(true);
  text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  text1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  text1_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  text1_->setFont(pane_font());
  text1_->setPlainText(QString::fromUtf16(u"ファイルを選択してください\r\n"));
  place(text1_, 3720, 1560, 8775, 6975);
  button(6, this, u"次ページ", 3720, 8640, 8775, 375)->setEnabled(false);
  button(3, this, u"終了", 10920, 9240, 1575, 375);

  // Outside the layout: what the reader could not read, and a pass's progress.
  status_ = new QLabel(this);
  status_->setObjectName("Status");
  place(status_, 3720, 9000, 7080, 240);
  progress_ = new QProgressBar(this);
  progress_->setObjectName("Progress");
  progress_->setRange(0, 1000);
  progress_->setTextVisible(false);
  progress_->hide();
  place(progress_, 3720, 9300, 7080, 195);

  connect(commands_[4], &QPushButton::clicked, this, [this] { logic_->command4_click(); });
  connect(commands_[1], &QPushButton::clicked, this, [this] { logic_->command1_click(); });
  connect(commands_[2], &QPushButton::clicked, this, [this] { logic_->command2_click(); });
  connect(commands_[3], &QPushButton::clicked, this, [this] { logic_->command3_click(); });
  connect(commands_[5], &QPushButton::clicked, this, [this] { logic_->command5_click(); });
  connect(commands_[6], &QPushButton::clicked, this, [this] { logic_->command6_click(); });
  connect(commands_[7], &QPushButton::clicked, this, [this] { logic_->command7_click(); });
  connect(commands_[8], &QPushButton::clicked, this, [this] { logic_->command8_click(); });
  for (auto* o : options_) connect(o, &QRadioButton::clicked, this, [this] { logic_->option1_click(); });
}

void QtWindow::set_text(const std::u16string& text) { text1_->setPlainText(q(text)); }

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

void QtWindow::set_check_value(int i, int v) {
  checks_[static_cast<std::size_t>(i)]->setCheckState(v == 0 ? Qt::Unchecked : (v == 1 ? Qt::Checked : Qt::PartiallyChecked));
}

bool QtWindow::check_enabled(int i) const { return checks_[static_cast<std::size_t>(i)]->isEnabled(); }
bool QtWindow::check_visible(int i) const { return visible_[static_cast<std::size_t>(i)]; }
bool QtWindow::option_selected(int i) const { return options_[static_cast<std::size_t>(i)]->isChecked(); }

void QtWindow::set_busy_pointer(bool busy) {
  if (busy && !busy_cursor_) QApplication::setOverrideCursor(Qt::WaitCursor);
  if (!busy && busy_cursor_) QApplication::restoreOverrideCursor();
  busy_cursor_ = busy;
}

void QtWindow::process_events() { QApplication::processEvents(); }

std::unique_ptr<QMessageBox> QtWindow::make_message_box(QWidget* parent, const QString& text) {
  auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QString::fromUtf8(kTitle), text, QMessageBox::Ok, parent);
  return box;
}

void QtWindow::message_box(const std::u16string& text) {
  if (message_box_override) return message_box_override(q(text));
  make_message_box(this, q(text))->exec();
}

std::u16string QtWindow::open_file_dialog(const std::u16string& initial_folder) {
  if (dialog_override) return dialog_override(q(initial_folder)).toStdU16String();
  QFileDialog dialog(this, QString::fromUtf16(u"ファイルを開く"), q(initial_folder));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
#ifndef _WIN32
  // Qt's own dialog, so that "*.*" can show names without a dot as well.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
#endif
  const QString all = QString::fromUtf16(u"すべてのファイル(*.*)");
  dialog.setNameFilters({QString::fromUtf16(u"テキストファイル(*.txt)"), all});
  connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, all](const QString& f) {
#ifndef _WIN32
    if (f == all) {
      if (auto* model = dialog.findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
    }
#else
    (void)f;
#endif
  });
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().front().toStdU16String();
}

void QtWindow::set_status(const std::u16string& text) { status_->setText(q(text)); }

void QtWindow::show_progress(std::uint64_t done, std::uint64_t total) {
  if (total == 0) {
    progress_->hide();
    return;
  }
  progress_->show();
  progress_->setValue(static_cast<int>(done >= total ? 1000 : done * 1000 / total));
  // Repaint, but take no input while the pass runs.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void QtWindow::end_program() {
  close();
  QApplication::quit();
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
  const auto urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.front().isLocalFile()) logic_->open_dropped(urls.front().toLocalFile().toStdU16String());
}

}  // namespace torv
