#pragma once

#include <QFrame>
#include <QHash>
#include <QImage>
#include <QList>
#include <QString>

#include "kestrova/services/providers/assessment_detail_state.h"

class QLabel;
class QPushButton;

namespace brenk {
class ProgressRing;
}

namespace kestrova {

// One upload of the gallery's "Uploading" card: the picked photo cropped square (or a neutral
// tile) under a veil with the phase — a spinner and "Uploading..." or "Analyzing...", a check
// mark when done, "Error" with "Retry" when it failed.
class GalleryPendingTile : public QWidget {
  Q_OBJECT
 public:
  explicit GalleryPendingTile(const PendingImageUpload& upload, QWidget* parent = nullptr);
  // Follows a new phase of the same upload; the preview is decoded only once.
  void showUpload(const PendingImageUpload& upload);
  ImageUploadPhase phase() const { return phase_; }
  // The text under the indicator ("Uploading...", "Analyzing...", "Error"; empty when done).
  QString phaseText() const;
  QPushButton* retryButton() const { return retry_; }
  brenk::ProgressRing* spinner() const { return spinner_; }
  void applyTheme();

 signals:
  void retryRequested();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeChildren();

  ImageUploadPhase phase_;
  QImage preview_;
  brenk::ProgressRing* spinner_;
  QPushButton* retry_;
};

// The uploads still in flight, after the location groups: a card with a spinner, "Uploading"
// and the count, over a grid of tiles (two columns from 200 px) in upload order. One tile per
// upload id, updated in place as its phase moves on.
class PendingUploadsSection : public QFrame {
  Q_OBJECT
 public:
  explicit PendingUploadsSection(QWidget* parent = nullptr);
  void setUploads(const QList<PendingImageUpload>& uploads);
  GalleryPendingTile* tileFor(const QString& uploadId) const { return tiles_.value(uploadId); }
  QList<GalleryPendingTile*> tiles() const { return order_; }
  QLabel* countPill() const { return count_; }
  int columns() const;
  void applyTheme();
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override { return {280, heightForWidth(280)}; }

 signals:
  void retryRequested(const QString& uploadId);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void placeTiles();
  int headerHeight() const;

  QWidget* header_;
  brenk::ProgressRing* spinner_;
  QLabel* title_;
  QLabel* count_;
  QHash<QString, GalleryPendingTile*> tiles_;
  QList<GalleryPendingTile*> order_;
};

}  // namespace kestrova
