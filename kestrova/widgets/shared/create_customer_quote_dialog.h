#pragma once

#include "kestrova/widgets/shared/quote_dialog_base.h"

namespace kestrova {

// "Send Quote to Customer": title, customer name and e-mail, notes, attachments and line items;
// creates the customer quote, asks the service to send it and closes with the customer's link.
// A quote created before a failed send stays and is not created again: the form keeps what was
// sent and the button then only retries the send.
class CreateCustomerQuoteDialog : public QuoteDialogBase {
  Q_OBJECT

 public:
  CreateCustomerQuoteDialog(brenk::ProviderContainer& container, QList<std::shared_ptr<brenk::LineItem>> lineItems,
                            QString assessmentId, QStringList preselectedIds, QWidget* parent = nullptr);

  // Opens the dialog modally; the customer's link ("" when the service gave none), or none when
  // it was closed or cancelled.
  static QCoro::Task<std::optional<QString>> show(QWidget* context, brenk::ProviderContainer& container,
                                                  QList<std::shared_ptr<brenk::LineItem>> lineItems,
                                                  QString assessmentId, QStringList preselectedIds);

  QLineEdit* customerNameField() const { return name_; }
  QLineEdit* customerEmailField() const { return email_; }
  QLabel* customerNameMessage() const { return nameMessage_; }
  QLabel* customerEmailMessage() const { return emailMessage_; }
  const std::optional<QString>& link() const { return link_; }
  const std::optional<QString>& createdQuoteId() const { return createdQuoteId_; }

  QCoro::Task<> submit() override;

 protected:
  void updateSubmitLook() override;

 private:
  bool validate();

  QLineEdit* name_;
  QLineEdit* email_;
  QLabel* nameMessage_ = nullptr;
  QLabel* emailMessage_ = nullptr;
  std::optional<QString> createdQuoteId_;
  std::optional<QString> link_;
};

}  // namespace kestrova
