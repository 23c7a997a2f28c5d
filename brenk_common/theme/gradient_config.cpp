/*
 * Reads and writes gradient settings as JSON, turns them into a LinearGradient for drawing, and
 * keeps a set of named presets. Reading checks the types of colours and stops and throws TypeError
 * on a mismatch, but it does not check how many there are; isValid answers that separately. Stops
 * stay optional all the way through, and resolvedStops works out even spacing when none were
 * given. Presets are built on first use and handed out by reference.
 */
#include "brenk_common/theme/gradient_config.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/color_utils.h"

namespace brenk {

namespace {

// The directions fromJson can recognise. One left out here would still be written by toJson but
// would read back as vertical.
constexpr GradientDirection kDirections[] = {GradientDirection::vertical, GradientDirection::horizontal,
                                             GradientDirection::diagonalTLBR, GradientDirection::diagonalTRBL};

// The key is used just for the error message; the value alone decides the colour.
QColor readArgb(const Json& value, std::string_view key) {
  if (!value.is_number_integer()) {
    throw TypeError(QStringLiteral("\"%1\" must hold integers, not %2")
                        .arg(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), json::kindName(value)));
  }
  // Read as 64 bits because an opaque colour such as 0xFFB794F4 is too large for a signed 32-bit
  // integer. The cast keeps the low 32 bits, so -1 becomes 0xFFFFFFFF.
  return theme::fromArgb(static_cast<quint32>(value.get<qint64>()));
}

}  // namespace

// These names are the stored JSON form: toJson writes them and fromJson compares against them.
// Renaming one would make older data fall back to vertical.
QString gradientDirectionName(GradientDirection direction) {
  switch (direction) {
    case GradientDirection::horizontal:
      return QStringLiteral("horizontal");
    case GradientDirection::diagonalTLBR:
      return QStringLiteral("diagonalTLBR");
    case GradientDirection::diagonalTRBL:
      return QStringLiteral("diagonalTRBL");
    case GradientDirection::vertical:
      // Leaves the switch for the shared return below, which also covers a value outside the enum.
      break;
  }
  return QStringLiteral("vertical");
}

QString gradientDirectionText(GradientDirection direction) {
  return QStringLiteral("GradientDirection.") + gradientDirectionName(direction);
}

QList<double> LinearGradient::resolvedStops() const {
  // Given stops are returned as they are, even if their count differs from the number of colours.
  if (stops) return *stops;
  QList<double> out;
  const qsizetype n = colors.size();
  // Spreads the colours evenly from 0 to 1: three colours give 0, 0.5, 1. A single colour gets
  // 0.0, which avoids dividing zero by zero, and no colours give an empty list.
  for (qsizetype i = 0; i < n; ++i) out.push_back(n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1));
  return out;
}

GradientConfig GradientConfig::fromJson(const Json& json) {
  json::requireObject(json, "gradientConfig");
  const Json* colors = json::find(json, "colors");
  // A missing key and an explicit null are treated alike, as colours are required.
  if (!colors || colors->is_null()) throw TypeError(QStringLiteral("\"colors\" is missing"));
  if (!colors->is_array()) throw TypeError(QStringLiteral("\"colors\" must be a list, not ") + json::kindName(*colors));
  QList<QColor> list;
  for (const Json& c : *colors) list.push_back(readArgb(c, "colors"));

  std::optional<QList<double>> stops;
  if (const Json* s = json::optionalArray(json, "stops")) {
    // An empty array still yields a list, unlike absent stops. Such a config fails isValid,
    // because zero stops cannot match two or more colours.
    QList<double> values;
    for (const Json& v : *s) {
      // A whole number is refused, so a stop must be written as 1.0 and not 1. toJson stores
      // doubles, which keeps its own output readable here.
      if (!v.is_number_float()) {
        throw TypeError(QStringLiteral("\"stops\" must hold real numbers, not ") + json::kindName(v));
      }
      values.push_back(v.get<double>());
    }
    stops = values;
  }

  // Unlike bad colours, a direction that is missing, not a string or unknown raises no error and
  // stays vertical.
  GradientDirection direction = GradientDirection::vertical;
  if (const Json* d = json::find(json, "direction"); d && d->is_string()) {
    const QString name = QString::fromStdString(d->get<std::string>());
    for (GradientDirection candidate : kDirections) {
      if (gradientDirectionName(candidate) == name) {
        direction = candidate;
        break;
      }
    }
  }
  return GradientConfig(std::move(list), std::move(stops), direction, json::optionalString(json, "presetName"));
}

Json GradientConfig::toJson() const {
  Json out = Json::object();
  Json colors = Json::array();
  // Widened to 64 bits so that a colour with a high alpha is written as a positive number.
  for (const QColor& c : colors_) colors.push_back(static_cast<qint64>(theme::toArgb(c)));
  out["colors"] = std::move(colors);
  if (stops_) {
    Json stops = Json::array();
    for (double v : *stops_) stops.push_back(v);  // a double stays a real in the text ("1.0")
    out["stops"] = std::move(stops);
  } else {
    // An absent value is written as null, so the key is present either way.
    out["stops"] = nullptr;
  }
  out["direction"] = gradientDirectionName(direction_).toStdString();
  if (presetName_) {
    out["presetName"] = presetName_->toStdString();
  } else {
    out["presetName"] = nullptr;
  }
  return out;
}

// Accepts two to six colours, with stops either absent or one per colour. Three colours with two
// stops fail. The stop values and their order are not examined.
bool GradientConfig::isValid() const {
  if (colors_.size() < 2 || colors_.size() > 6) return false;
  return !stops_ || stops_->size() == colors_.size();
}

LinearGradient GradientConfig::toLinearGradient() const {
  LinearGradient g;
  // Begin and end are points on a scale from -1 to 1 on both axes, with (0, 0) in the middle.
  switch (direction_) {
    case GradientDirection::vertical:
      g.begin = {0, -1}, g.end = {0, 1};
      break;
    case GradientDirection::horizontal:
      g.begin = {-1, 0}, g.end = {1, 0};
      break;
    case GradientDirection::diagonalTLBR:
      g.begin = {-1, -1}, g.end = {1, 1};
      break;
    case GradientDirection::diagonalTRBL:
      g.begin = {1, -1}, g.end = {-1, 1};
      break;
  }
  g.colors = colors_;
  // Copied without filling in defaults; resolvedStops does that when the positions are needed.
  g.stops = stops_;
  return g;
}

bool operator==(const GradientConfig& a, const GradientConfig& b) {
  if (a.colors_.size() != b.colors_.size()) return false;
  for (qsizetype i = 0; i < a.colors_.size(); ++i) {
    // Compares the 8-bit channels rather than the QColor objects, so the same colour held in
    // another colour model still matches.
    if (a.colors_[i].rgba() != b.colors_[i].rgba()) return false;
  }
  return a.stops_ == b.stops_ && a.direction_ == b.direction_ && a.presetName_ == b.presetName_;
}

// Uses the same rgba() values as operator==, so equal configs hash alike. Any field added to one
// must be considered in the other. Multiplying by 31 at each step makes the order of colours
// count.
size_t GradientConfig::hash() const {
  size_t h = ::qHash(static_cast<int>(direction_));
  for (const QColor& c : colors_) h = h * 31 + c.rgba();
  if (stops_) {
    for (double s : *stops_) h = h * 31 + ::qHash(s);
  }
  h = h * 31 + (presetName_ ? ::qHash(*presetName_) : 0);
  return h;
}

namespace GradientPresets {

namespace {
// Leaves stops empty, so the colours are spaced evenly. The name takes part in equality, so the
// same colours without it are a different config.
GradientConfig preset(const char* name, GradientDirection direction, std::initializer_list<quint32> argb) {
  QList<QColor> colors;
  for (quint32 c : argb) colors.push_back(theme::fromArgb(c));
  return GradientConfig(std::move(colors), std::nullopt, direction, QString::fromUtf8(name));
}
using D = GradientDirection;
}  // namespace

// Defines a function whose static config is built on the first call and returned by reference
// afterwards, so each preset has one lasting address. The trailing arguments are the colours.
#define KESTROVA_PRESET(fn, name, dir, ...)               \
  const GradientConfig& fn() {                           \
    static const GradientConfig v = preset(name, dir, {__VA_ARGS__}); \
    return v;                                            \
  }

// Uses six colours, the most isValid accepts, which resolve to stops 0, 0.2, 0.4, 0.6, 0.8 and 1.
KESTROVA_PRESET(vibrantMesh, "Vibrant Mesh", D::diagonalTLBR, 0xFFB794F4, 0xFFF687B3, 0xFFFBB6CE, 0xFFFBD38D,
                0xFF68D391, 0xFF4299E1)
KESTROVA_PRESET(dreamyHorizon, "Dreamy Horizon", D::diagonalTLBR, 0xFFFF1B6B, 0xFFFF8A5B, 0xFFFFC371, 0xFF5DFDCB,
                0xFF8E44AD, 0xFF4A90E2)
KESTROVA_PRESET(sunsetGlow, "Sunset Glow", D::vertical, 0xFFFF6B6B, 0xFFFF8E53, 0xFFFECA57, 0xFFEE5A6F)
KESTROVA_PRESET(oceanBreeze, "Ocean Breeze", D::diagonalTLBR, 0xFF667EEA, 0xFF4299E1, 0xFF0BC5EA, 0xFF48BB78)
KESTROVA_PRESET(forestDawn, "Forest Dawn", D::vertical, 0xFF38B2AC, 0xFF48BB78, 0xFF9AE6B4, 0xFFF6E05E)
KESTROVA_PRESET(cottonCandy, "Cotton Candy", D::diagonalTLBR, 0xFFFFB6D9, 0xFFFFE5B4, 0xFFB5F5EC, 0xFFB5C6FF)
KESTROVA_PRESET(fireAndIce, "Fire & Ice", D::horizontal, 0xFFFF4E50, 0xFFF9D423, 0xFF56CCF2, 0xFF2F80ED)
KESTROVA_PRESET(auroraBorealis, "Aurora Borealis", D::diagonalTRBL, 0xFF00F260, 0xFF0575E6, 0xFF8E2DE2)
KESTROVA_PRESET(royalPurple, "Royal Purple", D::vertical, 0xFF5B21B6, 0xFF7C3AED, 0xFFA78BFA)
KESTROVA_PRESET(cherryBlossom, "Cherry Blossom", D::diagonalTRBL, 0xFFEC4899, 0xFFF472B6, 0xFFFBCFE8)
KESTROVA_PRESET(peachy, "Peachy", D::vertical, 0xFFED4264, 0xFFFFEDBC)
KESTROVA_PRESET(coolSky, "Cool Sky", D::vertical, 0xFF2E3192, 0xFF1BFFFF)
KESTROVA_PRESET(emeraldWater, "Emerald Water", D::diagonalTLBR, 0xFF348F50, 0xFF56B4D3)
KESTROVA_PRESET(amethyst, "Amethyst", D::vertical, 0xFF9D50BB, 0xFF6E48AA)
KESTROVA_PRESET(sunnyDays, "Sunny Days", D::diagonalTRBL, 0xFFEDE574, 0xFFE1F5C4)
KESTROVA_PRESET(raspberry, "Raspberry", D::vertical, 0xFFD31027, 0xFFEA384D)
KESTROVA_PRESET(mintChocolate, "Mint Chocolate", D::diagonalTLBR, 0xFF000000, 0xFF0F9B0F)
KESTROVA_PRESET(cosmicFusion, "Cosmic Fusion", D::horizontal, 0xFFFF00CC, 0xFF333399)
KESTROVA_PRESET(lemonLime, "Lemon Lime", D::vertical, 0xFFBDC581, 0xFF92FFC0)
#undef KESTROVA_PRESET

QList<const GradientConfig*> allPresets() {
  // Calling this builds any preset not yet used. The pointers refer to statics, so callers must
  // not delete them. The list is kept by hand: a new preset has to be added here as well to be
  // found.
  return {&vibrantMesh(),  &dreamyHorizon(), &sunsetGlow(),    &oceanBreeze(),   &forestDawn(),
          &cottonCandy(),  &fireAndIce(),    &auroraBorealis(), &royalPurple(),  &cherryBlossom(),
          &peachy(),       &coolSky(),       &emeraldWater(),  &amethyst(),      &sunnyDays(),
          &raspberry(),    &mintChocolate(), &cosmicFusion(),  &lemonLime()};
}

}  // namespace GradientPresets

}  // namespace brenk
