#pragma once

#include <QDialog>
#include <QList>
#include <functional>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/workspace_neighbour_views.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace kestrova {

class ImageViewer;

// What the enlarged view is opened with. The damage items, the selected item and the photos
// come from the workspace controller of `assessmentId`, followed while the view is open.
struct EnlargedMainContentInputs {
  std::function<void(DamageTag)> onDamageTagSelected;
  std::function<void(DamageTag)> onDamageTagDetails;
  std::function<void(DamageTag)> onDamageTagEdit;  // absent for a snapshot
  std::function<void(DamageTag)> onDamageTagDelete;
  ImageData imageData;
  std::function<void()> onAuthenticityPressed;
  std::optional<QString> title;
  bool isProcessing = false;
  ImagePtr selectedImage;
  std::function<void(DamageItemPtr)> onDamageItemChanged;
  std::function<void(QList<double>)> onNewDamageBox;
  std::function<void(std::function<void()>)> onRegisterExitBoxMode;
  std::function<QCoro::Task<>(ImagePtr)> onSwitchImage;
  QString assessmentId;
};

// The selected photo over the whole window: a header (minimize, title, box-mode toggle, close),
// and a card 95 % of the window wide with the workspace's damage tags and the photo with its
// boxes. Tags, boxes and the active box always come from the followed controller state, so a
// tag's index addresses the item it was made from. It keeps a box mode of its own; a drawn box
// switches it off before the box is handed on. Once shown it registers its exit-box-mode
// operation with the host; the operation does nothing once the view is closed.
class EnlargedMainContentDialog : public QDialog {
  Q_OBJECT
 public:
  EnlargedMainContentDialog(brenk::ProviderContainer& container, EnlargedMainContentInputs inputs,
                            QWidget* parent = nullptr);
  ~EnlargedMainContentDialog() override;

  bool boxMode() const { return boxMode_; }
  // Leaves box mode while the view is open; does nothing otherwise.
  void exitBoxMode();

  QToolButton* boxModeToggle() const { return boxToggle_; }
  QToolButton* minimizeButton() const { return minimize_; }
  QToolButton* closeButton() const { return close_; }
  ImageViewer* imageViewer() const { return viewer_; }
  QWidget* damageTagsView() const { return tags_; }
  QWidget* card() const { return card_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void follow(const AssessmentDetailState& state);
  void setBoxMode(bool on);
  void refreshViewer();
  void refreshTags();
  void handleNewDamageBox(QList<double> box);
  void handleDamageTagSelection(const DamageTag& tag);
  void fitToHost();

  brenk::ProviderContainer& container_;
  EnlargedMainContentInputs inputs_;
  bool boxMode_ = false;
  bool registered_ = false;
  QList<DamageItemPtr> damageItems_;
  DamageItemPtr selectedDamageItem_;
  QList<ImagePtr> images_;
  brenk::ProviderSubscription stateHold_;

  QToolButton* minimize_;
  QToolButton* boxToggle_;
  QToolButton* close_;
  QWidget* card_;
  QVBoxLayout* tagsSlot_;
  QWidget* tags_ = nullptr;
  ImageViewer* viewer_;
};

}  // namespace kestrova
