/*
 * Holds the light set and derives the dark one by passing it through a list. all(), fromList() and
 * the struct's declaration must agree on order, or colours would silently swap roles.
 */
#include "brenk_common/theme/tokens/app_semantic_colors.h"

#include "brenk_common/theme/color_utils.h"

namespace brenk {

namespace {
QColor col(quint32 argb) { return theme::fromArgb(argb); }
}  // namespace

const AppSemanticColors& AppSemanticColors::light() {
  // Filled by position in declaration order: the fifteenth value, 0xFFFF5722, is categoryDamage.
  // Some roles share a value, as statusPending, severityMedium and warning do.
  static const AppSemanticColors v{
      col(0xFFF59E0B), col(0xFF3B82F6), col(0xFF8B5CF6), col(0xFF10B981), col(0xFFEF4444), col(0xFF6B7280),
      col(0xFF6366F1), col(0xFFF97316), col(0xFFEF4444), col(0xFFF59E0B), col(0xFF10B981), col(0xFF10B981),
      col(0xFFF59E0B), col(0xFF3B82F6), col(0xFFFF5722), col(0xFF009688), col(0xFF3F51B5), col(0xFF607D8B),
  };
  return v;
}

AppSemanticColors AppSemanticColors::dark() {
  QList<QColor> colors = light().all();
  for (QColor& color : colors) color = theme::lightenHsl(color, 0.15);
  return fromList(colors);
}

AppSemanticColors AppSemanticColors::forBrightness(Brightness brightness) {
  return brightness == Brightness::light ? light() : dark();
}

QList<QColor> AppSemanticColors::chartCategorical() const {
  // The fifth colour is fixed rather than a member, so it is the same in the light and dark sets.
  return {info, statusReview, success, warning, col(0xFF06B6D4), statusFailed, statusInactive, categoryTender};
}

QList<QColor> AppSemanticColors::all() const {
  return {statusPending, statusNew,    statusReview, statusDone,     statusFailed,    statusInactive,
          statusBacklog, statusToday,  severityHigh, severityMedium, severityLow,     success,
          warning,       info,         categoryDamage, categoryGeneral, categoryTender, categoryProject};
}

// Needs at least eighteen entries in the order all() gives; the length is not checked.
AppSemanticColors AppSemanticColors::fromList(const QList<QColor>& v) {
  return {v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17]};
}

}  // namespace brenk
