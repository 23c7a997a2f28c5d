#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>

namespace kestrova {

// "Edit description": a 480 px field of 4 to 12 lines holding `text`, focused at once, with
// "Cancel" (rejects) and "Save" (accepts; `text()` is then the field's text).
class TicketDescriptionDialog : public QDialog {
  Q_OBJECT
 public:
  TicketDescriptionDialog(const QString& text, QWidget* parent = nullptr);
  QString text() const { return field_->toPlainText(); }
  QPlainTextEdit* field() const { return field_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* cancelButton() const { return cancel_; }

 private:
  QPlainTextEdit* field_;
  QPushButton* save_;
  QPushButton* cancel_;
};

}  // namespace kestrova
