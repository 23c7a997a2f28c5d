/*
 * Builds, copies and compares snapshots of the canvas state. Copying tells an omitted selection
 * from a null one by the address of a single sentinel object. Equality and hash also work on
 * addresses, so a changed drawable shows as a difference only when another object takes its place.
 */
#include "drawing_engine/controllers/painter_controller_value.h"

#include "drawing_engine/controllers/helpers/unimplemented_error.h"

namespace drawing {

namespace {

const QString kSentinelMessage = QStringLiteral(
    "This object drawable is only to hold the default value in the PainterControllerValue copyWith method, and "
    "must not be used otherwise.");

// Only the address of this object matters. Drawing or copying it throws, so a sentinel that slips
// into real use shows up at once.
class NoObjectPassedBackgroundDrawable : public ObjectDrawable {
 public:
  NoObjectPassedBackgroundDrawable() : ObjectDrawable(QPointF(0, 0), 0, 1, {}) {}
  void drawObject(QPainter&, const QSizeF&) const override { throw UnimplementedError(kSentinelMessage); }
  QSizeF getSize(double) const override { return QSizeF(0, 0); }
  ObjectDrawablePtr copyWith(const ObjectChanges&) const override { throw UnimplementedError(kSentinelMessage); }
};

// Mixes one address into the seed. The result depends on the seed so far, so the order of the
// calls matters, in keeping with the ordered comparison of drawables.
void combine(size_t& seed, const void* p) { seed ^= std::hash<const void*>{}(p) + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2); }

}  // namespace

PainterControllerValue::PainterControllerValue(PainterSettingsPtr settings, DrawableList drawables,
                                               BackgroundDrawablePtr background, ObjectDrawablePtr selected)
    : settings_(std::move(settings)),
      drawables_(std::move(drawables)),
      background_(std::move(background)),
      selected_(std::move(selected)) {}

// Created on the first call and shared from then on, which lets copyWith recognise it by pointer.
const ObjectDrawablePtr& PainterControllerValue::noObjectPassed() {
  static const ObjectDrawablePtr sentinel = std::make_shared<NoObjectPassedBackgroundDrawable>();
  return sentinel;
}

// An empty list that is given removes the drawables, while nullopt keeps them. Null settings keep
// the current ones, so settings can be replaced but not cleared.
PainterControllerValue PainterControllerValue::copyWith(std::optional<DrawableList> drawables,
                                                        const ObjectDrawablePtr& selected,
                                                        PainterSettingsPtr settings) const {
  return PainterControllerValue(settings ? std::move(settings) : settings_,
                                drawables ? std::move(*drawables) : drawables_, background_,
                                selected == noObjectPassed() ? selected_ : selected);
}

bool PainterControllerValue::operator==(const PainterControllerValue& other) const {
  // Equal sizes are needed before the loop, which indexes both lists with one counter.
  if (drawables_.size() != other.drawables_.size()) return false;
  for (size_t i = 0; i < drawables_.size(); ++i)
    if (drawables_[i] != other.drawables_[i]) return false;
  return background_ == other.background_ && settings_ == other.settings_ && selected_ == other.selected_;
}

// Covers the same members as the equality operator, so equal values get equal hashes; a new member
// belongs in both.
size_t PainterControllerValue::hash() const {
  size_t seed = 0;
  for (const auto& d : drawables_) combine(seed, d.get());
  combine(seed, background_.get());
  combine(seed, settings_.get());
  combine(seed, selected_.get());
  return seed;
}

}  // namespace drawing
