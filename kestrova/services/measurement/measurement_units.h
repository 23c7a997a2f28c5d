#pragma once

#include <QString>
#include <optional>

namespace kestrova {

// How measures are shown once a reference line gives the photo a scale.
enum class MeasurementUnitSystem { metric, imperial };

// "imperial" gives imperial; "metric", none or any other text counts as metric.
MeasurementUnitSystem measurementUnitSystemFromText(const std::optional<QString>& text);

inline constexpr double kMetresPerFoot = 0.3048;

// The real length the user gave a reference line: a positive number of metres ("m") or feet ("ft").
struct ReferenceLength {
  double value = 0;
  QString unit = QStringLiteral("m");

  double metres() const { return unit == QStringLiteral("ft") ? value * kMetresPerFoot : value; }
  // "2 m", "6.5 ft": the text saved as the result's scale reference.
  QString text() const;
  // Reads "2", "2 m", "2.5ft", "6,5 ft"; none for a missing, non-positive or unknown-unit entry.
  static std::optional<ReferenceLength> parse(const QString& text, const QString& defaultUnit = QStringLiteral("m"));
  bool operator==(const ReferenceLength&) const = default;
};

// Turns measures taken in image pixels into labels: with a scale (metres per image pixel) in
// metres or feet by the unit system, without one in pixels.
class MeasurementFormatter {
 public:
  MeasurementFormatter(std::optional<double> metresPerPixel, MeasurementUnitSystem system)
      : metresPerPixel_(metresPerPixel), system_(system) {}

  bool isScaled() const { return metresPerPixel_.has_value(); }
  // "m" or "ft" once scaled, "px" otherwise.
  QString lengthUnit() const;
  // The length or area in the shown unit.
  double length(double pixels) const;
  double area(double squarePixels) const;
  // "1.25 m", "4.10 ft", "250 px".
  QString formatLength(double pixels) const;
  // "0.50 m²", "161.46 ft²", "60000 px²".
  QString formatArea(double squarePixels) const;

 private:
  std::optional<double> metresPerPixel_;
  MeasurementUnitSystem system_;
};

}  // namespace kestrova
