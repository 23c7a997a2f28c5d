#pragma once

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/models/damage_item.h"

namespace kestrova {

// The damage boxes of a photo, laid exactly over the shown picture: every box is in percent of the
// picture (left, top, right, bottom). Boxes are drawn in their items' colours, the selected one
// marked. The selected item's box can be moved (drag inside) or resized (drag a corner); its
// `boundingBox` changes in place and the box-changed callback runs once when the drag ends. In box
// creation mode a drag draws a new box, reported when at least 5 % wide and high.
class BoundingBoxOverlay : public QWidget {
  Q_OBJECT
 public:
  using ItemPtr = std::shared_ptr<brenk::DamageItem>;
  explicit BoundingBoxOverlay(QWidget* parent = nullptr);

  void setItems(QList<ItemPtr> items, ItemPtr selected);
  const QList<ItemPtr>& items() const { return items_; }
  void setOnBoxChanged(std::function<void(ItemPtr)> callback) { onBoxChanged_ = std::move(callback); }
  void setOnNewBox(std::function<void(QList<double>)> callback) { onNewBox_ = std::move(callback); }

  // Switches box creation mode; a change drops any drawing, move or resize under way.
  void setBoxCreationMode(bool on);
  bool boxCreationMode() const { return creating_; }
  bool isDragging() const { return drag_ != Drag::none; }

  // The rectangle of a box in widget coordinates.
  QRectF boxRect(const QList<double>& box) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  enum class Drag { none, draw, move, resize };
  QPointF toPercent(QPointF point) const;
  ItemPtr editableItem() const;

  QList<ItemPtr> items_;
  ItemPtr selected_;
  std::function<void(ItemPtr)> onBoxChanged_;
  std::function<void(QList<double>)> onNewBox_;
  bool creating_ = false;
  Drag drag_ = Drag::none;
  QPointF start_;    // percent
  QPointF current_;  // percent
  QList<double> original_;
  int corner_ = -1;  // 0 top left, 1 top right, 2 bottom right, 3 bottom left
};

}  // namespace kestrova
