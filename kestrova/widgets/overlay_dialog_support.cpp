/*
 * Hands a ready dialog to the overlay as its content and does not pass the result on to the
 * caller.
 */
#include "kestrova/widgets/overlay_dialog_support.h"

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/overlay_dialog.h"

namespace kestrova {

void showDialogInOverlay(QWidget* context, QDialog* dialog) {
  brenk::spawn(brenk::showOverlayDialog<bool>(
      context, [dialog](QWidget*, brenk::OverlayComplete<bool> complete) -> QWidget* {
        // Acceptance completes the overlay with true, any other result with false.
        QObject::connect(dialog, &QDialog::finished, dialog, [complete](int result) { complete(result == QDialog::Accepted); });
        return dialog;
      }));
}

}  // namespace kestrova
