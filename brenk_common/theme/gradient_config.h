#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

#include "brenk_common/utils/json.h"

namespace brenk {

enum class GradientDirection { vertical, horizontal, diagonalTLBR, diagonalTRBL };

QString gradientDirectionName(GradientDirection direction);
// "GradientDirection." followed by the name.
QString gradientDirectionText(GradientDirection direction);

// A drawable linear gradient. Points are alignments: (-1, -1) top left, (1, 1) bottom right.
struct LinearGradient {
  QPointF begin;
  QPointF end;
  QList<QColor> colors;
  std::optional<QList<double>> stops;  // none: spaced evenly
  // The stops used to draw: the given ones or evenly spaced.
  QList<double> resolvedStops() const;
  friend bool operator==(const LinearGradient&, const LinearGradient&) = default;
};

// A user-chosen gradient: colours, optional stops, direction and, for a built-in one, its name.
class GradientConfig {
 public:
  GradientConfig(QList<QColor> colors, std::optional<QList<double>> stops = std::nullopt,
                 GradientDirection direction = GradientDirection::vertical,
                 std::optional<QString> presetName = std::nullopt)
      : colors_(std::move(colors)), stops_(std::move(stops)), direction_(direction),
        presetName_(std::move(presetName)) {}

  // Raises TypeError for a missing "colors", a non-integer colour or a non-real stop.
  static GradientConfig fromJson(const Json& json);
  Json toJson() const;

  const QList<QColor>& colors() const { return colors_; }
  const std::optional<QList<double>>& stops() const { return stops_; }
  GradientDirection direction() const { return direction_; }
  const std::optional<QString>& presetName() const { return presetName_; }

  // Two to six colours, and stops absent or one per colour.
  bool isValid() const;
  LinearGradient toLinearGradient() const;

  friend bool operator==(const GradientConfig& a, const GradientConfig& b);
  size_t hash() const;

 private:
  QList<QColor> colors_;
  std::optional<QList<double>> stops_;
  GradientDirection direction_;
  std::optional<QString> presetName_;
};

// The built-in gradients, in the order the appearance editors offer them. Each is made once and
// shared by its accessor and by allPresets().
namespace GradientPresets {
const GradientConfig& vibrantMesh();
const GradientConfig& dreamyHorizon();
const GradientConfig& sunsetGlow();
const GradientConfig& oceanBreeze();
const GradientConfig& forestDawn();
const GradientConfig& cottonCandy();
const GradientConfig& fireAndIce();
const GradientConfig& auroraBorealis();
const GradientConfig& royalPurple();
const GradientConfig& cherryBlossom();
const GradientConfig& peachy();
const GradientConfig& coolSky();
const GradientConfig& emeraldWater();
const GradientConfig& amethyst();
const GradientConfig& sunnyDays();
const GradientConfig& raspberry();
const GradientConfig& mintChocolate();
const GradientConfig& cosmicFusion();
const GradientConfig& lemonLime();
QList<const GradientConfig*> allPresets();
}  // namespace GradientPresets

}  // namespace brenk
