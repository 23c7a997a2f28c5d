#pragma once

#include <QHash>
#include <QImage>
#include <QListView>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <functional>
#include <memory>

#include "kestrova/screens/files/widgets/library_tile_model.h"

class QTimer;

namespace kestrova {

class MarkdownTextView;

// What the tiles of a list hand to their host. An absent action is not offered.
struct LibraryTileActions {
  std::function<void(const FolderItem&)> openFolder;
  std::function<void(const FolderItem&)> deleteFolder;
  std::function<void(const QString& normalizedPath, bool)> selectFolder;
  std::function<void(const brenk::AssessmentFile&)> tapFile;
  std::function<void(const brenk::AssessmentFile&)> downloadFile;
  std::function<void(const brenk::AssessmentFile&)> shareFile;
  std::function<void(const brenk::AssessmentFile&)> deleteFile;
  std::function<void(const QString& fileId, bool)> selectFile;  // none: no checkbox on files
  std::function<void(const brenk::AssessmentImage&)> tapImage;
  std::function<void(const brenk::AssessmentImage&)> downloadImage;
  std::function<void(const brenk::AssessmentImage&)> deleteImage;
  // Download and tap only for items with a stored object (the assessment's panel).
  bool objectActionsNeedObject = false;
};

// The parts of a tile a press can hit.
enum class TileHit { body, checkbox, menu, deleteButton, downloadButton, uid };

// A list of library tiles, painted: rows in the list form, cards of at most 180 px in columns
// 8 px apart in the grid form. Pictures load as their tiles come into view; the grid shows the
// first page of a PDF without a stored thumbnail, rendered once and stored as its thumbnail.
class LibraryTileView final : public QListView {
  Q_OBJECT

 public:
  explicit LibraryTileView(QWidget* parent = nullptr);
  ~LibraryTileView() override;

  LibraryTileModel* tileModel() const { return model_; }
  void setActions(LibraryTileActions actions);
  const LibraryTileActions& actions() const { return actions_; }
  void setViewModeOf(FilesViewMode mode);
  FilesViewMode filesViewMode() const { return mode_; }
  // Width : height of a grid card.
  void setGridAspect(double aspect);
  // Narrower than 600: the compact row.
  void setCompact(bool compact);
  bool isCompact() const { return compact_; }

  // The size of a grid card now (tests and the layout).
  QSize gridTileSize() const;
  // The areas of a tile at `rect` a press reaches, most specific first (the body last).
  QList<std::pair<TileHit, QRect>> hitAreas(int row, const QRect& rect) const;
  // The file menu's entries ("share", "download", "delete") by the actions given.
  QStringList fileMenuValues() const;
  // Runs what a press on that part of the row does (the menu entry's value for the menu).
  void trigger(int row, TileHit hit, const QString& menuValue = {});
  // The picture a grid tile shows now (null: its placeholder), and whether one is loading.
  QImage shownPicture(int row) const;
  bool isLoadingPicture(int row) const;
  // The description popup while it shows.
  QWidget* descriptionPopup() const;
  void showDescriptionFor(int row, const QPoint& globalPos);

 signals:
  // A picture of a tile arrived or failed (for hosts and tests).
  void picturesChanged();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  friend class LibraryTileDelegate;
  enum class PictureState { loading, shown, failed };
  struct Picture {
    PictureState state = PictureState::loading;
    QImage image;
  };
  QString pictureKey(const LibraryTile& tile) const;
  void requestPicture(const LibraryTile& tile);
  void relayoutGrid();
  // The mode's own margins, plus room at the bottom while the assistant's icon lies over the list.
  void applyViewportMargins();
  void openMenu(int row, const QPoint& globalPos);
  void copyUid(const QString& id);
  void updateSpinner();

  LibraryTileModel* model_;
  LibraryTileActions actions_;
  FilesViewMode mode_ = FilesViewMode::list;
  double gridAspect_ = 0.85;
  bool compact_ = false;
  QMargins ownViewportMargins_;
  QSize tileSize_;
  QHash<QString, Picture> pictures_;
  // Stored thumbnails learnt here, by file id, until the list brings the record with it.
  QHash<QString, std::shared_ptr<brenk::S3Object>> storedThumbnails_;
  QTimer* spinner_;
  int spinnerPhase_ = 0;
  QPointer<QWidget> popup_;
  int popupRow_ = -1;
  std::shared_ptr<bool> alive_;
};

}  // namespace kestrova
