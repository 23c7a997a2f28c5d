#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <functional>

#include "brenk_common/models/code_compliance.h"

namespace kestrova::lineitems {

// "Add Code Compliance": code (required), description, category and status. "Add" validates,
// hands the new entry (id from the current time in milliseconds) to `onAdd` and closes.
class AddCodeComplianceDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddCodeComplianceDialog(std::function<void(const brenk::CodeCompliance&)> onAdd, QWidget* parent = nullptr);

  QLineEdit* codeField() const { return code_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QComboBox* categoryBox() const { return category_; }
  QComboBox* statusBox() const { return status_; }
  QLabel* codeError() const { return codeError_; }

  // Validates and adds; false (and the dialog stays) when the code is blank.
  bool addCompliance();

 private:
  std::function<void(const brenk::CodeCompliance&)> onAdd_;
  QLineEdit* code_;
  QPlainTextEdit* description_;
  QComboBox* category_;
  QComboBox* status_;
  QLabel* codeError_;
};

}  // namespace kestrova::lineitems
