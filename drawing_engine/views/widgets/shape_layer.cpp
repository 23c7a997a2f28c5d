/*
 * Draws a shape by drag: the start adds a new drawable to the controller, each update replaces it
 * with a resized copy, and the end normalises it and notifies the canvas. current_ links the three
 * calls and is null outside a drag, which makes stray updates and ends harmless no-ops.
 */
#include "drawing_engine/views/widgets/shape_layer.h"

#include <QWidget>
#include <cmath>

#include "drawing_engine/controllers/drawables/shape/shape_drawable.h"
#include "drawing_engine/views/widgets/painter_controller_widget.h"

namespace drawing {

ShapeLayer::ShapeLayer(QWidget* canvas, Notify notify) : canvas_(canvas), notify_(std::move(notify)) {}

PainterController& ShapeLayer::controller() const { return PainterControllerWidget::controllerOf(canvas_); }

bool ShapeLayer::isActive() const { return static_cast<bool>(controller().shapeFactory()); }

void ShapeLayer::onScaleStart(int pointerCount, QPointF focal) {
  auto& c = controller();
  const auto factory = c.shapeFactory();
  if (!factory || pointerCount >= 2) return;
  auto shape = factory->create(focal, c.settings()->shape().paint());
  c.addDrawables({shape});
  current_ = shape;
}

void ShapeLayer::onScaleUpdate(QPointF focal) {
  if (!current_) return;
  ObjectDrawablePtr next;
  if (auto line = std::dynamic_pointer_cast<const Sized1DDrawable>(current_)) {
    const double r = line->rotationAngle();
    // The end opposite the pointer stays put. A line at (10, 0) with length 10 and angle 0 has it
    // at (5, 0); a pointer at (5, 10) gives angle π/2, length 10 and centre (5, 5).
    const QPointF fixedEnd = line->position() - QPointF(std::cos(r), std::sin(r)) * line->length() / 2;
    const QPointF d = focal - fixedEnd;
    const double rotation = std::atan2(d.y(), d.x());
    const double length = std::hypot(d.x(), d.y());
    const QPointF position = fixedEnd + QPointF(std::cos(rotation), std::sin(rotation)) * length / 2;
    next = line->copyWith({.position = position, .rotation = rotation, .length = length});
  } else if (auto box = std::dynamic_pointer_cast<const Sized2DDrawable>(current_)) {
    const QSizeF s = box->size();
    // The size may turn negative, which keeps the starting corner recoverable: from corner (8, 8)
    // to pointer (2, 20) it is (-6, 12) with centre (5, 14), and 5 + 3, 14 - 6 is (8, 8) again.
    const QPointF corner = box->position() - QPointF(s.width() / 2, s.height() / 2);
    const QPointF size = focal - corner;
    next = box->copyWith({.position = corner + size / 2, .size = QSizeF(size.x(), size.y())});
  } else {
    return;
  }
  updateDrawable(current_, next);
  // The next update names this copy as the drawable to replace.
  current_ = next;
}

void ShapeLayer::onScaleEnd() {
  if (!current_) return;
  auto& c = controller();
  ObjectDrawablePtr finished = current_;
  if (auto box = std::dynamic_pointer_cast<const Sized2DDrawable>(current_)) {
    const QSizeF s = box->size();
    auto normalised = box->copyWith({.size = QSizeF(std::abs(s.width()), std::abs(s.height()))});
    // The host hears of the shape the canvas keeps: the one with a positive size.
    if (c.replaceDrawable(current_, normalised, false)) finished = normalised;
  }
  // Without drawOnce the settings stay as they are, and the next drag can draw another shape.
  if (c.settings()->shape().drawOnce()) c.setSettings(c.settings()->copyWith(c.settings()->shape().copyWith(nullptr)));
  notify_(SettingsUpdatedNotification());
  notify_(DrawableCreatedNotification(finished));
  current_.reset();
}

void ShapeLayer::updateDrawable(const ObjectDrawablePtr& oldDrawable, const ObjectDrawablePtr& newDrawable) {
  controller().replaceDrawable(oldDrawable, newDrawable, false);
}

}  // namespace drawing
