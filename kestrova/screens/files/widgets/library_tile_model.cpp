/*
 * Holds the flat list of tiles behind the library views and answers what each row shows and
 * whether it is selected. Tiles and selection are set separately, and the selection is matched by
 * file id or folder path, so it survives a new list of tiles.
 */
#include "kestrova/screens/files/widgets/library_tile_model.h"

#include "kestrova/services/files/files_library_rules.h"

namespace kestrova {

// Each factory fills only the member that belongs to its kind; the others keep their defaults, so
// readers have to check kind first.
LibraryTile LibraryTile::ofHeader(QString title) {
  LibraryTile tile;
  tile.kind = Kind::header;
  tile.header = std::move(title);
  return tile;
}

LibraryTile LibraryTile::ofFolder(FolderItem folder) {
  LibraryTile tile;
  tile.kind = Kind::folder;
  tile.folder = std::move(folder);
  return tile;
}

LibraryTile LibraryTile::ofFile(brenk::AssessmentFile file) {
  LibraryTile tile;
  tile.kind = Kind::file;
  tile.file = std::move(file);
  return tile;
}

LibraryTile LibraryTile::ofImage(brenk::AssessmentImage image) {
  LibraryTile tile;
  tile.kind = Kind::image;
  tile.image = std::move(image);
  return tile;
}

// The reset invalidates old indexes and row numbers, and the view listens for it to lay out again.
void LibraryTileModel::setTiles(QList<LibraryTile> tiles) {
  beginResetModel();
  tiles_ = std::move(tiles);
  endResetModel();
}

// Folder paths must arrive normalised, since isSelected normalises only the tile's side. With no
// tiles there is no last row to name in the signal, hence the check.
void LibraryTileModel::setSelection(QStringList fileIds, QStringList folderPaths) {
  selectedFileIds_ = std::move(fileIds);
  selectedFolderPaths_ = std::move(folderPaths);
  if (!tiles_.isEmpty()) emit dataChanged(index(0), index(int(tiles_.size()) - 1), {SelectedRole});
}

void LibraryTileModel::setFileSubtitles(bool shown) {
  fileSubtitles_ = shown;
  if (!tiles_.isEmpty()) emit dataChanged(index(0), index(int(tiles_.size()) - 1), {SubtitleRole});
}

// Headers and images cannot be selected.
bool LibraryTileModel::isSelected(const LibraryTile& tile) const {
  switch (tile.kind) {
    case LibraryTile::Kind::file: return selectedFileIds_.contains(tile.file.id);
    case LibraryTile::Kind::folder: return selectedFolderPaths_.contains(normalizeFolderPath(tile.folder.path));
    default: return false;
  }
}

int LibraryTileModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(tiles_.size()); }

QVariant LibraryTileModel::data(const QModelIndex& index, int role) const {
  // An invalid or out-of-range index yields an empty value, which keeps the list access below
  // within bounds.
  if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
  const LibraryTile& tile = tiles_[index.row()];
  switch (role) {
    case Qt::DisplayRole:
      switch (tile.kind) {
        case LibraryTile::Kind::header: return tile.header;
        case LibraryTile::Kind::folder: return tile.folder.path;
        case LibraryTile::Kind::file: return libraryDisplayName(tile.file);
        case LibraryTile::Kind::image: return imageDisplayName(tile.image);
      }
      return {};
    case KindRole: return int(tile.kind);
    case SelectedRole: return isSelected(tile);
    case SubtitleRole:
      return tile.kind == LibraryTile::Kind::file && fileSubtitles_ ? QVariant(logicalFilePath(tile.file)) : QVariant();
    // Trimming makes a description of nothing but spaces count as empty.
    case DescriptionRole:
      return tile.kind == LibraryTile::Kind::file ? QVariant(tile.file.description.value_or(QString()).trimmed())
                                                  : QVariant();
    default: return {};
  }
}

}  // namespace kestrova
