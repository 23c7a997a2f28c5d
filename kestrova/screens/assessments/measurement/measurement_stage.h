#pragma once

#include <QPixmap>
#include <QPointF>
#include <QWidget>
#include <vector>

namespace kestrova {

class MeasurementEditor;

// The labels and the polygon being placed, painted over the drawing canvas. While the polygon
// tool is on it takes the pointer: clicks add vertices, a click on the first vertex or a double
// click closes the polygon (3 vertices at least), Escape abandons it; otherwise the pointer
// passes through to the canvas.
class MeasurementOverlay : public QWidget {
  Q_OBJECT
 public:
  MeasurementOverlay(MeasurementEditor& editor, QWidget* parent);
  void setCapturing(bool capturing);
  // Vertices in canvas coordinates.
  const std::vector<QPointF>& draft() const { return draft_; }
  void abandonDraft();

  // How close (in pixels on screen) a click must come to the first vertex to close the polygon.
  static constexpr double kCloseDistance = 10;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void close();
  MeasurementEditor& editor_;
  std::vector<QPointF> draft_;
  QPointF hover_;
  bool hovering_ = false;
};

// The picture fitted "contain" with the canvas and the overlay stacked on it, all of its size.
class MeasurementStage : public QWidget {
  Q_OBJECT
 public:
  MeasurementStage(MeasurementEditor& editor, QWidget* parent);
  void setCanvas(QWidget* canvas);
  MeasurementOverlay* overlay() const { return overlay_; }
  // Where the picture is shown now, in this widget's coordinates (empty without a picture).
  QRectF fittedRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  MeasurementEditor& editor_;
  QPixmap scaled_;
  qint64 scaledKey_ = 0;
  QWidget* canvas_ = nullptr;
  MeasurementOverlay* overlay_ = nullptr;
};

}  // namespace kestrova
