#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "kestrova/widgets/share/share_dialog.h"

namespace kestrova {

// A confirmation of the quote screens: its title, text and two buttons.
struct QuoteConfirmation {
  QString title;
  QString text;
  QString confirmLabel;
  QString cancelLabel = QStringLiteral("Cancel");
  bool destructive = false;  // the confirm button on the error colour
};

// What "Add Contractor" was given (as typed).
struct ContractorEntry {
  QString name;
  QString email;
};

// The dialogs the quote screens wait for. Each screen holds a copy, so tests answer them.
struct QuotePrompts {
  // True only through the confirm button; cancelling or dismissing gives false.
  std::function<QCoro::Task<bool>(QWidget* context, QuoteConfirmation confirmation)> confirm;
  // The entry when "Add" was pressed, none otherwise.
  std::function<QCoro::Task<std::optional<ContractorEntry>>(QWidget* context)> askContractor;
  // A notice with one "OK" button.
  std::function<QCoro::Task<>(QWidget* context, QString title, QString text)> notice;
  std::function<QCoro::Task<>(QWidget* context, ShareConfig config)> share;
};

// The real dialogs.
QuotePrompts defaultQuotePrompts();

// The "Add Contractor" dialog: "Name" (focused) and "Email (optional)"; it checks nothing.
class AddContractorDialog : public QDialog {
  Q_OBJECT

 public:
  explicit AddContractorDialog(QWidget* parent = nullptr);
  ContractorEntry entry() const;
  QLineEdit* nameField() const { return name_; }
  QLineEdit* emailField() const { return email_; }

 private:
  QLineEdit* name_;
  QLineEdit* email_;
};

}  // namespace kestrova
