#pragma once

#include "drawing_engine/controllers/drawables/object_drawable.h"

namespace drawing {

// Sent by a canvas layer up to the canvas.
class PainterCanvasNotification {
 public:
  virtual ~PainterCanvasNotification() = default;
};

// A layer changed the controller's settings.
class SettingsUpdatedNotification : public PainterCanvasNotification {};

class DrawableNotification : public PainterCanvasNotification {
 public:
  explicit DrawableNotification(DrawablePtr drawable) : drawable_(std::move(drawable)) {}
  const DrawablePtr& drawable() const { return drawable_; }

 private:
  DrawablePtr drawable_;
};

// A layer finished creating a drawable.
class DrawableCreatedNotification : public DrawableNotification {
 public:
  using DrawableNotification::DrawableNotification;
};

// A layer deleted a drawable.
class DrawableDeletedNotification : public DrawableNotification {
 public:
  using DrawableNotification::DrawableNotification;
};

// A tap is about to select another object drawable (or none, on the background).
class SelectedObjectDrawableUpdatedNotification : public DrawableNotification {
 public:
  explicit SelectedObjectDrawableUpdatedNotification(ObjectDrawablePtr drawable)
      : DrawableNotification(drawable), object_(std::move(drawable)) {}
  const ObjectDrawablePtr& objectDrawable() const { return object_; }

 private:
  ObjectDrawablePtr object_;
};

// The selected object drawable was tapped again.
class ObjectDrawableReselectedNotification : public DrawableNotification {
 public:
  explicit ObjectDrawableReselectedNotification(ObjectDrawablePtr drawable)
      : DrawableNotification(drawable), object_(std::move(drawable)) {}
  const ObjectDrawablePtr& objectDrawable() const { return object_; }

 private:
  ObjectDrawablePtr object_;
};

}  // namespace drawing
