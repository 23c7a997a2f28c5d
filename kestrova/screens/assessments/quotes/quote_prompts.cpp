/*
 * Builds the modal dialogs behind the quote screens' questions and notices, and wraps them as
 * coroutines so that a caller can simply await the answer. The confirmation, contractor and notice
 * coroutines each create a dialog and pass it to runQuoteDialog, which opens it without blocking,
 * waits for it to finish and schedules its deletion. Answers are read from the dialog after that
 * wait and before the event loop deletes it. defaultQuotePrompts gathers these coroutines, and the
 * share dialog, into the replaceable set that the screens hold.
 */
#include "kestrova/screens/assessments/quotes/quote_prompts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcorosignal.h>

#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"

namespace kestrova {

namespace {

// A prompt belongs to the top-level window of its context; without a context it has no parent, and
// only the deleteLater in runQuoteDialog frees it.
QWidget* promptParent(QWidget* context) { return context ? context->window() : nullptr; }

// Opens the dialog, waits until it closes and gives whether it was accepted (false when the
// dialog went away meanwhile).
QCoro::Task<bool> runQuoteDialog(QDialog* opened) {
  QPointer<QDialog> dialog(opened);
  // Closing must not delete the dialog, because callers still read choice() or entry() from it
  // after this coroutine returns; the deleteLater below takes effect only when the event loop runs
  // again.
  dialog->setAttribute(Qt::WA_DeleteOnClose, false);
  dialog->open();
  const int result = co_await qCoro(dialog.data(), &QDialog::finished);
  if (dialog) dialog->deleteLater();
  co_return result == QDialog::Accepted;
}

QCoro::Task<bool> confirmQuoteStep(QWidget* context, QuoteConfirmation confirmation) {
  auto* dialog = new ConfirmationDialog(confirmation.title, confirmation.text, confirmation.confirmLabel,
                                        confirmation.cancelLabel,
                                        confirmation.destructive ? brenk::IconGlyph::deleteIcon : PageGlyph::info,
                                        promptParent(context));
  // Only a destructive step keeps the button look the dialog came with; for the others that style
  // sheet is cleared before the filled kind is set.
  if (!confirmation.destructive) {
    dialog->confirmButton()->setStyleSheet(QString());
    brenk::setButtonKind(dialog->confirmButton(), brenk::ButtonKind::filled);
  }
  QPointer<ConfirmationDialog> guard(dialog);
  const bool accepted = co_await runQuoteDialog(dialog);
  // Acceptance alone is not enough: the dialog must still exist and its recorded choice must be
  // true, so any other way of closing gives false.
  co_return accepted && guard && guard->choice() == true;
}

QCoro::Task<std::optional<ContractorEntry>> askContractorEntry(QWidget* context) {
  auto* dialog = new AddContractorDialog(promptParent(context));
  QPointer<AddContractorDialog> guard(dialog);
  const bool accepted = co_await runQuoteDialog(dialog);
  // Cancelling gives no entry at all, whereas pressing "Add" with empty fields gives an entry
  // holding empty strings.
  if (!accepted || !guard) co_return std::nullopt;
  co_return guard->entry();
}

QCoro::Task<> showQuoteNotice(QWidget* context, QString title, QString text) {
  auto* dialog = new QDialog(promptParent(context));
  dialog->setWindowTitle(title);
  auto* column = new QVBoxLayout(dialog);
  column->setContentsMargins(24, 20, 24, 16);
  auto* heading = new QLabel(title, dialog);
  QFont font = heading->font();
  font.setPixelSize(18);
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  column->addWidget(heading);
  auto* body = new QLabel(text, dialog);
  // The text can contain a contractor's name, so it is shown as plain text; otherwise the label
  // might take markup-like characters for formatting.
  body->setTextFormat(Qt::PlainText);
  body->setWordWrap(true);
  column->addWidget(body);
  auto* buttons = new QDialogButtonBox(dialog);
  QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  brenk::setButtonKind(ok, brenk::ButtonKind::text);
  QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
  column->addWidget(buttons);
  co_await runQuoteDialog(dialog);
}

}  // namespace

AddContractorDialog::AddContractorDialog(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("addContractorDialog"));
  setWindowTitle(QStringLiteral("Add Contractor"));
  setModal(true);
  setMinimumWidth(380);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(24, 20, 24, 16);
  column->setSpacing(12);
  auto* heading = new QLabel(QStringLiteral("Add Contractor"), this);
  QFont font = heading->font();
  font.setPixelSize(18);
  font.setWeight(QFont::DemiBold);
  heading->setFont(font);
  column->addWidget(heading);
  name_ = new QLineEdit(this);
  name_->setObjectName(QStringLiteral("contractorName"));
  name_->setPlaceholderText(QStringLiteral("Name"));
  email_ = new QLineEdit(this);
  email_->setObjectName(QStringLiteral("contractorEmail"));
  email_->setPlaceholderText(QStringLiteral("Email (optional)"));
  email_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(new QLabel(QStringLiteral("Name"), this));
  column->addWidget(name_);
  column->addWidget(new QLabel(QStringLiteral("Email (optional)"), this));
  column->addWidget(email_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
  brenk::setButtonKind(cancel, brenk::ButtonKind::text);
  // With auto-default off, Cancel does not become the default button when it gets the focus, so
  // Enter keeps pressing "Add".
  cancel->setAutoDefault(false);
  auto* add = new QPushButton(QStringLiteral("Add"), this);
  add->setObjectName(QStringLiteral("addContractorConfirm"));
  brenk::setButtonKind(add, brenk::ButtonKind::filled);
  add->setDefault(true);
  buttons->addWidget(cancel);
  buttons->addWidget(add);
  column->addLayout(buttons);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(add, &QPushButton::clicked, this, &QDialog::accept);
  name_->setFocus();
}

ContractorEntry AddContractorDialog::entry() const { return {name_->text(), email_->text()}; }

QuotePrompts defaultQuotePrompts() {
  QuotePrompts prompts;
  prompts.confirm = confirmQuoteStep;
  prompts.askContractor = askContractorEntry;
  prompts.notice = showQuoteNotice;
  prompts.share = [](QWidget* context, ShareConfig config) { return ShareDialog::show(context, std::move(config)); };
  return prompts;
}

}  // namespace kestrova
