/*
 * Grows a stroke by replacement: a press adds a drawable of one point, each accepted move swaps in
 * a copy with one more point, and the release announces the last version. detector_ remembers
 * which pointer draws, and drawable_ holds the version now in the controller, which the next
 * replacement needs as its old value. The pointer methods do not consult isActive(), so the caller
 * must.
 */
#include "drawing_engine/views/widgets/free_style_layer.h"

#include <QWidget>

#include "drawing_engine/views/widgets/painter_controller_widget.h"

namespace drawing {

FreeStyleLayer::FreeStyleLayer(QWidget* canvas, Notify notify) : canvas_(canvas), notify_(std::move(notify)) {}

PainterController& FreeStyleLayer::controller() const { return PainterControllerWidget::controllerOf(canvas_); }

bool FreeStyleLayer::isActive() const {
  const auto& settings = controller().settings();
  return settings->freeStyle().mode != FreeStyleMode::none && !settings->shape().factory();
}

void FreeStyleLayer::rebuild() {
  // A stroke under way keeps its detector, so its moves and release still get through after a mode
  // change.
  if (!isActive() && !isTracking()) detector_.reset();
}

void FreeStyleLayer::pointerDown(int pointer, QPointF globalPosition) {
  if (!detector_) detector_ = DragGestureDetector{};
  if (detector_->tracking) return;  // one pointer draws at a time
  detector_->tracking = true;
  detector_->pointer = pointer;
  handleDragDown(globalPosition);
}

void FreeStyleLayer::pointerMove(int pointer, QPointF globalPosition) {
  if (!isTracking() || detector_->pointer != pointer) return;
  handleDragUpdate(globalPosition);
}

void FreeStyleLayer::pointerUp(int pointer) {
  if (!isTracking() || detector_->pointer != pointer) return;
  handleDragUp();
  detector_->tracking = false;
  detector_->pointer = -1;
}

QPointF FreeStyleLayer::globalToLocal(QPointF globalPosition) const {
  const QPointF widgetPoint = canvas_->mapFromGlobal(globalPosition);
  // Undoes the viewport's transformation: at scale 2 and shift 10, widget x 110 becomes canvas x
  // 50.
  return controller().transformationController()->value().toTransform().inverted().map(widgetPoint);
}

void FreeStyleLayer::handleDragDown(QPointF globalPosition) {
  if (drawable_) return;
  auto& c = controller();
  const auto& settings = c.settings()->freeStyle();
  const QPointF point = globalToLocal(globalPosition);
  switch (settings.mode) {
    case FreeStyleMode::draw: {
      auto stroke = std::make_shared<FreeStyleDrawable>(std::vector<QPointF>{point}, settings.strokeWidth,
                                                        settings.color);
      c.addDrawables({stroke});
      drawable_ = stroke;
      break;
    }
    case FreeStyleMode::erase: {
      auto stroke = std::make_shared<EraseDrawable>(std::vector<QPointF>{point}, settings.strokeWidth);
      c.groupDrawables();
      c.addDrawables({stroke}, false);
      drawable_ = stroke;
      break;
    }
    case FreeStyleMode::none: break;
  }
}

void FreeStyleLayer::handleDragUpdate(QPointF globalPosition) {
  if (!drawable_) return;
  auto path = drawable_->path();
  path.push_back(globalToLocal(globalPosition));
  std::shared_ptr<const PathDrawable> next;
  if (auto stroke = std::dynamic_pointer_cast<const FreeStyleDrawable>(drawable_)) {
    next = stroke->copyWith(std::move(path));
  } else {
    next = std::make_shared<EraseDrawable>(std::move(path), drawable_->strokeWidth());
  }
  // Passing false keeps the added point from becoming an undo step of its own.
  controller().replaceDrawable(drawable_, next, false);
  drawable_ = next;
}

void FreeStyleLayer::handleDragUp() {
  if (!drawable_) return;
  auto finished = drawable_;
  // Cleared before the notification, so a listener finds no stroke in progress, although
  // isTracking() is still true until pointerUp() returns.
  drawable_.reset();
  notify_(DrawableCreatedNotification(finished));
}

}  // namespace drawing
