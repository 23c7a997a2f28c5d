/*
 * Edits an existing line item and saves the differences between the record and the form. save()
 * collects the changes, sends them as one asynchronous batch edit, and on success writes them into
 * the shared item before it tells the caller and closes. Two states block the dialog, a running
 * save and a running rewrite: refreshActions() shows them on the buttons, while save() and
 * reject() check them again on entry.
 */
#include "kestrova/screens/assessments/line_items/edit_line_item_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>

#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/line_items/line_item_dialog_parts.h"
#include "kestrova/services/line_items/line_item_save.h"
#include "kestrova/widgets/toast.h"

namespace kestrova::lineitems {

// The item must not be null, as its texts are read while the members are initialised. The form
// reads `item_`, not the moved-from parameter, which works because `item_` is declared ahead of
// `form_`.
EditLineItemDialog::EditLineItemDialog(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> item,
                                       std::function<void(const brenk::Json&)> onSaved,
                                       std::optional<QString> unitSystem, QWidget* parent)
    : QDialog(parent),
      container_(container),
      item_(std::move(item)),
      onSaved_(std::move(onSaved)),
      form_(new LineItemForm(initialLineItemEditTexts(*item_), {std::move(unitSystem), false, textRewriterFor(container)})),
      save_(new QPushButton(QStringLiteral("Save Changes"))),
      cancel_(new QPushButton(QStringLiteral("Cancel"))) {
  setObjectName(QStringLiteral("edit_line_item_dialog"));
  setModal(true);
  setWindowTitle(QStringLiteral("Edit Line Item"));
  LineItemDialogFrame frame(this, kMobileWidth, QStringLiteral("edit_line_item_back"));
  fullScreen_ = frame.fullScreen();
  back_ = frame.back();
  auto* title = new QLabel(QStringLiteral("Edit Line Item"));
  title->setObjectName(QStringLiteral("edit_line_item_title"));
  title->setFont(brenk::currentTheme().textTheme.titleLarge.toFont(font()));
  frame.titleRow()->addWidget(title, 1);
  frame.addFormScroll(form_)->setObjectName(QStringLiteral("edit_line_item_scroll"));

  styleLineItemDialogSubmit(save_, QStringLiteral("edit_line_item_save"));
  styleLineItemDialogCancel(cancel_, QStringLiteral("edit_line_item_cancel"));
  frame.addActions({cancel_, save_});

  form_->onBusyChanged = [this] { refreshActions(); };
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(save_, &QPushButton::clicked, this, &EditLineItemDialog::save);
}

// Works out the button states from both busy flags together, so the end of a rewrite cannot enable
// the buttons during a save. The back button may be null and is then skipped.
void EditLineItemDialog::refreshActions() {
  const bool busy = saving_ || form_->isRewriting();
  save_->setEnabled(!busy);
  cancel_->setEnabled(!busy);
  if (back_) back_->setEnabled(!busy);
  save_->setText(saving_ ? QStringLiteral("Saving...") : QStringLiteral("Save Changes"));
}

void EditLineItemDialog::setSaving(bool saving) {
  // The flag is set first because refreshActions() reads it for the enabled states and for the
  // caption.
  saving_ = saving;
  form_->setSaving(saving);
  refreshActions();
}

void EditLineItemDialog::save() {
  if (saving_ || form_->isRewriting()) return;
  bool marginError = false;
  // The comparison runs against the record as it stands now, so a second attempt after a failed
  // save collects the differences afresh. A margin error ends the attempt before anything is sent.
  const brenk::Json changes = collectLineItemChanges(*item_, form_->texts(), &marginError);
  if (marginError) {
    showErrorToast(this, QStringLiteral("Margin must be below 100%"));
    return;
  }
  if (changes.empty()) {
    accept();
    return;
  }
  setSaving(true);
  // Both handlers hold their own copy of the changes, since save() may have returned by the time
  // one of them runs.
  brenk::spawnFor(
      this, batchEditLineItem(container_, item_, changes),
      [this, changes] {
        // The shared record is updated before the callback, so a caller that reads the item inside
        // `onSaved` finds the new values.
        applyLineItemChanges(*item_, changes);
        if (onSaved_) onSaved_(changes);
        accept();
      },
      [this, changes](std::exception_ptr failure) {
        brenk::logError(QStringLiteral("Error updating line item: ") + brenk::errorText(failure));
        brenk::logError(QStringLiteral("Updates that failed: ") + QString::fromStdString(changes.dump()));
        brenk::logError(QStringLiteral("Stack trace: unavailable"));
        // Unlocking comes before the toast, and the form's texts are not touched, so the user can
        // press Save Changes again.
        setSaving(false);
        showErrorToast(this, QStringLiteral("Error updating line item: ") + lineItemFailureMessage(failure));
      });
}

void EditLineItemDialog::reject() {
  if (saving_ || form_->isRewriting()) return;
  QDialog::reject();
}

}  // namespace kestrova::lineitems
