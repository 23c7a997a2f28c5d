#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QStringList>

#include "brenk_common/models/assessment_file.h"
#include "brenk_common/models/assessment_image.h"
#include "kestrova/services/providers/user_files_providers.h"

namespace kestrova {

// One entry of a files list: a section header, a folder of the library, a document or a photo.
struct LibraryTile {
  enum class Kind { header, folder, file, image };
  Kind kind = Kind::file;
  QString header;
  FolderItem folder;
  brenk::AssessmentFile file;
  brenk::AssessmentImage image;

  static LibraryTile ofHeader(QString title);
  static LibraryTile ofFolder(FolderItem folder);
  static LibraryTile ofFile(brenk::AssessmentFile file);
  static LibraryTile ofImage(brenk::AssessmentImage image);
};

// The entries of a files list with the selection of files (by id) and folders (by normalised
// path), both in the order they were chosen.
class LibraryTileModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Role { KindRole = Qt::UserRole + 1, SelectedRole, SubtitleRole, DescriptionRole };
  using QAbstractListModel::QAbstractListModel;

  void setTiles(QList<LibraryTile> tiles);
  void setSelection(QStringList fileIds, QStringList folderPaths);
  const QList<LibraryTile>& tiles() const { return tiles_; }
  const LibraryTile& tile(int row) const { return tiles_[row]; }
  bool isSelected(const LibraryTile& tile) const;
  // The second line of a file when the list shows the file's place in the library.
  void setFileSubtitles(bool shown);
  bool fileSubtitles() const { return fileSubtitles_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;

 private:
  QList<LibraryTile> tiles_;
  QStringList selectedFileIds_;
  QStringList selectedFolderPaths_;
  bool fileSubtitles_ = false;
};

}  // namespace kestrova
