#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <array>
#include <optional>

#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"

// The analytics page's figures and chart geometry, without widgets.
namespace kestrova::analytics {

// One bar of a chart: its label and height.
struct ChartBar {
  QString label;
  double height = 0;
};
// The monthly trend from the analytics document's "monthlyTrend": one bar per entry, its
// "assessments" ÷ the largest × 250. All-zero values give zero-height bars and negative values
// count as 0. None when the list is absent or empty.
std::optional<QList<ChartBar>> monthlyTrendBars(const brenk::Json& analytics);
// A built-in series ("name", "value") scaled as value ÷ divisor × height.
QList<ChartBar> scaledBars(const QList<std::pair<QString, double>>& series, double divisor, double height);
// The built-in series.
const QList<std::pair<QString, double>>& completionTimeData();
const QList<std::pair<QString, double>>& completionRateData();

// One segment of the damage-type distribution.
struct DistributionSegment {
  QString name;
  int percentage = 0;  // rounded half away from zero
  int colorIndex = 6;  // into the categorical chart colours; -1: the fixed cyan
};
// The segments of "damageDistribution" in map order; none when it is null or not an object.
std::optional<QList<DistributionSegment>> distributionSegments(const brenk::Json& analytics);
int damageTypeColorIndex(const QString& name);
QColor segmentColor(const DistributionSegment& segment, const QList<QColor>& categorical);
// The legend bar's filled share, clamped to 0…1.
double legendFill(int percentage);

// The four corners of each segment's kite in a w × h area (centre, inner, point, inner).
using Kite = std::array<QPointF, 4>;
QList<Kite> diamondKites(const QList<DistributionSegment>& segments, double width, double height);

// A key figure as shown: the value's text with its suffix, "—" (without suffix) when missing.
QString keyFigureText(const brenk::Json& analytics, const char* key, const QString& suffix = QString());
// The change text; empty when missing.
QString changeText(const brenk::Json& analytics, const char* key);

// The analytics page's selected tab, kept for the run (0 Overview … 5 Confidence).
extern const brenk::SettableProvider<int> analyticsTabProvider;

}  // namespace kestrova::analytics
