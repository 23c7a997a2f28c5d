/*
 * Shows a confirmation question and, on "Delete", runs a coroutine that deletes the property
 * through the properties notifier. The dialog deletes itself on close, so the coroutine watches it
 * through a QPointer and touches it after the wait only if it still exists. Success closes the
 * dialog and reports on the parent widget; failure reports on the dialog, which stays open.
 */
#include "kestrova/screens/properties/delete_property_dialog.h"

#include <QLabel>
#include <QPointer>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/properties/property_dialog_frame.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/widgets/dialog_support.h"
#include "kestrova/widgets/page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

// The `property` argument is moved into property_ first, so the body must read property_, which
// has to be non-null for the question text.
DeletePropertyDialog::DeletePropertyDialog(brenk::ProviderContainer& container,
                                           std::shared_ptr<brenk::Property> property, QWidget* parent)
    : QDialog(parent), container_(container), property_(std::move(property)) {
  setObjectName(QStringLiteral("deletePropertyDialog"));
  setAttribute(Qt::WA_DeleteOnClose);
  const PropertyDialogFrame frame = buildPropertyDialogFrame(this, QStringLiteral("Delete Property"), 440);
  fullPage_ = frame.fullPage;
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  auto* message = pageText(properties::deletePropertyQuestion(*property_), 14, 400, cs.onSurface, this);
  message->setObjectName(QStringLiteral("deletePropertyMessage"));
  message->setWordWrap(true);
  frame.content->addWidget(message);
  frame.content->addStretch(1);
  auto* cancel = pageButton(QStringLiteral("Cancel"), "text", 0, this);
  cancel->setObjectName(QStringLiteral("deletePropertyCancel"));
  delete_ = pageButton(QStringLiteral("Delete"), "filled", 0, this);
  delete_->setObjectName(QStringLiteral("deletePropertyConfirm"));
  delete_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; }")
                             .arg(cssColor(cs.error), cssColor(cs.onError)));
  frame.buttons->addWidget(cancel);
  frame.buttons->addWidget(delete_);
  // Push buttons in a dialog are auto-default unless told otherwise, so Enter could trigger one of
  // them. With both switched off, deleting takes a deliberate press.
  cancel->setAutoDefault(false);
  delete_->setAutoDefault(false);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(delete_, &QPushButton::clicked, this, [this] { brenk::spawn(deleteProperty()); });
  if (!fullPage_) adjustSize();
}

// The returned pointer dangles once the dialog has closed, because it deletes itself; callers that
// keep it need a QPointer. A null `context` gives a dialog without a parent.
DeletePropertyDialog* DeletePropertyDialog::open(brenk::ProviderContainer& container,
                                                 std::shared_ptr<brenk::Property> property, QWidget* context) {
  auto* dialog = new DeletePropertyDialog(container, std::move(property), context ? context->window() : nullptr);
  // The qualified name is needed because the static open() hides QDialog's own, which shows the
  // dialog modally and returns at once.
  dialog->QDialog::open();
  return dialog;
}

QCoro::Task<> DeletePropertyDialog::deleteProperty() {
  QPointer<DeletePropertyDialog> self(this);
  // Taken before the wait, since the parent cannot be asked for once the dialog is gone. It may
  // itself vanish meanwhile, hence the QPointer.
  QPointer<QWidget> host = parentWidget();
  std::exception_ptr failure;
  try {
    QCoro::Task<> deleting = container_.notifier(propertiesProvider).deleteProperty(property_);
    co_await std::move(deleting);
  } catch (...) {
    failure = std::current_exception();
  }
  // Must come before any use of members: the user may have closed the dialog during the wait, and
  // then neither outcome is reported.
  if (!self) co_return;
  if (failure) {
    showErrorToast(self, QStringLiteral("Error deleting property: ") + brenk::errorText(failure));
    co_return;
  }
  self->accept();
  showInfoToast(host, QStringLiteral("Property deleted successfully"));
}

}  // namespace kestrova
