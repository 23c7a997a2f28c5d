/*
 * Collects a customer's details and sends them a quote in two service steps, create and then send.
 * The id from the first step is stored in the dialog as soon as it arrives, so after a failed send
 * the next submit skips validation and creation and goes straight to sending. A successful send
 * stores the link and accepts the dialog, and show(), which waits for the close, reads the link
 * from there. The dialog may be destroyed while a step is pending, so submit() works on local
 * copies and checks that it still exists before touching it.
 */
#include "kestrova/widgets/shared/create_customer_quote_dialog.h"

#include <QCoroSignal>
#include <QPointer>
#include <exception>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/customer_quote_providers.h"

namespace kestrova {

namespace {

constexpr char16_t kSendGlyph = 0xE163;  // send

// Turns an empty text into none, the form in which the create call takes a missing e-mail.
std::optional<QString> nonEmptyCreateCustomerQuoteDialog(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  return text;
}

}  // namespace

CreateCustomerQuoteDialog::CreateCustomerQuoteDialog(brenk::ProviderContainer& container,
                                                     QList<std::shared_ptr<brenk::LineItem>> lineItems,
                                                     QString assessmentId, QStringList preselectedIds, QWidget* parent)
    : QuoteDialogBase(container, std::move(assessmentId), std::move(lineItems), std::move(preselectedIds),
                      QStringLiteral("Send Quote to Customer"), kSendGlyph, QSize(560, 720), parent) {
  setObjectName(QStringLiteral("createCustomerQuoteDialog"));
  addTitleField(QStringLiteral("Quote title"), QStringLiteral("e.g. Roof Repair Quote"),
                QStringLiteral("quoteTitleField"));
  // The call also hands back the label under the field through the last argument; validate()
  // writes its message there.
  name_ = addLineField(QStringLiteral("Customer name"), QStringLiteral("e.g. Jane Smith"), &nameMessage_);
  name_->setObjectName(QStringLiteral("customerNameField"));
  email_ = addLineField(QStringLiteral("Customer email"), QStringLiteral("e.g. jane@example.com"), &emailMessage_);
  email_->setObjectName(QStringLiteral("customerEmailField"));
  // Only a hint for input methods such as on-screen keyboards. It does not filter typed text, so
  // validate() still checks the address.
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  finishForm();
}

QCoro::Task<std::optional<QString>> CreateCustomerQuoteDialog::show(QWidget* context,
                                                                    brenk::ProviderContainer& container,
                                                                    QList<std::shared_ptr<brenk::LineItem>> lineItems,
                                                                    QString assessmentId, QStringList preselectedIds) {
  QPointer<CreateCustomerQuoteDialog> dialog = new CreateCustomerQuoteDialog(
      container, std::move(lineItems), std::move(assessmentId), std::move(preselectedIds), context);
  // Deleted once the wait has resumed: QCoro resumes through a queued call to the dialog, which a
  // dialog deleted on close would take with it.
  dialog->open();
  co_await qCoro(dialog.data(), &QDialog::finished);
  if (!dialog) co_return std::nullopt;
  dialog->deleteLater();
  // submit() accepts only after a successful send, so a cancelled dialog gives none even if its
  // quote was already created.
  if (dialog->result() != QDialog::Accepted) co_return std::nullopt;
  co_return std::optional<QString>(dialog->link().value_or(QString()));
}

void CreateCustomerQuoteDialog::updateSubmitLook() {
  const brenk::ThemeData& t = brenk::currentTheme();
  // While submitting the icon's place holds the progress ring.
  submit_->setText(QStringLiteral("Send to Customer"));
  submit_->setIconSize(QSize(18, 18));
  submit_->setIcon(isSubmitting() ? QIcon() : brenk::iconFontIcon(titleGlyph_, t.colorScheme.onPrimary, 18));
  if (isSubmitting()) {
    const int textWidth = submit_->fontMetrics().horizontalAdvance(submit_->text());
    // Centres the ring and the text as one group, with 18 for the icon's place and 8 for the gap.
    // A 200 wide button with 110 of text gives (200 - 110 - 26) / 2 = 32; at 130 wide the result
    // is negative and the ring stays at 4.
    const int left = (submit_->width() - textWidth - 18 - 8) / 2;
    submitRing_->move(std::max(4, left), (submit_->height() - 16) / 2);
  }
  submitRing_->setVisible(isSubmitting());
}

bool CreateCustomerQuoteDialog::validate() {
  const QString email = email_->text().trimmed();
  QString emailText;
  if (email.isEmpty()) {
    emailText = QStringLiteral("Customer email is required");
  } else if (!isValidEmail(email)) {
    emailText = QStringLiteral("Enter a valid email address");
  }
  bool ok = validateTitle();
  // The call stands before "&& ok" so that it runs even when an earlier field failed. With title
  // and name both blank, both get their message in one pass.
  ok = showFieldMessage(nameMessage_, name_,
                        name_->text().trimmed().isEmpty() ? QStringLiteral("Customer name is required") : QString()) &&
       ok;
  ok = showFieldMessage(emailMessage_, email_, emailText) && ok;
  return ok;
}

QCoro::Task<> CreateCustomerQuoteDialog::submit() {
  if (isSubmitting()) co_return;
  // Once a quote exists the form's content is already with the service, so a retry has nothing to
  // validate.
  if (!createdQuoteId_) {
    if (!validate() || !checkLineItemsChosen()) co_return;
  }
  QPointer<CreateCustomerQuoteDialog> self = this;
  // Taken as a local pointer because container_ cannot be read through a destroyed dialog. The
  // container itself must outlive both steps.
  brenk::ProviderContainer* container = &container_;
  const QString assessmentId = assessmentId_;
  const QuoteFormValues form = formValues();
  const QString customerName = name_->text().trimmed();
  const std::optional<QString> customerEmail = nonEmptyCreateCustomerQuoteDialog(email_->text().trimmed());
  std::optional<QString> quoteId = createdQuoteId_;
  setSubmitting(true);
  setError(std::nullopt);

  // Through the quote holders' operations, so the assessment's quote list loads again.
  std::exception_ptr failure;
  QString link;
  try {
    if (!quoteId) {
      QCoro::Task<QString> creating =
          createCustomerQuote(*container, assessmentId, form.title, customerName, customerEmail, form.lineItemIds,
                              form.notes, form.fileIds, form.imageIds);
      quoteId = co_await std::move(creating);
      // Kept from here on: a failed send is retried without creating the quote again.
      if (self) self->createdQuoteId_ = quoteId;
    }
    // Uses the local id, so the send still goes out if the dialog was destroyed while the quote
    // was being created.
    QCoro::Task<QString> sending = sendCustomerQuote(*container, assessmentId, *quoteId);
    link = co_await std::move(sending);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  if (failure) {
    setSubmitting(false);
    setError(shownError(failure));
    // Set means that creation worked and the send failed. If creation failed, the form stays
    // editable and the next submit validates and creates again.
    if (createdQuoteId_) {
      // What was created cannot change any more: the form stays as it was sent.
      setFormEditable(false);
      // updateSubmitLook() writes the normal label, so this text has to come after the state
      // changes above.
      submit_->setText(QStringLiteral("Retry Sending"));
    }
    co_return;
  }
  // Stored before accept(), since show() reads it once the dialog has finished.
  link_ = link;
  accept();
}

}  // namespace kestrova
