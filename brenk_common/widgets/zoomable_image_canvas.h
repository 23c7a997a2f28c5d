#pragma once

#include <QImage>
#include <QPointF>
#include <QTransform>
#include <QWidget>
#include <optional>

namespace brenk {

// The picture area: the image fitted inside without cropping, then the view transform (the zoom
// buttons set a pure scaling; dragging pans and Ctrl+wheel or a pinch zooms between 0.5 and 4).
class ZoomableImageCanvas final : public QWidget {
  Q_OBJECT

 public:
  static constexpr double kMinScale = 0.5;
  static constexpr double kMaxScale = 4.0;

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

}  // namespace brenk
