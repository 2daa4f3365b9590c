// The find bar over the Qt window's text pane: a field, an option to ignore
// ASCII case, previous/next buttons and what was found ("3 / 12").
#pragma once

#include <QWidget>
#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace torv {

class QtFindBar final : public QWidget {
  Q_OBJECT

 public:
  explicit QtFindBar(QWidget* parent);

  QString pattern() const;
  bool ignores_case() const;
  QLineEdit* field() const { return field_; }
  QCheckBox* case_option() const { return case_; }
  QLabel* status() const { return status_; }
  void set_status(const QString& text);
  // Shows the bar with its field focused and its text selected.
  void open();

  std::function<void(bool forward)> on_find;
  std::function<void()> on_close;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_ = nullptr;
  QCheckBox* case_ = nullptr;
  QLabel* status_ = nullptr;
};

// Where a code-unit offset of the text a QPlainTextEdit was given lands in
// its document, which holds one separator for each CR LF.
int document_position(const std::u16string& text, std::size_t at);

}  // namespace torv
