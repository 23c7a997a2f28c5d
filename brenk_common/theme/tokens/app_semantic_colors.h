#pragma once

#include <QColor>
#include <QList>

#include "brenk_common/theme/app_style.h"

namespace brenk {

// The colours screens use for statuses, severities, categories and charts.
struct AppSemanticColors {
  QColor statusPending;
  QColor statusNew;
  QColor statusReview;
  QColor statusDone;
  QColor statusFailed;
  QColor statusInactive;
  QColor statusBacklog;
  QColor statusToday;
  QColor severityHigh;
  QColor severityMedium;
  QColor severityLow;
  QColor success;
  QColor warning;
  QColor info;
  QColor categoryDamage;
  QColor categoryGeneral;
  QColor categoryTender;
  QColor categoryProject;

  // The light set (one constant).
  static const AppSemanticColors& light();
  // The dark set: each light colour with HSL lightness raised by 0.15 (made anew on each call).
  static AppSemanticColors dark();
  static AppSemanticColors forBrightness(Brightness brightness);

  // Eight chart series colours.
  QList<QColor> chartCategorical() const;
  // The eighteen colours in declaration order.
  QList<QColor> all() const;
  static AppSemanticColors fromList(const QList<QColor>& colors);

  friend bool operator==(const AppSemanticColors&, const AppSemanticColors&) = default;
};

}  // namespace brenk
