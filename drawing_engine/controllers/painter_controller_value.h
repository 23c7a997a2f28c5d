#pragma once

#include <optional>

#include "drawing_engine/controllers/drawables/background/background_drawable.h"
#include "drawing_engine/controllers/drawables/object_drawable.h"
#include "drawing_engine/controllers/settings/painter_settings.h"

namespace drawing {

// The whole state of one canvas: settings, drawables in paint order (the first is painted
// first), an optional background and the selected object drawable. Immutable; equal when every
// member is the same object (drawables in the same order).
class PainterControllerValue {
 public:
  PainterControllerValue(PainterSettingsPtr settings, DrawableList drawables = {},
                         BackgroundDrawablePtr background = nullptr, ObjectDrawablePtr selectedObjectDrawable = nullptr);

  const PainterSettingsPtr& settings() const { return settings_; }
  // A new copy of the list at every read.
  DrawableList drawables() const { return drawables_; }
  int drawableCount() const { return static_cast<int>(drawables_.size()); }
  const BackgroundDrawablePtr& background() const { return background_; }
  const ObjectDrawablePtr& selectedObjectDrawable() const { return selected_; }

  // A copy with the given members replaced; the background stays. An omitted selection keeps the
  // current one, a given null clears it.
  PainterControllerValue copyWith(std::optional<DrawableList> drawables = std::nullopt,
                                  const ObjectDrawablePtr& selectedObjectDrawable = noObjectPassed(),
                                  PainterSettingsPtr settings = nullptr) const;

  bool operator==(const PainterControllerValue& other) const;
  size_t hash() const;

 private:
  // Marks an omitted selection argument; compared by identity, never drawn or copied.
  static const ObjectDrawablePtr& noObjectPassed();

  PainterSettingsPtr settings_;
  DrawableList drawables_;
  BackgroundDrawablePtr background_;
  ObjectDrawablePtr selected_;
};

}  // namespace drawing
