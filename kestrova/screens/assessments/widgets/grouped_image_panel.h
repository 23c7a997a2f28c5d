#pragma once

#include <QDialog>
#include <QFrame>
#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/models/image_location_groups.h"
#include "kestrova/screens/assessments/workspace_neighbour_views.h"

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMimeData;
class QPropertyAnimation;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QVariantAnimation;
class QVBoxLayout;

namespace kestrova {

class CachedS3ImageWidget;
class LocationGroupCard;
class PendingUploadsSection;

// One photo of the gallery: the picture cropped square, the selection control, the menu, the
// UID and the authenticity badge. Kept per photo id across updates, so a change of the
// workspace reloads no picture.
class ImageThumbnail : public QFrame {
  Q_OBJECT
 public:
  ImageThumbnail(ImagePtr image, QWidget* parent = nullptr);
  void showImage(ImagePtr image, bool shown, bool multiSelected, bool draggable, bool withEdit, bool withDelete);
  const ImagePtr& image() const { return image_; }
  bool isDraggable() const { return draggable_; }
  QLabel* uidLabel() const { return uid_; }
  QLabel* authenticityBadge() const { return badge_; }
  QToolButton* selectButton() const { return select_; }
  QToolButton* menuButton() const { return menu_; }
  CachedS3ImageWidget* picture() const { return picture_; }

 signals:
  void tapped();
  void selectionToggled();
  void editMetadataRequested();
  void deleteRequested();
  void moveRequested();
  // The pointer left the start distance with the button held on a draggable photo.
  void dragStarted(QPoint grabbedAt);
  // The button was held without moving for the press-and-hold interval (no tap follows).
  void longPressed();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeOverlays();

  ImagePtr image_;
  CachedS3ImageWidget* picture_;
  QToolButton* select_;
  QToolButton* menu_;
  QLabel* checked_;
  QLabel* uid_;
  QLabel* badge_;
  QTimer* holdTimer_;
  QString appliedLook_;   // what the thumbnail shows now, to skip unchanged updates
  QString shownPicture_;  // the stored object the picture shows
  bool picturePlaced_ = false;
  bool draggable_ = true;
  bool pressed_ = false;
  QPoint pressedAt_;
};

// The assessment's photos grouped by location, with the authenticity legend, the multi-selection
// and its action bar. Follows every change of the workspace in place. A large gallery builds the
// thumbnails on its first screen at once and the others in short turns of the event loop once
// that screen has been painted (those scrolled into view first), each group keeping the room of
// all its photos meanwhile.
class GroupedImagePanel : public GalleryView {
  Q_OBJECT
 public:
  GroupedImagePanel(brenk::ProviderContainer& container, QWidget* parent = nullptr);
  void setInputs(GalleryInputs inputs) override;

  const QSet<QString>& selectedImageIds() const { return selectedIds_; }
  void toggleImageSelection(const ImagePtr& image);
  void clearSelection();
  // The multi-selected photos in the order of the inputs.
  QList<ImagePtr> selectedImages() const;
  bool basicAssessmentImageLimitReached() const;

  // The photo's thumbnail; asking for one still to be built builds every one still to be built.
  ImageThumbnail* thumbnailFor(const QString& imageId);
  QList<LocationGroupCard*> groupCards() const;
  QWidget* selectionBar() const { return selectionBar_; }
  QPushButton* uploadButton() const { return upload_; }
  PendingUploadsSection* pendingSection() const { return pending_; }
  // Puts a failed upload back into the uploading phase and runs it again.
  void retryPendingUpload(const QString& uploadId);

  // Writes `location` (none clears it) to each photo in turn, then hands them to the host.
  QCoro::Task<> updateGroupLocation(QList<ImagePtr> images, std::optional<QString> location);
  // Moves the multi-selection through the move sheet; the selection is cleared afterwards.
  QCoro::Task<> moveSelectedImages();
  // Writes the location of the group `label` to one photo ("No Location" clears it).
  QCoro::Task<> relocateImage(ImagePtr image, QString label);

  // A drag of one photo from this panel: begun before the drag runs, ended after it, whatever
  // its outcome. Group cards accept drops only in between.
  void beginImageDrag(const ImagePtr& image);
  void endImageDrag();
  const ImagePtr& draggingImage() const { return draggingImage_; }
  const std::optional<QString>& dragOverLocation() const { return dragOverLocation_; }
  // The MIME type of a dragged photo (its id).
  static QString imageMimeType();

 signals:
  // A location write has ended (tests wait for it).
  void locationUpdateFinished();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // A thumbnail still to be built: the photo, its group card (by lower-case label) and its cell.
  struct PendingThumbnail {
    ImagePtr image;
    QString cardKey;
    int cell = 0;
  };
  void render();
  ImageThumbnail* createThumbnail(const ImagePtr& image, LocationGroupCard* card);
  void presentThumbnail(ImageThumbnail* thumbnail, const ImagePtr& image);
  void buildPendingThumbnail(const PendingThumbnail& pending);
  // Builds thumbnails still to be built for up to `budgetMs` (all of them when negative).
  void buildPendingThumbnails(qint64 budgetMs);
  void buildPendingInView();
  void renderSelectionBar();
  void fadeSelectionBar(bool in);
  void followController();
  void applyTheme();
  void startUpload(std::optional<QString> location, std::optional<QString> name, std::optional<QString> description);
  void openLocationDialog(const QString& current, QList<ImagePtr> images);
  void confirmDelete(const ImagePtr& image);
  void runDrag(ImageThumbnail* thumbnail, QPoint grabbedAt);
  void setDragOver(std::optional<QString> label);
  bool acceptsDrop(const QMimeData* mime, const QString& label) const;
  void wireCard(LocationGroupCard* card);

  QPointer<brenk::ProviderContainer> container_;
  QSet<QString> selectedIds_;
  QHash<QString, ImageThumbnail*> thumbnails_;
  QList<PendingThumbnail> pendingThumbnails_;  // in the order shown
  QTimer* pendingTimer_;
  bool listPainted_ = false;  // the list has been painted once: building the rest may begin
  QHash<QString, LocationGroupCard*> cards_;  // by lower-case label
  QLabel* title_;
  QPushButton* upload_;
  QList<QLabel*> legendDots_;  // genuine, uncertain, generated
  QList<QLabel*> legendTexts_;
  QScrollArea* scroll_;
  QWidget* list_;
  QVBoxLayout* listColumn_;
  QWidget* empty_;
  QLabel* emptyIcon_;
  PendingUploadsSection* pending_;
  QWidget* selectionBar_;
  QLabel* selectionCount_;
  QToolButton* clearSelection_;
  QGraphicsOpacityEffect* selectionFade_;
  QPropertyAnimation* selectionAnimation_;
  bool selectionBarShown_ = false;
  brenk::ProviderSubscription controllerSubscription_;
  QString followedAssessmentId_;
  ImagePtr draggingImage_;
  std::optional<QString> dragOverLocation_;
};

// One location of the gallery: its header with the count and actions, and its photos in a grid
// (two columns from 272 px inside the card). A cell whose thumbnail is still to be built (a null
// entry) stays empty until it is filled.
class LocationGroupCard : public QFrame {
  Q_OBJECT
 public:
  LocationGroupCard(QWidget* parent = nullptr);
  void setGroup(const QString& label, const QList<ImageThumbnail*>& thumbnails);
  void fillCell(int cell, ImageThumbnail* thumbnail);
  // Where the cell stands in the card, at the card's width.
  QRect cellRect(int cell) const;
  const QString& label() const { return label_; }
  QLabel* countPill() const { return count_; }
  QLabel* titleLabel() const { return title_; }
  int columns() const;
  int headerHeight() const;
  // The drop highlight, faded in and out over 200 ms.
  void setHighlighted(bool on);
  bool isHighlighted() const { return highlighted_; }
  // How far the highlight has faded in (0 plain, 1 highlighted).
  double highlightLevel() const { return highlightLevel_; }
  // Below 110 px of header row the two action buttons give way to one menu button, made the first
  // time the header is that narrow (none before).
  bool showsCompactActions() const;
  QToolButton* compactActionsButton() const { return compact_; }
  void applyTheme();
  // Set by the panel: whether a drag may drop here, and what hovering and dropping do.
  std::function<bool(const QMimeData*)> acceptsDrop;
  std::function<void(bool over)> onDragOver;
  std::function<void()> onDrop;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {280, heightForWidth(280)}; }

 signals:
  void editRequested();
  void addImagesRequested();

 protected:
  // The header's height follows its style (a theme switch restyles it): the card takes its new
  // height and moves its cells with it.
  bool event(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void placeThumbnails();
  void applyDecoration();
  void placeActions();
  void makeCompactActions();

  QString label_;
  QWidget* header_;
  QLabel* icon_;
  QLabel* title_;
  QObject* titleFitter_ = nullptr;  // keeps the title's words whole or ends it in an ellipsis
  QLabel* count_;
  QToolButton* edit_;
  QToolButton* add_;
  QToolButton* compact_ = nullptr;
  QHBoxLayout* actionsRow_;
  QVariantAnimation* highlightAnimation_;
  QList<ImageThumbnail*> thumbnails_;
  bool highlighted_ = false;
  double highlightLevel_ = 0;
  int placedHeaderHeight_ = -1;  // the header height the cells were last placed below
};

// The dialog that asks for a location name: the trimmed text, or none when cancelled. "No Location"
// opens with an empty field.
QCoro::Task<std::optional<QString>> askLocationName(QWidget* context, QString currentLocation, int imageCount);

// The sheet that moves the multi-selection: a new location typed in, or one of the existing
// labels; none when dismissed.
class MoveImagesLocationSheet : public QDialog {
  Q_OBJECT
 public:
  MoveImagesLocationSheet(const QStringList& existingLocations, int imageCount, QWidget* parent = nullptr);
  const std::optional<QString>& chosenLocation() const { return chosen_; }
  QLineEdit* newLocationField() const { return field_; }
  static QCoro::Task<std::optional<QString>> show(QWidget* context, QStringList existingLocations, int imageCount);

 private:
  void submitNewLocation();
  void choose(const QString& label);

  QLineEdit* field_;
  std::optional<QString> chosen_;
};

}  // namespace kestrova
