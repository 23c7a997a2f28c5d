#pragma once

#include <QLabel>
#include <QTransform>
#include <QWidget>
#include <optional>

#include "kestrova/widgets/mermaid_mindmap_layout.h"

namespace kestrova {

class MindmapViewport;

// Shows a mind map written in the mind-map text format: the tree laid out in columns from the
// root at the left, coloured by branch, zoomable (0.3 to 3 times) and pannable. Text it cannot
// read is shown unchanged in a monospace font.
//
// Without a height the view is as high as the map fitted to its width; with one it has that
// height (infinity: all the room its parent gives).
class MermaidMindmap : public QWidget {
  Q_OBJECT

 public:
  explicit MermaidMindmap(QString source, std::optional<double> height = std::nullopt, QWidget* parent = nullptr);

  void setSource(const QString& source);
  const QString& source() const { return source_; }
  // Whether the source was read as a mind map (otherwise the raw text shows).
  bool isMap() const { return tree_.has_value(); }
  const mindmap::MindmapLayout& layout() const { return layout_; }
  // The layout size plus a 16-unit margin on each side.
  QSizeF contentSize() const;
  // The viewer's current zoom and pan.
  QTransform transformation() const;
  void setTransformation(const QTransform& transform);

  bool hasHeightForWidth() const override;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void rebuild();
  void fitIfNeeded();

  QString source_;
  std::optional<double> height_;
  std::optional<mindmap::MindmapNode> tree_;
  mindmap::MindmapLayout layout_;
  QLabel* raw_ = nullptr;
  MindmapViewport* viewport_ = nullptr;
  std::optional<std::pair<QSizeF, QSizeF>> lastFit_;
};

// The zoomable, pannable surface of a mind map: wheel zooms about the pointer, a drag pans.
class MindmapViewport : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMinScale = 0.3;
  static constexpr double kMaxScale = 3.0;

  explicit MindmapViewport(QWidget* parent = nullptr);
  void setMap(const mindmap::MindmapLayout* layout);
  QTransform transformation() const { return transform_; }
  void setTransformation(const QTransform& transform);
  // Zooms by `factor` keeping the point under `anchor` in place (the scale stays within limits).
  void zoomAt(const QPointF& anchor, double factor);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  const mindmap::MindmapLayout* layout_ = nullptr;
  QTransform transform_;
  std::optional<QPointF> dragFrom_;
};

}  // namespace kestrova
