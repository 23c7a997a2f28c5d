/*
 * Turns folder and file records into the texts, ids and types that the picker's rows show. The
 * free functions build the wording and fallbacks, and the two flat models hand the results out by
 * role, working them out on each request. Files and ticked ids are set separately, so a new file
 * list keeps the previous ticks until setSelection replaces them.
 */
#include "kestrova/screens/assessments/tender/widgets/file_picker_models.h"

#include <QLocale>

#include "brenk_common/models/s3_object.h"

namespace kestrova {

// Zero takes the plural: 0 gives "0 files", 1 gives "1 file".
QString folderCountText(int fileCount) {
  return QStringLiteral("%1 %2").arg(fileCount).arg(fileCount == 1 ? QStringLiteral("file") : QStringLiteral("files"));
}

QString libraryFileName(const brenk::AssessmentFile& file) {
  return file.name && !file.name->isEmpty() ? *file.name : QStringLiteral("Unnamed file");
}

// Either part may be missing: the separator appears when both exist, one alone stands by itself,
// and neither gives an empty string.
QString libraryFileSubtitle(const brenk::AssessmentFile& file) {
  const std::optional<QString> size = file.file ? formatFileSize(file.file->size) : std::nullopt;
  std::optional<QString> date;
  if (file.createdAt) {
    // As the record holds it: the wall-clock time written, not converted to local time.
    date = QLocale::c().toString(file.createdAt->toQDateTime(), QStringLiteral("MMM d, yyyy HH:mm"));
  }
  if (size && date) return *size + QStringLiteral("  \u00b7  ") + *date;
  return size.value_or(date.value_or(QString()));
}

// A record without a stored file is judged by its name alone.
SupportedFileType libraryFileType(const brenk::AssessmentFile& file) {
  return FileTypeUtils::detect(file.name, file.file ? file.file->contentType : std::nullopt,
                               file.file ? std::optional<QString>(file.file->key) : std::nullopt);
}

// The reset makes attached views drop their old indexes, so the list must be swapped between the
// two calls.
void LibraryFolderListModel::setFolders(QList<FolderItem> folders) {
  beginResetModel();
  folders_ = std::move(folders);
  endResetModel();
}

int LibraryFolderListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(folders_.size());
}

QVariant LibraryFolderListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= folders_.size()) return {};
  const FolderItem& folder = folders_[index.row()];
  switch (role) {
    // The full path serves as both title and id.
    case Qt::DisplayRole:
    case kFilePickerIdRole:
      return folder.path;
    case kFilePickerSubtitleRole:
      return folderCountText(folder.fileCount);
    default:
      return {};
  }
}

void LibraryFileListModel::setFiles(QList<brenk::AssessmentFile> files) {
  beginResetModel();
  files_ = std::move(files);
  endResetModel();
}

void LibraryFileListModel::setSelection(const QSet<QString>& ids) {
  selection_ = ids;
  // With three files this covers rows 0 to 2. An empty list is skipped, as it has no valid first
  // or last index.
  if (!files_.isEmpty()) emit dataChanged(index(0), index(int(files_.size()) - 1), {kFilePickerSelectedRole});
}

int LibraryFileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(files_.size());
}

QVariant LibraryFileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= files_.size()) return {};
  const brenk::AssessmentFile& file = files_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      return libraryFileName(file);
    case kFilePickerSubtitleRole:
      return libraryFileSubtitle(file);
    case kFilePickerIdRole:
      return file.id;
    case kFilePickerSelectedRole:
      return selection_.contains(file.id);
    case kFilePickerTypeRole:
      // Passed as a plain int, which the row delegate casts back to the enum.
      return int(libraryFileType(file));
    default:
      return {};
  }
}

}  // namespace kestrova
