#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "kestrova/screens/assessments/models/assessment_detail_models.h"
#include "kestrova/screens/assessments/workspace_neighbour_views.h"

class QLabel;
class QPushButton;
class QToolButton;

namespace kestrova {

class BoundingBoxOverlay;
class CachedS3ImageWidget;

// Everything an ImageViewer shows.
struct ImageViewerInputs {
  ImageData imageData;
  std::function<void()> onAuthenticityPressed;
  ImagePtr image;
  QList<DamageItemPtr> damageItems;  // the items of this photo
  DamageItemPtr selectedDamageItem;
  std::function<void(DamageItemPtr)> onDamageItemChanged;
  std::function<void(QList<double>)> onNewDamageBox;  // left, top, right, bottom in percent of the picture
  bool boxMode = false;
};

// The selected photo fitted whole into the view with its damage boxes laid exactly over the
// picture, the authenticity and verification buttons above it and, in box mode, a badge.
class ImageViewer : public QWidget {
  Q_OBJECT
 public:
  explicit ImageViewer(QWidget* parent = nullptr);
  void setInputs(ImageViewerInputs inputs);
  const ImageViewerInputs& inputs() const { return inputs_; }

  BoundingBoxOverlay* overlay() const { return overlay_; }
  CachedS3ImageWidget* picture() const { return picture_; }
  QPushButton* authenticityButton() const { return authenticity_; }
  QPushButton* verificationButton() const { return verification_; }
  QLabel* boxModeBadge() const { return badge_; }
  // The rectangle the picture takes inside the view (the whole content area before it loads).
  QRect fittedPictureRect() const;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void placeChildren();
  void syncBoxMode();

  ImageViewerInputs inputs_;
  CachedS3ImageWidget* picture_;
  BoundingBoxOverlay* overlay_;
  QPushButton* authenticity_;
  QPushButton* verification_;
  QLabel* badge_;
  bool shownOnce_ = false;
};

// The title of a photo view on one line ("Selected Image" without one), followed by a small
// spinner and "Processing..." in the primary colour while the service still works on the photo.
QWidget* photoViewTitle(const std::optional<QString>& title, bool isProcessing, QWidget* parent);

// The look of a photo view's box-mode toggle: off an add-box icon, "Add Damage Box"; on a crop
// frame, "Exit Box Mode", in the primary colour. `filled` puts the icon on a neutral (off) or
// primary (on) background.
void styleBoxModeToggle(QToolButton* toggle, bool on, bool filled);

}  // namespace kestrova
