// The open dialog: Qt's own file dialog, in Japanese whatever the locale
// (the window's language is Japanese), with columns wide enough for
// Japanese names.
#pragma once

#include <QFileDialog>
#include <memory>

namespace torv {

std::unique_ptr<QFileDialog> make_open_dialog(QWidget* parent, const QString& initial_folder);

}  // namespace torv
