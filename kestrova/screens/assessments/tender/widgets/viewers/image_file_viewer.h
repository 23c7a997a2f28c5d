#pragma once

#include <QImage>
#include <QTransform>
#include <QWidget>
#include <functional>
#include <optional>

#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_load.h"
#include "kestrova/screens/assessments/tender/widgets/viewers/viewer_pages.h"
#include "kestrova/screens/files/file_viewer_item.h"

class QLabel;

namespace kestrova {

// The picture area: the image fitted inside without cropping, then the view transform (the zoom
// buttons set a pure scaling; dragging pans and Ctrl+wheel or a pinch zooms between 0.5 and 4).
class ZoomableImageCanvas final : public QWidget {
  Q_OBJECT

 public:
  explicit ZoomableImageCanvas(QWidget* parent = nullptr);
  void setImage(QImage image);
  const QImage& image() const { return image_; }
  void setViewTransform(const QTransform& transform);
  const QTransform& viewTransform() const { return transform_; }
  // Zooms the view by `factor` about `anchor` (a gesture; the buttons' scale does not change).
  void gestureZoom(double factor, QPointF anchor);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  bool event(QEvent* event) override;

 private:
  QImage image_;
  QTransform transform_;
  std::optional<QPointF> dragFrom_;
};

// Shows an image file with zoom buttons (50 to 400 % in steps of 25), panning and gesture zoom,
// the percentage and "Fit", and "Measure" when the host gives a measure action.
class ImageFileViewer final : public QWidget {
  Q_OBJECT

 public:
  enum class Shown { loading, picture, undecodable, error };
  static constexpr double kMinScale = 0.5;
  static constexpr double kMaxScale = 4.0;
  static constexpr double kStep = 0.25;

  ImageFileViewer(FileViewerItem item, std::function<void()> onOpenMeasurement, QWidget* parent = nullptr);
  // Another item id loads again (the zoom stays); the same id changes nothing.
  void setItem(FileViewerItem item);
  void retry();
  void zoomIn();
  void zoomOut();
  void resetZoom();

  Shown shown() const { return shown_; }
  double scale() const { return scale_; }
  QString percentageText() const;
  std::optional<QString> errorText() const { return load_.error(); }
  ZoomableImageCanvas* canvas() const { return canvas_; }
  FileViewerToolbar* toolbar() const { return pages_.toolbar(); }

 signals:
  void loadFinished();

 private:
  void load();
  void decode(const QByteArray& bytes);
  void updateTransform();
  void refresh();
  void buildToolbarActions();

  FileViewerItem item_;
  std::function<void()> onOpenMeasurement_;
  bool undecodable_ = false;
  double scale_ = 1.0;
  Shown shown_ = Shown::loading;

  ViewerLoad load_;
  ViewerPages pages_;
  QLabel* percentage_ = nullptr;
  QWidget* undecodablePage_;
  ZoomableImageCanvas* canvas_;
};

}  // namespace kestrova
