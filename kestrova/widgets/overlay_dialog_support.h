#pragma once

#include <QDialog>
#include <QWidget>

namespace kestrova {

// Shows the dialog over the window of `context` behind the dimmed barrier: a click on the
// barrier closes it, as does the dialog's own accept or reject. The dialog is deleted with the
// overlay.
void showDialogInOverlay(QWidget* context, QDialog* dialog);

}  // namespace kestrova
