/*
 * Caps a file dialog's size to a share of the screen's available area.
 */
#include "brenk_common/widgets/file_dialog_fit.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace brenk {

QSize fileDialogSizeWithin(const QSize& wanted, const QRect& available) {
  if (available.isEmpty()) return wanted;
  // With 1920x1080 available, a wish of 900x1200 becomes 900x864.
  return {std::min(wanted.width(), available.width() * 9 / 10), std::min(wanted.height(), available.height() * 4 / 5)};
}

void fitFileDialogToScreen(QFileDialog& dialog, const QWidget* near) {
  QScreen* screen = near ? near->screen() : nullptr;
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QSize wanted = dialog.size().expandedTo(dialog.sizeHint());
  // The minimum size hint is applied last, so it wins over the cap on a very small screen.
  dialog.resize(fileDialogSizeWithin(wanted, screen->availableGeometry()).expandedTo(dialog.minimumSizeHint()));
}

}  // namespace brenk
