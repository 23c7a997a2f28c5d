/*
 * Turns the analytics document and two built-in series into the labels, heights, percentages,
 * colours and points that the page's widgets draw. The readers check the document's shape before
 * they use a section, and report a missing one as none, a dash or an empty text. Segments feed
 * both the kites and the legend, so the two agree on rounding and colour. The selected tab is the
 * one piece of changeable state and lives in a provider.
 */
#include "kestrova/screens/analytics/analytics_charts.h"

#include <algorithm>
#include <cmath>

namespace kestrova::analytics {

namespace {

constexpr double kAnalyticsPi = 3.14159;
// Minus a quarter turn: with y growing downwards the first segment starts at the top and the
// angles run clockwise.
constexpr double kAnalyticsStartAngle = -1.570795;

// Strings are taken without the quotes that dump would add. Integers are tested before general
// numbers, because the double format keeps six significant digits and would show 1234567 as
// 1.23457e+06.
QString analyticsPlainText(const brenk::Json& value) {
  if (value.is_string()) return QString::fromStdString(value.get<std::string>());
  if (value.is_number_integer()) return QString::number(value.get<long long>());
  if (value.is_number()) return QString::number(value.get<double>());
  return QString::fromStdString(value.dump());
}

}  // namespace

std::optional<QList<ChartBar>> monthlyTrendBars(const brenk::Json& analytics) {
  if (!analytics.is_object() || !analytics.contains("monthlyTrend")) return std::nullopt;
  const brenk::Json& trend = analytics["monthlyTrend"];
  if (!trend.is_array() || trend.empty()) return std::nullopt;
  QList<std::pair<QString, double>> values;
  for (const auto& entry : trend) {
    if (!entry.is_object()) continue;
    const QString month = entry.contains("month") ? analyticsPlainText(entry["month"]) : QString();
    const double count = entry.contains("assessments") && entry["assessments"].is_number() ? entry["assessments"].get<double>() : 0;
    values.append({month, std::max(0.0, count)});
  }
  // A list holding no objects at all ends up here and counts as no data.
  if (values.isEmpty()) return std::nullopt;
  double largest = 0;
  for (const auto& v : values) largest = std::max(largest, v.second);
  QList<ChartBar> out;
  // Counts of 10, 20 and 5 give heights of 125, 250 and 62.5; the test keeps an all-zero series
  // from dividing by zero.
  for (const auto& v : values) out.append({v.first, largest > 0 ? v.second / largest * 250 : 0});
  return out;
}

// The divisor must not be zero. A value of 3.5 with divisor 5 and height 250 gives 175.
QList<ChartBar> scaledBars(const QList<std::pair<QString, double>>& series, double divisor, double height) {
  QList<ChartBar> out;
  for (const auto& entry : series) out.append({entry.first, entry.second / divisor * height});
  return out;
}

const QList<std::pair<QString, double>>& completionTimeData() {
  static const QList<std::pair<QString, double>> data{{"Jan", 3.5}, {"Feb", 3.0}, {"Mar", 3.2},
                                                       {"Apr", 2.8}, {"May", 3.1}, {"Jun", 3.3}};
  return data;
}

const QList<std::pair<QString, double>>& completionRateData() {
  static const QList<std::pair<QString, double>> data{{"Jan", 88}, {"Feb", 92}, {"Mar", 90},
                                                       {"Apr", 95}, {"May", 93}, {"Jun", 96}};
  return data;
}

// Matching is exact and case-sensitive, over two spellings of the categories. Unknown names share
// index 6, and no name maps to 4.
int damageTypeColorIndex(const QString& name) {
  if (name == QLatin1String("ABRASION") || name == QLatin1String("Storm Damage")) return 0;
  if (name == QLatin1String("EXPANSION_CONTRACTION") || name == QLatin1String("Structural Damage")) return 1;
  if (name == QLatin1String("CHEMICAL")) return 2;
  if (name == QLatin1String("TEMPERATURE")) return 3;
  if (name == QLatin1String("MOISTURE_WATER") || name == QLatin1String("Water Damage")) return -1;
  if (name == QLatin1String("IMPACT") || name == QLatin1String("FIRE") || name == QLatin1String("Fire Damage")) return 5;
  return 6;
}

// An index past the end of the palette falls back to a fixed grey, so a theme with few chart
// colours still works.
QColor segmentColor(const DistributionSegment& segment, const QList<QColor>& categorical) {
  if (segment.colorIndex < 0) return QColor::fromRgba(0xFF06B6D4);
  if (segment.colorIndex < categorical.size()) return categorical[segment.colorIndex];
  return QColor::fromRgba(0xFF6B7280);
}

std::optional<QList<DistributionSegment>> distributionSegments(const brenk::Json& analytics) {
  if (!analytics.is_object() || !analytics.contains("damageDistribution")) return std::nullopt;
  const brenk::Json& distribution = analytics["damageDistribution"];
  if (!distribution.is_object()) return std::nullopt;
  QList<DistributionSegment> out;
  for (auto it = distribution.begin(); it != distribution.end(); ++it) {
    const double value = it.value().is_number() ? it.value().get<double>() : 0;
    const QString name = QString::fromStdString(it.key());
    // Each share is rounded by itself, so the total may miss 100: three shares of 33.3 become 33
    // each and leave a small gap in the chart.
    out.append({name, int(std::lround(value)), damageTypeColorIndex(name)});
  }
  return out;
}

double legendFill(int percentage) { return std::clamp(percentage / 100.0, 0.0, 1.0); }

// Each kite starts where the last one ended. A share of 25 sweeps a quarter turn, with its point
// in the middle of that sweep; in a width of 250 the radius is 115 and the inner corners lie 92
// from the centre.
QList<Kite> diamondKites(const QList<DistributionSegment>& segments, double width, double height) {
  const QPointF c(width / 2, height / 2);
  const double radius = width / 2 - 10;
  const double r1 = 0.8 * radius;
  const double r2 = 1.2 * radius;
  double theta = kAnalyticsStartAngle;
  QList<Kite> out;
  for (const auto& segment : segments) {
    const double sweep = segment.percentage / 100.0 * 2 * kAnalyticsPi;
    const auto at = [&](double r, double angle) { return c + QPointF(r * std::cos(angle), r * std::sin(angle)); };
    out.append(Kite{c, at(r1, theta), at(r2, theta + sweep / 2), at(r1, theta + sweep)});
    theta += sweep;
  }
  return out;
}

QString keyFigureText(const brenk::Json& analytics, const char* key, const QString& suffix) {
  // A null value counts as missing, and the suffix is dropped with it, so no lone unit follows the
  // dash.
  if (!analytics.is_object() || !analytics.contains(key) || analytics[key].is_null()) return QStringLiteral("—");
  return analyticsPlainText(analytics[key]) + suffix;
}

QString changeText(const brenk::Json& analytics, const char* key) {
  if (!analytics.is_object() || !analytics.contains(key) || analytics[key].is_null()) return QString();
  return analyticsPlainText(analytics[key]);
}

const brenk::SettableProvider<int> analyticsTabProvider(QStringLiteral("analyticsTabProvider"), [](brenk::Ref&) { return 0; },
                                                        brenk::Lifetime::KeepAlive);

}  // namespace kestrova::analytics
