#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

namespace brenk {

// The platform's save-file dialog: the path the user picked, or none when it was closed
// without a choice.
class SaveFileDialog {
 public:
  virtual ~SaveFileDialog() = default;
  virtual QCoro::Task<std::optional<QString>> pickSavePath(QString title, QString suggestedName) = 0;
};

// The dialog the downloads use (start-up installs the desktop one; tests their own).
void setSaveFileDialog(std::shared_ptr<SaveFileDialog> dialog);
std::shared_ptr<SaveFileDialog> saveFileDialog();

// The bare file name of a suggested name: the part after the last "/" or "\"; "file" when
// nothing usable is left ("", ".", "..").
QString bareFileName(const QString& suggestedName);

// Lets the user save the bytes: the dialog titled "Save file" with the bare suggested name; the
// picked file is written whole (created or replaced, never left half-written); a closed dialog
// writes nothing. Answers whether a file was written; failures of the dialog or of the write
// reach the caller.
QCoro::Task<bool> triggerBrowserDownload(QByteArray bytes, QString suggestedName);
// The same, answering the path the file was written to, or none when the dialog was closed.
QCoro::Task<std::optional<QString>> saveBytesWithDialog(QByteArray bytes, QString suggestedName);

}  // namespace brenk
