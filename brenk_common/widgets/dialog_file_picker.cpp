/*
 * Answers a file pick request with a modal QFileDialog and hands back a description of each chosen
 * file. The request's type is turned into a name filter, the dialog is fitted to the screen before
 * it runs, and the chosen paths are then read one after another. A cancelled dialog gives no
 * value, while a file that cannot be opened for its data ends the whole pick with an error.
 */
#include "brenk_common/widgets/dialog_file_picker.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "brenk_common/widgets/file_dialog_fit.h"

namespace brenk {

namespace {

// Extensions must come without their dot: "png" and "jpg" give "*.png *.jpg".
QString patterns(const QStringList& extensions) {
  QStringList out;
  for (const QString& e : extensions) out.append(QStringLiteral("*.") + e);
  return out.join(QLatin1Char(' '));
}

}  // namespace

QString DialogFilePicker::nameFilter(const FilePickRequest& request) {
  static const QStringList images = {"jpg", "jpeg", "png", "gif", "webp", "bmp", "tiff", "heic"};
  static const QStringList video = {"mp4", "mov", "webm", "mkv", "avi"};
  static const QStringList audio = {"mp3", "wav", "flac", "ogg", "m4a", "aac", "amr", "webm"};
  switch (request.type) {
    case FileTypeFilter::image: return QStringLiteral("Images (%1)").arg(patterns(images));
    case FileTypeFilter::video: return QStringLiteral("Videos (%1)").arg(patterns(video));
    case FileTypeFilter::audio: return QStringLiteral("Audio (%1)").arg(patterns(audio));
    case FileTypeFilter::media: return QStringLiteral("Media (%1)").arg(patterns(images + video));
    case FileTypeFilter::custom:
      // A custom request with no list or an empty one falls through to all files, so the dialog
      // does not open with an empty pattern.
      if (request.allowedExtensions && !request.allowedExtensions->isEmpty()) {
        return QStringLiteral("Files (%1)").arg(patterns(*request.allowedExtensions));
      }
      [[fallthrough]];
    case FileTypeFilter::any: break;
  }
  return QStringLiteral("All files (*)");
}

QCoro::Task<std::optional<QList<PickedFile>>> DialogFilePicker::pickFiles(FilePickRequest request) {
  QWidget* parent = QApplication::activeWindow();
  QFileDialog dialog(parent, QString(), QString(), nameFilter(request));
  dialog.setFileMode(request.allowMultiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  fitFileDialogToScreen(dialog, parent);
  QStringList paths;
  // exec() runs its own event loop until the dialog closes, so the coroutine does not suspend here
  // and the application keeps handling events meanwhile.
  if (dialog.exec() == QDialog::Accepted) paths = dialog.selectedFiles();
  if (paths.isEmpty()) co_return std::nullopt;
  QList<PickedFile> files;
  for (const QString& path : paths) {
    QFileInfo info(path);
    PickedFile file;
    file.name = info.fileName();
    file.size = info.size();
    file.path = path;
    if (request.withData) {
      QFile f(path);
      if (!f.open(QIODevice::ReadOnly)) {
        // Leaves the loop at once, so files already gathered are dropped and the caller gets no
        // partial list.
        throw FilePickerError(QStringLiteral("read_failed"), QStringLiteral("Cannot read ") + info.fileName());
      }
      file.bytes = f.readAll();
    }
    files.append(file);
  }
  co_return files;
}

void DialogFilePicker::install() { FilePickerLock::setPicker(std::make_shared<DialogFilePicker>()); }

}  // namespace brenk
