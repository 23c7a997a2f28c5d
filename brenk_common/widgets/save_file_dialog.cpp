/*
 * Asks for a save path with a modal file dialog, starting in the home directory, and registers
 * that dialog as the one downloads use.
 */
#include "brenk_common/widgets/save_file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

#include "brenk_common/widgets/file_dialog_fit.h"

namespace brenk {

QCoro::Task<std::optional<QString>> DesktopSaveFileDialog::pickSavePath(QString title, QString suggestedName) {
  QWidget* parent = QApplication::activeWindow();
  QFileDialog dialog(parent, title, QDir::home().filePath(suggestedName), QStringLiteral("All files (*)"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  fitFileDialogToScreen(dialog, parent);
  // exec() runs its own event loop, so the coroutine never suspends here; cancelling and an empty
  // selection both end as no path.
  const QString path = dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
  if (path.isEmpty()) co_return std::nullopt;
  co_return std::optional<QString>(path);
}

void DesktopSaveFileDialog::install() { setSaveFileDialog(std::make_shared<DesktopSaveFileDialog>()); }

}  // namespace brenk
