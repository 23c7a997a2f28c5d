/*
 * Provides the default object rules and the copying of settings. Copies are new objects and leave
 * the receiver untouched, which matters because bundles compare by identity.
 */
#include "drawing_engine/controllers/settings/painter_settings.h"

#include "drawing_engine/controllers/helpers/unimplemented_error.h"

namespace drawing {

namespace {

// The target platform settles the answer at compile time.
bool enlargeControls() {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
  return true;
#else
  return false;
#endif
}

bool showScaleRotationControls() { return !enlargeControls(); }

// Serves only as a marker to compare against; asking it for a shape throws.
class NoShapePassedFactory : public ShapeFactory {
 public:
  ObjectDrawablePtr create(QPointF, std::optional<Paint>) const override {
    throw UnimplementedError(QStringLiteral(
        "This factory is only to hold the default value in the ShapeSettings copyWith method, and must not be used "
        "otherwise."));
  }
};

}  // namespace

QString toString(FreeStyleMode mode) {
  switch (mode) {
    case FreeStyleMode::none: return QStringLiteral("FreeStyleMode.none");
    case FreeStyleMode::draw: return QStringLiteral("FreeStyleMode.draw");
    case FreeStyleMode::erase: return QStringLiteral("FreeStyleMode.erase");
  }
  return {};
}

const ObjectSettings& defaultObjectSettings() {
  // The functions themselves are stored, not their results, so a reader has to call each rule.
  static const ObjectSettings settings{ObjectLayoutAssistSettings{}, enlargeControls, showScaleRotationControls};
  return settings;
}

const ShapeFactoryPtr& ShapeSettings::noShapePassed() {
  static const ShapeFactoryPtr sentinel = std::make_shared<NoShapePassedFactory>();
  return sentinel;
}

ShapeSettings ShapeSettings::copyWith(const ShapeFactoryPtr& factory) const {
  // Only the sentinel keeps the old factory; null is taken as given and clears it.
  return ShapeSettings(factory == noShapePassed() ? factory_ : factory, drawOnce_, paint_);
}

PainterSettingsPtr PainterSettings::copyWith(ShapeSettings shape) const {
  // Allocates even when the shape settings are unchanged, so the result never equals the receiver.
  return make(freeStyle_, object_, text_, std::move(shape), scale_);
}

}  // namespace drawing
