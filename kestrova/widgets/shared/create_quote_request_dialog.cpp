#include "kestrova/widgets/shared/create_quote_request_dialog.h"

#include <QCoroSignal>
#include <QPointer>
#include <exception>

#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/api/quotes_api.h"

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
  title_ = addLineField(QStringLiteral("Title"), QStringLiteral("e.g. Roofing scope"), &titleMessage_);
  title_->setObjectName(QStringLiteral("requestTitleField"));
  notes_ = addNotesField();
  finishForm();
}

QCoro::Task<std::optional<brenk::QuoteRequest>> CreateQuoteRequestDialog::show(
    QWidget* context, brenk::ProviderContainer& container, QList<std::shared_ptr<brenk::LineItem>> lineItems,
    QString assessmentId, QStringList preselectedIds) {
  QPointer<CreateQuoteRequestDialog> dialog = new CreateQuoteRequestDialog(
      container, std::move(lineItems), std::move(assessmentId), std::move(preselectedIds), context);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog || dialog->result() != QDialog::Accepted || !dialog->created()) co_return std::nullopt;
  co_return std::optional<brenk::QuoteRequest>(*dialog->created());
}

void CreateQuoteRequestDialog::showEvent(QShowEvent* event) {
  QuoteDialogBase::showEvent(event);
  title_->setFocus();
}

void CreateQuoteRequestDialog::updateSubmitLook() {
  // No icon; while submitting the text gives way to a progress mark.
  submit_->setMinimumWidth(submit_->fontMetrics().horizontalAdvance(QStringLiteral("Create Quote Request")) + 40);
  submit_->setText(isSubmitting() ? QString() : QStringLiteral("Create Quote Request"));
  submitRing_->move((submit_->width() - 16) / 2, (submit_->height() - 16) / 2);
  submitRing_->setVisible(isSubmitting());
}

QCoro::Task<> CreateQuoteRequestDialog::submit() {
  if (isSubmitting()) co_return;
  if (!showFieldMessage(titleMessage_, title_,
                        title_->text().trimmed().isEmpty() ? QStringLiteral("Title is required") : QString())) {
    co_return;
  }
  if (selectedIds_.isEmpty()) {
    setError(QStringLiteral("Select at least one line item."));
    co_return;
  }
  QPointer<CreateQuoteRequestDialog> self = this;
  brenk::ProviderContainer* container = &container_;
  const QString assessmentId = assessmentId_;
  QuoteDraft draft;
  draft.title = title_->text().trimmed();
  draft.lineItemIds = selectedIds_;
  const QString notes = notes_->toPlainText().trimmed();
  if (!notes.isEmpty()) draft.notes = notes;
  draft.assessmentFileIds = QStringList(attachments_.fileIds.begin(), attachments_.fileIds.end());
  draft.assessmentImageIds = QStringList(attachments_.imageIds.begin(), attachments_.imageIds.end());
  setSubmitting(true);
  setError(std::nullopt);

  std::exception_ptr failure;
  std::optional<brenk::QuoteRequest> created;
  try {
    QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> reaching = container->future(brenk::httpClientProvider);
    const std::shared_ptr<brenk::HttpClientWrapper> client = co_await std::move(reaching);
    QuotesApi api(client);
    QCoro::Task<brenk::QuoteRequest> creating = api.createQuoteRequest(assessmentId, draft);
    created = co_await std::move(creating);
  } catch (...) {
    failure = std::current_exception();
  }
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
