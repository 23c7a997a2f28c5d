/*
 * Paints item boxes and turns left-button drags into new, moved or resized ones. A press stores
 * the start point and picks the drag mode, moves update the box or the preview, and the release
 * ends the drag and reports the result. Points and boxes are kept in percent and become pixels
 * only for painting and hit tests, so they follow the widget's size.
 */
#include "kestrova/screens/assessments/measurement/bounding_box_overlay.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

// Checked on release, so a plain click in creation mode reports no box. Resizing has its own lower
// limit of 1 %.
constexpr double kOverlayMinimumBoxPercent = 5.0;
// Twice the radius of the painted handles, so a near miss still grabs the corner.
constexpr double kOverlayCornerReach = 10.0;  // pixels

// The other methods index a box from 0 to 3 without checking, so they must only be given items
// that pass this test.
bool overlayHasBox(const BoundingBoxOverlay::ItemPtr& item) { return item && item->boundingBox && item->boundingBox->size() == 4; }

}  // namespace

BoundingBoxOverlay::BoundingBoxOverlay(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("boundingBoxOverlay"));
  setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(false);
}

void BoundingBoxOverlay::setItems(QList<ItemPtr> items, ItemPtr selected) {
  items_ = std::move(items);
  selected_ = std::move(selected);
  update();
}

void BoundingBoxOverlay::setBoxCreationMode(bool on) {
  if (on == creating_) return;
  creating_ = on;
  drag_ = Drag::none;
  corner_ = -1;
  setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
  update();
}

// Normalizing matters for the preview, whose start may lie right of or below its current point. In
// a widget 400 wide, 25 % becomes x = 100.
QRectF BoundingBoxOverlay::boxRect(const QList<double>& box) const {
  const double w = width() / 100.0;
  const double h = height() / 100.0;
  return QRectF(QPointF(box[0] * w, box[1] * h), QPointF(box[2] * w, box[3] * h)).normalized();
}

// Clamping holds a drag that leaves the widget at its edge: x = 500 at a width of 400 is 125 %,
// returned as 100. A zero width or height gives 0 rather than a division by zero.
QPointF BoundingBoxOverlay::toPercent(QPointF point) const {
  const double x = width() > 0 ? point.x() * 100.0 / width() : 0;
  const double y = height() > 0 ? point.y() * 100.0 / height() : 0;
  return {std::clamp(x, 0.0, 100.0), std::clamp(y, 0.0, 100.0)};
}

// Returns the entry of items_, not selected_ itself, so edits land in the object that is painted.
// Matching by id as well as by pointer finds the item when the list holds another object for it.
// The first match decides, even when it has no box.
BoundingBoxOverlay::ItemPtr BoundingBoxOverlay::editableItem() const {
  if (!overlayHasBox(selected_)) return nullptr;
  for (const ItemPtr& item : items_) {
    if (item == selected_ || (item && item->id == selected_->id)) return overlayHasBox(item) ? item : nullptr;
  }
  return nullptr;
}

void BoundingBoxOverlay::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const ItemPtr active = editableItem();
  for (const ItemPtr& item : items_) {
    if (!overlayHasBox(item)) continue;
    const bool marked = selected_ && item->id == selected_->id;
    QColor colour = item->color();
    const QRectF r = boxRect(*item->boundingBox);
    QColor fill = colour;
    fill.setAlphaF(marked ? 0.22 : 0.10);
    painter.setBrush(fill);
    painter.setPen(QPen(colour, marked ? 3 : 2));
    painter.drawRect(r);
    // Only the item that a press would edit gets corner handles.
    if (marked && item == active) {
      painter.setBrush(Qt::white);
      painter.setPen(QPen(colour, 2));
      for (const QPointF& corner : {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()}) {
        painter.drawEllipse(corner, 5, 5);
      }
    }
  }
  if (drag_ == Drag::draw) {
    const QColor primary = brenk::currentTheme().colorScheme.primary;
    QColor fill = primary;
    fill.setAlphaF(0.15);
    painter.setBrush(fill);
    painter.setPen(QPen(primary, 2, Qt::DashLine));
    painter.drawRect(boxRect({start_.x(), start_.y(), current_.x(), current_.y()}));
  }
}

void BoundingBoxOverlay::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const QPointF at = event->position();
  start_ = current_ = toPercent(at);
  if (creating_) {
    drag_ = Drag::draw;
    event->accept();
    update();
    return;
  }
  const ItemPtr item = editableItem();
  if (!item) return QWidget::mousePressEvent(event);
  const QRectF r = boxRect(*item->boundingBox);
  // The order must match the meaning of corner_, which mouseMoveEvent uses to pick the moving
  // edges. Corners are tested before the inside because their reach overlaps it.
  const QList<QPointF> corners{r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
  for (int i = 0; i < corners.size(); ++i) {
    if (QLineF(corners[i], at).length() <= kOverlayCornerReach) {
      drag_ = Drag::resize;
      corner_ = i;
      original_ = *item->boundingBox;
      event->accept();
      return;
    }
  }
  if (r.contains(at)) {
    drag_ = Drag::move;
    original_ = *item->boundingBox;
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void BoundingBoxOverlay::mouseMoveEvent(QMouseEvent* event) {
  if (drag_ == Drag::none) return QWidget::mouseMoveEvent(event);
  current_ = toPercent(event->position());
  if (drag_ == Drag::move || drag_ == Drag::resize) {
    const ItemPtr item = editableItem();
    if (!item) {
      drag_ = Drag::none;
      return;
    }
    // Each move starts again from the box at the press, so clamping at an edge does not add up
    // over the drag.
    QList<double> box = original_;
    if (drag_ == Drag::move) {
      const double w = original_[2] - original_[0];
      const double h = original_[3] - original_[1];
      // The size stays fixed and the box stops at the edge: {60, 10, 90, 30} dragged 20 to the
      // right has w = 30, so left is held at 70 and right at 100.
      const double left = std::clamp(original_[0] + current_.x() - start_.x(), 0.0, 100.0 - w);
      const double top = std::clamp(original_[1] + current_.y() - start_.y(), 0.0, 100.0 - h);
      box = {left, top, left + w, top + h};
    } else {
      const bool movesLeft = corner_ == 0 || corner_ == 3;
      const bool movesTop = corner_ == 0 || corner_ == 1;
      // The opposite edge stays put and the box keeps at least 1 %: with left 20 and right 60,
      // dragging the left edge to 75 gives 59.
      if (movesLeft) box[0] = std::min(current_.x(), box[2] - 1); else box[2] = std::max(current_.x(), box[0] + 1);
      if (movesTop) box[1] = std::min(current_.y(), box[3] - 1); else box[3] = std::max(current_.y(), box[1] + 1);
    }
    item->boundingBox = box;
  }
  event->accept();
  update();
}

void BoundingBoxOverlay::mouseReleaseEvent(QMouseEvent* event) {
  if (drag_ == Drag::none || event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
  const Drag ended = drag_;
  // Cleared before the callbacks run, so isDragging() is already false inside them.
  drag_ = Drag::none;
  corner_ = -1;
  current_ = toPercent(event->position());
  event->accept();
  update();
  if (ended == Drag::draw) {
    // Sorts the two points, so a drag from (60, 50) to (20, 10) reports {20, 10, 60, 50}.
    const double left = std::min(start_.x(), current_.x());
    const double right = std::max(start_.x(), current_.x());
    const double top = std::min(start_.y(), current_.y());
    const double bottom = std::max(start_.y(), current_.y());
    if (right - left >= kOverlayMinimumBoxPercent && bottom - top >= kOverlayMinimumBoxPercent && onNewBox_) {
      onNewBox_({left, top, right, bottom});
    }
    return;
  }
  const ItemPtr item = editableItem();
  // A press and release that left the box as it was is not reported.
  if (item && item->boundingBox != original_ && onBoxChanged_) onBoxChanged_(item);
}

}  // namespace kestrova
