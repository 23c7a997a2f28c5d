#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "drawing_engine/controllers/drawables/paint.h"
#include "drawing_engine/controllers/drawables/text_style.h"
#include "drawing_engine/controllers/factories/shape_factory.h"
#include "drawing_engine/controllers/settings/focus_node.h"
#include "drawing_engine/controllers/settings/haptic_feedback_settings.h"

namespace drawing {

// What the free-style layer does with a pointer: nothing, draw strokes, or erase.
enum class FreeStyleMode { none, draw, erase };
QString toString(FreeStyleMode mode);

struct FreeStyleSettings {
  FreeStyleMode mode = FreeStyleMode::none;
  QColor color = Qt::black;  // of new free-hand strokes
  double strokeWidth = 5;    // of new free-hand and eraser strokes
};

struct ObjectLayoutAssistSettings {
  bool enabled = true;
  HapticFeedbackSettings hapticFeedback = HapticFeedbackSettings::medium;
  double positionEnterDistance = 1.0;  // pixels
  double positionExitDistance = 10.0;
  double rotationEnterAngle = M_PI / 80;  // radians
  double rotationExitAngle = M_PI / 16;
};

struct ObjectSettings {
  ObjectLayoutAssistSettings layoutAssist;
  std::function<bool()> enlargeControlsRule;
  std::function<bool()> showScaleRotationControlsRule;
};

// The object settings every canvas of the program uses: assists on with medium haptics, snapping
// within 1 px (released beyond 10 px) and π/80 (released beyond π/16); large controls and no corner
// controls on touch platforms, normal controls with corner controls on the desktop.
const ObjectSettings& defaultObjectSettings();

struct TextSettings {
  TextStyle textStyle;           // of texts applied by the text editor
  QPointer<FocusNode> focusNode; // of the editor's field; none: the editor makes its own
};

class ShapeSettings {
 public:
  ShapeSettings(ShapeFactoryPtr factory = nullptr, bool drawOnce = true, std::optional<Paint> paint = std::nullopt)
      : factory_(std::move(factory)), drawOnce_(drawOnce), paint_(std::move(paint)) {}
  const ShapeFactoryPtr& factory() const { return factory_; }
  bool drawOnce() const { return drawOnce_; }
  const std::optional<Paint>& paint() const { return paint_; }
  // New settings with `factory` (a null factory clears it); omitted, the receiver's factory stays.
  ShapeSettings copyWith(const ShapeFactoryPtr& factory = noShapePassed()) const;

 private:
  // Marks an omitted factory argument; compared by identity.
  static const ShapeFactoryPtr& noShapePassed();
  ShapeFactoryPtr factory_;
  bool drawOnce_;
  std::optional<Paint> paint_;
};

struct ScaleSettings {
  bool enabled = false;  // zooming and panning of the canvas viewport
};

class PainterSettings;
// Settings bundles compare by identity.
using PainterSettingsPtr = std::shared_ptr<const PainterSettings>;

class PainterSettings {
 public:
  PainterSettings(FreeStyleSettings freeStyle, ObjectSettings object, TextSettings text, ShapeSettings shape,
                  ScaleSettings scale)
      : freeStyle_(std::move(freeStyle)),
        object_(std::move(object)),
        text_(std::move(text)),
        shape_(std::move(shape)),
        scale_(scale) {}
  static PainterSettingsPtr make(FreeStyleSettings freeStyle, ObjectSettings object, TextSettings text,
                                 ShapeSettings shape, ScaleSettings scale) {
    return std::make_shared<const PainterSettings>(std::move(freeStyle), std::move(object), std::move(text),
                                                   std::move(shape), scale);
  }

  const FreeStyleSettings& freeStyle() const { return freeStyle_; }
  const ObjectSettings& object() const { return object_; }
  const TextSettings& text() const { return text_; }
  const ShapeSettings& shape() const { return shape_; }
  const ScaleSettings& scale() const { return scale_; }

  // A new bundle with `shape` and the other members of the receiver.
  PainterSettingsPtr copyWith(ShapeSettings shape) const;

 private:
  FreeStyleSettings freeStyle_;
  ObjectSettings object_;
  TextSettings text_;
  ShapeSettings shape_;
  ScaleSettings scale_;
};

}  // namespace drawing
