/*
 * Builds a file dialog that is set up but not yet run; the caller owns it and executes it. Outside
 * Windows it is Qt's own dialog, whose file list passes through a proxy model that rewords the
 * cells and headers and leaves the rest to the base class. Windows keeps the dialog's default
 * choice and gets just the title, the filters and the size, plus the column widths if Qt's widgets
 * are there.
 */
#include "ui/qt_open_dialog.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QSortFilterProxyModel>
#include <QSplitter>
#include <QTreeView>

namespace torv {
namespace {

QString u(const char16_t* s) { return QString::fromUtf16(s); }

// The file list's type, size and date columns and its headers, worded and
// formatted in Japanese instead of by the system locale.
class JapaneseColumns final : public QSortFilterProxyModel {
 public:
  using QSortFilterProxyModel::QSortFilterProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    // Other roles, such as icons and alignment, and the name column keep what the file model
    // gives.
    if (role != Qt::DisplayRole || index.column() == 0) return QSortFilterProxyModel::data(index, role);
    auto* files = qobject_cast<QFileSystemModel*>(sourceModel());
    if (!files) return QSortFilterProxyModel::data(index, role);
    // The proxy may sort rows differently from the file model, so the index has to be mapped
    // before the file is looked up.
    const QModelIndex source = mapToSource(index);
    const QFileInfo info = files->fileInfo(source);
    const QLocale ja(QLocale::Japanese, QLocale::Japan);
    switch (index.column()) {
      case 1:
        // Folders get an empty cell. The traditional format counts in steps of 1024, so 1536 bytes
        // show as 1.5 of the next unit.
        return info.isDir() ? QString() : ja.formattedDataSize(info.size(), 1, QLocale::DataSizeTraditionalFormat);
      case 2:
        if (info.isDir()) return u(u"フォルダー");
        // suffix is the part after the last dot, so "a.tar.gz" is labelled as a GZ file.
        return info.suffix().isEmpty() ? u(u"ファイル") : info.suffix().toUpper() + u(u" ファイル");
      case 3:
        return ja.toString(info.lastModified(), QStringLiteral("yyyy/MM/dd HH:mm"));
      default:
        return QSortFilterProxyModel::data(index, role);
    }
  }

  QVariant headerData(int section, Qt::Orientation o, int role) const override {
    if (o == Qt::Horizontal && role == Qt::DisplayRole) {
      // The order must match the column numbers in data: name, size, type, date.
      static const char16_t* names[] = {u"名前", u"サイズ", u"種類", u"更新日時"};
      if (section >= 0 && section < 4) return u(names[section]);
    }
    return QSortFilterProxyModel::headerData(section, o, role);
  }
};

}  // namespace

std::unique_ptr<QFileDialog> make_open_dialog(QWidget* parent, const QString& initial_folder) {
  auto dialog = std::make_unique<QFileDialog>(parent, u(u"ファイルを開く"), initial_folder);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
#ifndef _WIN32
  // Qt's own dialog, so that "*.*" can show names without a dot as well.
  dialog->setOption(QFileDialog::DontUseNativeDialog, true);
  // This has to follow the option above, since a native dialog has no list for a proxy to stand
  // in. The dialog is the proxy's parent and deletes it.
  dialog->setProxyModel(new JapaneseColumns(dialog.get()));
  dialog->setViewMode(QFileDialog::Detail);
  dialog->setLabelText(QFileDialog::LookIn, u(u"場所:"));
  dialog->setLabelText(QFileDialog::FileName, u(u"ファイル名:"));
  dialog->setLabelText(QFileDialog::FileType, u(u"ファイルの種類:"));
  dialog->setLabelText(QFileDialog::Accept, u(u"開く"));
  dialog->setLabelText(QFileDialog::Reject, u(u"キャンセル"));
#endif
  // Kept in one variable because the handler below recognises the filter by comparing this very
  // text.
  const QString all = u(u"すべてのファイル(*.*)");
  dialog->setNameFilters({u(u"テキストファイル(*.txt)"), all});
  QFileDialog* d = dialog.get();
  // The handler captures the plain pointer, which stays valid when the unique_ptr is moved to the
  // caller. With d as the context too, the connection ends with the dialog.
  QObject::connect(d, &QFileDialog::filterSelected, d, [d, all](const QString& f) {
#ifndef _WIN32
    if (f == all) {
      // Taken literally, "*.*" asks for a dot in the name and would leave out a file called
      // README; "*" matches it as well.
      if (auto* model = d->findChild<QFileSystemModel*>()) model->setNameFilters({QStringLiteral("*")});
    }
#else
    (void)d;
    (void)f;
#endif
  });
  d->resize(780, 460);
  // These children are found by the names Qt gives them internally. Where one is missing, as in a
  // native dialog, its sizing is skipped. The two parts, 170 and 610, add up to the width of 780
  // set above.
  if (auto* split = d->findChild<QSplitter*>(QStringLiteral("splitter"))) split->setSizes({170, 610});
  if (auto* tree = d->findChild<QTreeView*>(QStringLiteral("treeView"))) {
    const int widths[] = {300, 90, 120, 140};
    for (int i = 0; i < 4; ++i) tree->header()->resizeSection(i, widths[i]);
  }
  return dialog;
}

}  // namespace torv
