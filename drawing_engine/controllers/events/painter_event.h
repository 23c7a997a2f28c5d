#pragma once

#include <memory>

namespace drawing {

// Something a controller tells its canvas's layers, delivered after the operation that sent it.
class PainterEvent {
 public:
  virtual ~PainterEvent() = default;
};
using PainterEventPtr = std::shared_ptr<const PainterEvent>;

// The selected object drawable has left the canvas.
class SelectedObjectDrawableRemovedEvent : public PainterEvent {};

}  // namespace drawing
