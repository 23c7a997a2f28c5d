#include "brenk_common/widgets/save_file_dialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace brenk {

QCoro::Task<std::optional<QString>> DesktopSaveFileDialog::pickSavePath(QString title, QString suggestedName) {
  const QString path = QFileDialog::getSaveFileName(QApplication::activeWindow(), title,
                                                    QDir::home().filePath(suggestedName), QStringLiteral("All files (*)"));
  if (path.isEmpty()) co_return std::nullopt;
  co_return std::optional<QString>(path);
}

void DesktopSaveFileDialog::install() { setSaveFileDialog(std::make_shared<DesktopSaveFileDialog>()); }

}  // namespace brenk
