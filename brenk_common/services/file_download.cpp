/*
 * Asks the installed dialog for a path and writes the bytes there through QSaveFile.
 * triggerBrowserDownload only turns the outcome of saveBytesWithDialog into a yes or no; both need
 * a dialog set beforehand and raise StateError without one.
 */
#include "brenk_common/services/file_download.h"

#include <QSaveFile>
#include <algorithm>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {
std::shared_ptr<SaveFileDialog>& dialogSlot() {
  static std::shared_ptr<SaveFileDialog> dialog;
  return dialog;
}
}  // namespace

void setSaveFileDialog(std::shared_ptr<SaveFileDialog> dialog) { dialogSlot() = std::move(dialog); }
std::shared_ptr<SaveFileDialog> saveFileDialog() { return dialogSlot(); }

QString bareFileName(const QString& suggestedName) {
  // lastIndexOf gives -1 without a separator, so cut + 1 is 0 and the whole name stays;
  // "a/b\c.txt" gives "c.txt" and "reports/" gives "file".
  const qsizetype cut = std::max(suggestedName.lastIndexOf(QLatin1Char('/')), suggestedName.lastIndexOf(QLatin1Char('\\')));
  const QString name = suggestedName.mid(cut + 1).trimmed();
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return QStringLiteral("file");
  return name;
}

QCoro::Task<std::optional<QString>> saveBytesWithDialog(QByteArray bytes, QString suggestedName) {
  // The local pointer keeps the dialog alive during the await, even when another one is installed
  // meanwhile.
  const std::shared_ptr<SaveFileDialog> dialog = saveFileDialog();
  if (!dialog) throw StateError(QStringLiteral("No save-file dialog is available"));
  QCoro::Task<std::optional<QString>> picking = dialog->pickSavePath(QStringLiteral("Save file"), bareFileName(suggestedName));
  const std::optional<QString> path = co_await std::move(picking);
  if (!path || path->isEmpty()) co_return std::nullopt;
  QSaveFile file(*path);
  if (!file.open(QIODevice::WriteOnly)) {
    throw Error(QStringLiteral("Cannot write ") + *path + QStringLiteral(": ") + file.errorString());
  }
  // QSaveFile writes to a temporary file and commit puts it in place, so a failure before that
  // leaves an existing file as it was.
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    const QString reason = file.errorString();
    file.cancelWriting();
    throw Error(QStringLiteral("Cannot write ") + *path + QStringLiteral(": ") + reason);
  }
  co_return std::optional<QString>(*path);
}

QCoro::Task<bool> triggerBrowserDownload(QByteArray bytes, QString suggestedName) {
  QCoro::Task<std::optional<QString>> saving = saveBytesWithDialog(std::move(bytes), std::move(suggestedName));
  const std::optional<QString> path = co_await std::move(saving);
  co_return path.has_value();
}

}  // namespace brenk
