/*
 * Blends the theme's corner forms, elevations and semantic colours between two themes, field by
 * field. Without another theme, each lerp returns the current values unchanged.
 */
#include "brenk_common/theme/extensions/app_extensions.h"

#include "brenk_common/theme/color_utils.h"

namespace brenk {

// The order must match the fields xs, sm, md, lg, xl, pill, as the braces fill them by position.
AppShapes AppShapes::defaults() {
  return {AppShape::xsBorder(), AppShape::smBorder(), AppShape::mdBorder(),
          AppShape::lgBorder(), AppShape::xlBorder(), AppShape::pillBorder()};
}

AppShapes AppShapes::lerp(const AppShapes* other, double t) const {
  if (!other) return *this;
  return {BorderRadius::lerp(xs, other->xs, t), BorderRadius::lerp(sm, other->sm, t),
          BorderRadius::lerp(md, other->md, t), BorderRadius::lerp(lg, other->lg, t),
          BorderRadius::lerp(xl, other->xl, t), BorderRadius::lerp(pill, other->pill, t)};
}

AppElevations AppElevations::lerp(const AppElevations* other, double t) const {
  if (!other) return *this;
  // From 3 to 5 at t = 0.5 this gives 4. t is not clamped, so 1.5 overshoots to 6.
  auto mix = [t](double a, double b) { return a + (b - a) * t; };
  return {mix(level0, other->level0), mix(level1, other->level1), mix(level2, other->level2),
          mix(level3, other->level3), mix(level4, other->level4), mix(level5, other->level5)};
}

AppSemanticColorsExtension AppSemanticColorsExtension::lerp(const AppSemanticColorsExtension* other,
                                                            double t) const {
  if (!other) return *this;
  const QList<QColor> a = colors.all();
  const QList<QColor> b = other->colors.all();
  QList<QColor> mixed;
  // Pairs colours by position, so all() and fromList must agree on one order.
  for (qsizetype i = 0; i < a.size(); ++i) mixed.push_back(theme::lerpColor(a[i], b[i], t));
  return {AppSemanticColors::fromList(mixed)};
}

}  // namespace brenk
