#pragma once

#include "brenk_common/models/quote_request.h"
#include "kestrova/widgets/shared/quote_dialog_base.h"

namespace kestrova {

// "New Quote Request": title, notes, attachments and line items; creates the request to
// contractors and closes with it.
class CreateQuoteRequestDialog : public QuoteDialogBase {
  Q_OBJECT

 public:
  CreateQuoteRequestDialog(brenk::ProviderContainer& container, QList<std::shared_ptr<brenk::LineItem>> lineItems,
                           QString assessmentId, QStringList preselectedIds, QWidget* parent = nullptr);

  // Opens the dialog modally; the created request, or none when it was closed or cancelled.
  static QCoro::Task<std::optional<brenk::QuoteRequest>> show(QWidget* context, brenk::ProviderContainer& container,
                                                              QList<std::shared_ptr<brenk::LineItem>> lineItems,
                                                              QString assessmentId, QStringList preselectedIds);

  const std::optional<brenk::QuoteRequest>& created() const { return created_; }

  QCoro::Task<> submit() override;

 protected:
  void updateSubmitLook() override;

 private:
  std::optional<brenk::QuoteRequest> created_;
};

}  // namespace kestrova
