/*
 * A modal form that collects one code compliance entry and hands it to the callback given at
 * construction. The constructor builds the fields and wires the buttons; Add runs addCompliance,
 * which checks the code, builds the entry from the fields, calls the callback and then accepts the
 * dialog. Only the code is required, and the dialog itself stores nothing.
 */
#include "kestrova/screens/assessments/line_items/add_code_compliance_dialog.h"

#include <QDateTime>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/widgets/dialog_support.h"

namespace kestrova::lineitems {

// The field widgets are created without a parent; adding them to the form's layout gives them one,
// so Qt deletes them with the dialog.
AddCodeComplianceDialog::AddCodeComplianceDialog(std::function<void(const brenk::CodeCompliance&)> onAdd, QWidget* parent)
    : QDialog(parent),
      onAdd_(std::move(onAdd)),
      code_(new QLineEdit),
      description_(new QPlainTextEdit),
      category_(new QComboBox),
      status_(new QComboBox),
      codeError_(new QLabel) {
  setObjectName(QStringLiteral("add_code_compliance_dialog"));
  setWindowTitle(QStringLiteral("Add Code Compliance"));
  setModal(true);
  const brenk::ThemeData& t = brenk::currentTheme();
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel(QStringLiteral("Add Code Compliance"));
  title->setFont(t.textTheme.titleLarge.toFont(font()));
  layout->addWidget(title);

  auto* formBox = new QWidget;
  formBox->setFixedWidth(400);
  auto* form = new QVBoxLayout(formBox);
  form->setContentsMargins(0, 0, 0, 0);
  code_->setObjectName(QStringLiteral("compliance_code"));
  code_->setPlaceholderText(QStringLiteral("Enter compliance code"));
  codeError_->setObjectName(QStringLiteral("compliance_code_error"));
  codeError_->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(t.colorScheme.error)));
  codeError_->hide();
  description_->setObjectName(QStringLiteral("compliance_description"));
  description_->setTabChangesFocus(true);  // Tab moves on to the next control, as in every field of a form
  description_->setPlaceholderText(QStringLiteral("Enter description (optional)"));
  // Room for three lines of text in the current font, plus 14 pixels.
  description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 3 + 14);
  category_->setObjectName(QStringLiteral("compliance_category"));
  // Added without user data, unlike the entries below it. Its currentData() is thus an invalid
  // QVariant, which addCompliance reads as "leave this field unset".
  category_->addItem(QStringLiteral("Not specified"));
  category_->addItem(QStringLiteral("General"), static_cast<int>(brenk::ComplianceCategory::general));
  category_->addItem(QStringLiteral("Specific"), static_cast<int>(brenk::ComplianceCategory::specific));
  status_->setObjectName(QStringLiteral("compliance_status"));
  status_->addItem(QStringLiteral("Not specified"));
  status_->addItem(QStringLiteral("Compliant"), static_cast<int>(brenk::ComplianceStatus::compliant));
  status_->addItem(QStringLiteral("Non-Compliant"), static_cast<int>(brenk::ComplianceStatus::nonCompliant));
  status_->addItem(QStringLiteral("Required"), static_cast<int>(brenk::ComplianceStatus::required));
  const auto addLabelled = [form](const QString& label, QWidget* field) {
    form->addWidget(new QLabel(label));
    form->addWidget(field);
  };
  addLabelled(QStringLiteral("Code *"), code_);
  form->addWidget(codeError_);
  addLabelled(QStringLiteral("Description"), description_);
  addLabelled(QStringLiteral("Category"), category_);
  addLabelled(QStringLiteral("Compliance Status"), status_);
  layout->addWidget(formBox);

  auto* actions = new QHBoxLayout;
  actions->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setObjectName(QStringLiteral("compliance_cancel"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  // Push buttons in a QDialog are auto-default, so a focused Cancel would take over Enter. With
  // this off, Enter goes to Add, the default button.
  cancel->setAutoDefault(false);
  auto* add = new QPushButton(QStringLiteral("Add"));
  add->setObjectName(QStringLiteral("compliance_add"));
  add->setProperty("buttonKind", QStringLiteral("filled"));
  add->setDefault(true);
  actions->addWidget(cancel);
  actions->addWidget(add);
  layout->addLayout(actions);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, [this] { addCompliance(); });
}

// Returns true once the entry has been handed over and the dialog accepted. A code that is empty
// or only spaces shows the error and returns false, leaving the dialog open with the input intact.
bool AddCodeComplianceDialog::addCompliance() {
  const QString code = code_->text().trimmed();
  if (code.isEmpty()) {
    codeError_->setText(QStringLiteral("Code is required"));
    codeError_->show();
    return false;
  }
  codeError_->hide();
  // The entry's id is made here from the current time, as milliseconds since the epoch written out
  // in digits.
  brenk::CodeCompliance entry(QString::number(QDateTime::currentMSecsSinceEpoch()));
  entry.code = code;
  const QString description = description_->toPlainText().trimmed();
  // A blank description is left unset instead of being stored as an empty text.
  if (!description.isEmpty()) entry.description = description;
  if (const QVariant c = category_->currentData(); c.isValid()) entry.category = static_cast<brenk::ComplianceCategory>(c.toInt());
  if (const QVariant s = status_->currentData(); s.isValid()) entry.status = static_cast<brenk::ComplianceStatus>(s.toInt());
  // Called before accept(), so the entry has been delivered by the time the accepted signal fires.
  // It is a local passed by reference, so the callback must copy whatever it wants to keep.
  if (onAdd_) onAdd_(entry);
  accept();
  return true;
}

}  // namespace kestrova::lineitems
