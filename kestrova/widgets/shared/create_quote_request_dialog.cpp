/*
 * Lets the user describe a quote request, creates it through the service and returns the created
 * object to the caller. submit() validates, copies the form, awaits the creation and, on success,
 * stores the result before accepting; show() waits for the close and copies the result out. On
 * failure the dialog stays open with the error, and the next submit starts over from validation.
 * The dialog can be destroyed during the wait, so its members are used afterwards only if it still
 * exists.
 */
#include "kestrova/widgets/shared/create_quote_request_dialog.h"

#include <QCoroSignal>
#include <QPointer>
#include <exception>

#include "kestrova/services/providers/quote_request_providers.h"

namespace kestrova {

namespace {

constexpr char16_t kRequestGlyph = 0xE8B0;  // request_quote

}  // namespace

CreateQuoteRequestDialog::CreateQuoteRequestDialog(brenk::ProviderContainer& container,
                                                   QList<std::shared_ptr<brenk::LineItem>> lineItems,
                                                   QString assessmentId, QStringList preselectedIds, QWidget* parent)
    : QuoteDialogBase(container, std::move(assessmentId), std::move(lineItems), std::move(preselectedIds),
                      QStringLiteral("New Quote Request"), kRequestGlyph, QSize(540, 640), parent) {
  setObjectName(QStringLiteral("createQuoteRequestDialog"));
  addTitleField(QStringLiteral("Title"), QStringLiteral("e.g. Roofing scope"), QStringLiteral("requestTitleField"));
  finishForm();
}

QCoro::Task<std::optional<brenk::QuoteRequest>> CreateQuoteRequestDialog::show(
    QWidget* context, brenk::ProviderContainer& container, QList<std::shared_ptr<brenk::LineItem>> lineItems,
    QString assessmentId, QStringList preselectedIds) {
  QPointer<CreateQuoteRequestDialog> dialog = new CreateQuoteRequestDialog(
      container, std::move(lineItems), std::move(assessmentId), std::move(preselectedIds), context);
  // Deleted once the wait has resumed: QCoro resumes through a queued call to the dialog, which a
  // dialog deleted on close would take with it.
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  dialog->deleteLater();
  // Needs both an accepted close and a stored request, so the dereference below cannot meet an
  // empty optional.
  if (dialog->result() != QDialog::Accepted || !dialog->created()) co_return std::nullopt;
  // Copied out while the dialog still exists: deleteLater() only takes effect back in the event
  // loop.
  co_return std::optional<brenk::QuoteRequest>(*dialog->created());
}

void CreateQuoteRequestDialog::updateSubmitLook() {
  // No icon; while submitting the text gives way to a progress mark.
  submit_->setMinimumWidth(submit_->fontMetrics().horizontalAdvance(QStringLiteral("Create Quote Request")) + 40);
  // The minimum width comes from the full label plus 40, so the button does not shrink when its
  // text is cleared.
  submit_->setText(isSubmitting() ? QString() : QStringLiteral("Create Quote Request"));
  // Centres the 16 pixel ring: a 200 by 40 button puts it at (92, 12).
  submitRing_->move((submit_->width() - 16) / 2, (submit_->height() - 16) / 2);
  submitRing_->setVisible(isSubmitting());
}

QCoro::Task<> CreateQuoteRequestDialog::submit() {
  if (isSubmitting()) co_return;
  // The line items are checked only once the title has passed, so a missing title is reported
  // first.
  if (!validateTitle() || !checkLineItemsChosen()) co_return;
  QPointer<CreateQuoteRequestDialog> self = this;
  brenk::ProviderContainer* container = &container_;
  const QString assessmentId = assessmentId_;
  const QuoteFormValues form = formValues();
  setSubmitting(true);
  setError(std::nullopt);

  // Through the quote holders' operation, so the assessment's request list loads again.
  std::exception_ptr failure;
  // Stays empty when creation throws; it is read only after the failure branch has returned.
  std::optional<brenk::QuoteRequest> created;
  try {
    QCoro::Task<brenk::QuoteRequest> creating = createQuoteRequest(*container, assessmentId, form.title,
                                                                   form.lineItemIds, form.notes, form.fileIds,
                                                                   form.imageIds);
    created = co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
  // The request may have been created even though the dialog is gone; there is then nobody left to
  // hand it to.
  if (!self) co_return;
  if (failure) {
    setSubmitting(false);
    setError(shownError(failure));
    co_return;
  }
  created_ = created;
  accept();
}

}  // namespace kestrova
