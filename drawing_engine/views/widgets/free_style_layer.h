#pragma once

#include <QPointF>
#include <functional>
#include <optional>

#include "drawing_engine/controllers/drawables/path/path_drawable.h"
#include "drawing_engine/controllers/notifications/painter_canvas_notification.h"

class QWidget;

namespace drawing {

class PainterController;

// Turns pointer movement into free-hand or eraser strokes. Active while the free-style mode is
// not none and no shape factory is set; then every pointer that lands on the canvas is taken,
// one at a time (a second pointer during a stroke is dropped). Each stroke is one undo step.
class FreeStyleLayer {
 public:
  using Notify = std::function<bool(const PainterCanvasNotification&)>;
  FreeStyleLayer(QWidget* canvas, Notify notify);

  bool isActive() const;
  bool isTracking() const { return detector_ && detector_->tracking; }
  // Called with the canvas's value at every change: drops the recogniser while inactive.
  void rebuild();

  // Raw pointer events of the canvas (global positions).
  void pointerDown(int pointer, QPointF globalPosition);
  void pointerMove(int pointer, QPointF globalPosition);
  void pointerUp(int pointer);

  // The stroke in progress, or none.
  const std::shared_ptr<const PathDrawable>& drawable() const { return drawable_; }

 private:
  struct DragGestureDetector {
    bool tracking = false;
    int pointer = -1;
  };
  void handleDragDown(QPointF globalPosition);
  void handleDragUpdate(QPointF globalPosition);
  void handleDragUp();
  QPointF globalToLocal(QPointF globalPosition) const;
  PainterController& controller() const;

  QWidget* canvas_;
  Notify notify_;
  std::optional<DragGestureDetector> detector_;
  std::shared_ptr<const PathDrawable> drawable_;
};

}  // namespace drawing
