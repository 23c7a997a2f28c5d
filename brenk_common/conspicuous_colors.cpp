/*
 * Builds the fixed palette once, on first use, and hands out its colours by an index that wraps
 * around in both directions.
 */
#include "brenk_common/conspicuous_colors.h"

namespace brenk {

const QList<QColor>& conspicuousColors() {
  static const QList<QColor> colors = [] {
    const QRgb argb[] = {0xFFD50000, 0xFF0D47A1, 0xFF1B5E20, 0xFFE65100, 0xFF8E24AA, 0xFF006064, 0xFF4E342E,
                         0xFF4A148C, 0xFF880E4F, 0xFF01579B, 0xFF33691E, 0xFFBF360C, 0xFFC62828, 0xFF6A1B9A,
                         0xFF283593, 0xFF1565C0, 0xFF2E7D32, 0xFF4E342E, 0xFF424242};
    QList<QColor> out;
    for (QRgb c : argb) out.push_back(QColor::fromRgba(c));
    return out;
  }();
  return colors;
}

QColor getColor(int index) {
  const auto& colors = conspicuousColors();
  const int n = static_cast<int>(colors.size());
  // In C++ the remainder of a negative number is negative, hence the second step: -20 gives -1,
  // then 18.
  const int i = ((index % n) + n) % n;
  return colors[i];
}

}  // namespace brenk
