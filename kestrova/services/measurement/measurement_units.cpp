/*
 * Reads the reference length a user types and turns pixel measures into labels. A parsed length
 * gives metres, from which a caller derives metres per pixel; the formatter applies that factor
 * and then the unit system. Without a factor the unit system has no effect and values stay in
 * pixels.
 */
#include "kestrova/services/measurement/measurement_units.h"

#include <QRegularExpression>
#include <cmath>

namespace kestrova {

MeasurementUnitSystem measurementUnitSystemFromText(const std::optional<QString>& text) {
  if (text && text->trimmed().compare(QStringLiteral("imperial"), Qt::CaseInsensitive) == 0)
    return MeasurementUnitSystem::imperial;
  return MeasurementUnitSystem::metric;
}

// Up to ten significant digits without trailing zeros, so 2.0 gives "2 m".
QString ReferenceLength::text() const { return QString::number(value, 'g', 10) + QLatin1Char(' ') + unit; }

std::optional<ReferenceLength> ReferenceLength::parse(const QString& text, const QString& defaultUnit) {
  // A sign, an exponent or a second separator does not match. A comma is a decimal mark, so
  // "1,000" reads as 1.
  static const QRegularExpression pattern(QStringLiteral(R"(^\s*([0-9]+(?:[.,][0-9]*)?|[.,][0-9]+)\s*(m|ft)?\s*$)"),
                                          QRegularExpression::CaseInsensitiveOption);
  const QRegularExpressionMatch match = pattern.match(text);
  if (!match.hasMatch()) return std::nullopt;
  bool ok = false;
  const double value = match.captured(1).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
  // The pattern lets "0" through, so zero is turned down here.
  if (!ok || !(value > 0) || !std::isfinite(value)) return std::nullopt;
  const QString unit = match.captured(2).isEmpty() ? defaultUnit : match.captured(2).toLower();
  // A typed unit was lowercased above, but the default is compared as given: "FT" typed passes,
  // "FT" as default does not.
  if (unit != QStringLiteral("m") && unit != QStringLiteral("ft")) return std::nullopt;
  return ReferenceLength{value, unit};
}

QString MeasurementFormatter::lengthUnit() const {
  if (!metresPerPixel_) return QStringLiteral("px");
  return system_ == MeasurementUnitSystem::imperial ? QStringLiteral("ft") : QStringLiteral("m");
}

double MeasurementFormatter::length(double pixels) const {
  if (!metresPerPixel_) return pixels;
  const double metres = pixels * *metresPerPixel_;
  return system_ == MeasurementUnitSystem::imperial ? metres / kMetresPerFoot : metres;
}

double MeasurementFormatter::area(double squarePixels) const {
  if (!metresPerPixel_) return squarePixels;
  // The factor applies once per dimension: at 0.01 metres per pixel, 60000 px² give 6 m², or about
  // 64.58 ft².
  const double squareMetres = squarePixels * *metresPerPixel_ * *metresPerPixel_;
  return system_ == MeasurementUnitSystem::imperial ? squareMetres / (kMetresPerFoot * kMetresPerFoot)
                                                    : squareMetres;
}

QString MeasurementFormatter::formatLength(double pixels) const {
  const int decimals = metresPerPixel_ ? 2 : 0;
  return QString::number(length(pixels), 'f', decimals) + QLatin1Char(' ') + lengthUnit();
}

QString MeasurementFormatter::formatArea(double squarePixels) const {
  const int decimals = metresPerPixel_ ? 2 : 0;
  return QString::number(area(squarePixels), 'f', decimals) + QLatin1Char(' ') + lengthUnit() + QStringLiteral("²");
}

}  // namespace kestrova
