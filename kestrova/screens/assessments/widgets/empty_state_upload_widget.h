#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include "brenk_common/models/assessment.h"
#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/assessments/widgets/upload_zone_parts.h"
#include "kestrova/services/providers/assessment_detail_state.h"

class QLabel;
class QVBoxLayout;

namespace kestrova {

class PendingUploadsList;

// The area photos are dropped on or clicked to browse: a primary-tinted box with a 2-pixel
// border, stronger while files are dragged over it. Accepts drags that carry local files.
class ImageUploadDropZone : public UploadDropTarget<QFrame> {
  Q_OBJECT

 public:
  explicit ImageUploadDropZone(QWidget* parent = nullptr);

 signals:
  void filesDropped(QList<QUrl> urls);
  void clicked();

 protected:
  bool takesDrag(const QMimeData* mime) const override;
  void draggingChanged() override;
  void paintEvent(QPaintEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QLabel* title_;
  QLabel* hint_;
};

// The workspace of an assessment without photos: an invitation to drop or pick photos, the
// basic-assessment rule, and the uploads under way with their phase. Everything goes through the
// assessment's workspace controller.
class EmptyStateUploadWidget : public QWidget {
  Q_OBJECT

 public:
  EmptyStateUploadWidget(brenk::ProviderContainer& container, brenk::Assessment assessment, QWidget* parent = nullptr);

  ImageUploadDropZone* dropZone() const { return dropZone_; }
  // Handles dropped items (local files only): documents are set aside with an info toast, a
  // basic assessment that would pass its limit gets the limit dialog, files above 50 MiB or
  // unreadable ones refuse the drop with an error toast; the rest upload concurrently.
  void handleDroppedFiles(const QList<QUrl>& urls);

  // The extensions of dropped files taken as photos (compared in lower case).
  static const QStringList& acceptedImageExtensions();

 signals:
  // A drop's handling has ended (tests wait for it).
  void dropHandled();

 private:
  QCoro::Task<> processDrop(QList<QUrl> urls);
  void showState(const AssessmentDetailState& state);

  QPointer<brenk::ProviderContainer> container_;
  brenk::Assessment assessment_;
  brenk::ProviderSubscription subscription_;
  ImageUploadDropZone* dropZone_;
  PendingUploadsList* pending_;
};

}  // namespace kestrova
