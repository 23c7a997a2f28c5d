#pragma once

#include <QPointF>
#include <functional>

#include "drawing_engine/controllers/drawables/object_drawable.h"
#include "drawing_engine/controllers/notifications/painter_canvas_notification.h"

class QWidget;

namespace drawing {

class PainterController;

// Turns a one-pointer drag into one shape made by the shape settings' factory; active while a
// factory is set. The finished shape is one undo step, and the factory is cleared afterwards.
class ShapeLayer {
 public:
  using Notify = std::function<bool(const PainterCanvasNotification&)>;
  ShapeLayer(QWidget* canvas, Notify notify);

  bool isActive() const;

  // A scale gesture in the layer's coordinates.
  void onScaleStart(int pointerCount, QPointF localFocalPoint);
  void onScaleUpdate(QPointF localFocalPoint);
  void onScaleEnd();

  const ObjectDrawablePtr& currentShapeDrawable() const { return current_; }

 private:
  void updateDrawable(const ObjectDrawablePtr& oldDrawable, const ObjectDrawablePtr& newDrawable);
  PainterController& controller() const;

  QWidget* canvas_;
  Notify notify_;
  ObjectDrawablePtr current_;
};

}  // namespace drawing
