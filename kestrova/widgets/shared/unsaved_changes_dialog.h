#pragma once

#include <QCoroTask>
#include <QDialog>
#include <optional>

class QPushButton;

namespace kestrova {

// What the user chose to do with changes not saved yet when leaving their editor.
enum class UnsavedChangesChoice { save, discard, stay };

// "Unsaved changes": Save (the default button), Discard or Stay. Closing it without a choice
// counts as Stay.
class UnsavedChangesDialog : public QDialog {
  Q_OBJECT

 public:
  explicit UnsavedChangesDialog(const QString& message, QWidget* parent = nullptr);

  UnsavedChangesChoice choice() const { return choice_; }
  QPushButton* saveButton() const { return save_; }
  QPushButton* discardButton() const { return discard_; }
  QPushButton* stayButton() const { return stay_; }

  // Opens the question over the parent's window and waits for the answer.
  static QCoro::Task<UnsavedChangesChoice> ask(QWidget* parent, QString message);

 private:
  UnsavedChangesChoice choice_ = UnsavedChangesChoice::stay;
  QPushButton* save_;
  QPushButton* discard_;
  QPushButton* stay_;
};

// A page that holds work not saved yet. The window asks such pages before it closes.
class UnsavedWork {
 public:
  virtual ~UnsavedWork() = default;
  virtual bool hasUnsavedChanges() const = 0;
  // Asks what to do with the changes and does it; true when the page may be left (saved or
  // discarded), false when the user stays or the save failed.
  virtual QCoro::Task<bool> settleUnsavedChanges() = 0;
};

}  // namespace kestrova
