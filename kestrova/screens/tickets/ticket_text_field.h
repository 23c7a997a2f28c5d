#pragma once

#include <QPlainTextEdit>

namespace kestrova {

// A plain-text field that wraps its text and grows with it, from one line up to `maxLines`
// (then it scrolls). With `EnterKey::submits` Enter emits `submitted` and the text stays one
// paragraph (pasted line breaks become spaces); with `EnterKey::newLine` Enter breaks the line.
class TicketTextField : public QPlainTextEdit {
  Q_OBJECT
 public:
  enum class EnterKey { submits, newLine };
  TicketTextField(EnterKey enter, int maxLines, QWidget* parent = nullptr);
  QString text() const { return toPlainText(); }
  // Replaces the text, leaving the cursor at its end.
  void setText(const QString& text);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void submitted();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void insertFromMimeData(const QMimeData* source) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int fittedHeight() const;
  void refit();

  EnterKey enter_;
  int maxLines_;
};

}  // namespace kestrova
