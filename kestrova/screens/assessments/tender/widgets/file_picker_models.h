#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>

#include "brenk_common/models/assessment_file.h"
#include "kestrova/services/providers/user_files_providers.h"
#include "kestrova/services/utils/app_utils.h"

namespace kestrova {

// Roles the picker's rows share.
enum FilePickerRole {
  kFilePickerSubtitleRole = Qt::UserRole + 1,  // the count line of a folder, the size and date of a file
  kFilePickerIdRole,                           // the folder's path, the file's id
  kFilePickerSelectedRole,                     // a file row in the selection
  kFilePickerTypeRole,                         // the file's SupportedFileType as an int
};

// "<n> file" for exactly one, "<n> files" otherwise.
QString folderCountText(int fileCount);
// The size as `formatFileSize` writes it and the creation time as the record holds it
// ("MMM d, yyyy HH:mm"), joined by "  ·  " when both are present.
QString libraryFileSubtitle(const brenk::AssessmentFile& file);
// The file's name, or "Unnamed file".
QString libraryFileName(const brenk::AssessmentFile& file);
SupportedFileType libraryFileType(const brenk::AssessmentFile& file);

// The library's folders, one row each.
class LibraryFolderListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void setFolders(QList<FolderItem> folders);
  const QList<FolderItem>& folders() const { return folders_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<FolderItem> folders_;
};

// One folder's files with the current selection.
class LibraryFileListModel : public QAbstractListModel {
 public:
  using QAbstractListModel::QAbstractListModel;
  void setFiles(QList<brenk::AssessmentFile> files);
  void setSelection(const QSet<QString>& ids);
  const QList<brenk::AssessmentFile>& files() const { return files_; }
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<brenk::AssessmentFile> files_;
  QSet<QString> selection_;
};

}  // namespace kestrova
