/*
 * Turns appearance choices into JSON and back, and derives from them the accent colour and
 * gradient to show. Reading goes through readShared, which takes the default accent as a parameter
 * so that a subclass can supply its own. Changes never touch the original record: copyWith copies
 * it and applyChanges overwrites just the fields that are set. Equality and hash work on the same
 * six fields, so a field added to one belongs in the other.
 */
#include "brenk_common/theme/appearance/ui_preferences_base.h"

#include <typeinfo>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/color_utils.h"

namespace brenk {

QString themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return QStringLiteral("light");
    case ThemeMode::dark:
      return QStringLiteral("dark");
    case ThemeMode::system:
      break;
  }
  return QStringLiteral("system");
}

ThemeMode themeModeFromName(const std::optional<QString>& name) {
  if (name == QStringLiteral("light")) return ThemeMode::light;
  if (name == QStringLiteral("dark")) return ThemeMode::dark;
  return ThemeMode::system;
}

UIPreferencesBase UIPreferencesBase::readShared(const Json& json, QColor defaultAccent) {
  json::requireObject(json, "ui_preferences");
  UIPreferencesBase p;
  const auto accent = json::optionalInt(json, "accentColor");
  // The cast keeps the low 32 bits, so a colour stored as the signed -16738680 reads as 0xFF009688
  // too.
  p.accentColor_ = accent ? theme::fromArgb(static_cast<quint32>(*accent)) : defaultAccent;
  p.themeMode_ = themeModeFromName(json::optionalString(json, "themeMode"));
  p.useGradient_ = json::optionalBool(json, "useGradient").value_or(false);
  if (const Json* g = json::find(json, "gradientConfig"); g && !g->is_null()) {
    p.gradientConfig_ = GradientConfig::fromJson(*g);
  }
  // Kept optional, so that no choice stays distinct from an explicit false.
  p.preferSpeechInput_ = json::optionalBool(json, "preferSpeechInput");
  p.appStyle_ = appStyleFromName(json::optionalString(json, "appStyle"));
  return p;
}

UIPreferencesBase UIPreferencesBase::fromJson(const Json& json) {
  return readShared(json, QColor::fromRgba(kDefaultAccent));
}

Json UIPreferencesBase::toJson() const {
  Json out = Json::object();
  // Widened from an unsigned value, so 0xFF009688 is written as the positive 4278228616.
  out["accentColor"] = static_cast<qint64>(theme::toArgb(accentColor_));
  out["themeMode"] = themeModeName(themeMode_).toStdString();
  out["useGradient"] = useGradient_;
  out["gradientConfig"] = gradientConfig_ ? gradientConfig_->toJson() : Json(nullptr);
  out["preferSpeechInput"] = preferSpeechInput_ ? Json(*preferSpeechInput_) : Json(nullptr);
  out["appStyle"] = appStyleName(appStyle_).toStdString();
  return out;
}

void UIPreferencesBase::applyChanges(const UIPreferencesChanges& c) {
  if (c.accentColor) accentColor_ = *c.accentColor;
  if (c.appStyle) appStyle_ = *c.appStyle;
  if (c.gradientConfig) gradientConfig_ = *c.gradientConfig;
  if (c.themeMode) themeMode_ = *c.themeMode;
  if (c.useGradient) useGradient_ = *c.useGradient;
}

// The copy is a plain UIPreferencesBase: a subclass's own fields are not carried over.
UIPreferencesBase UIPreferencesBase::copyWith(const UIPreferencesChanges& changes) const {
  UIPreferencesBase out = *this;
  out.applyChanges(changes);
  return out;
}

QColor UIPreferencesBase::effectiveAccentColor() const {
  // One colour is enough here, whereas getActiveGradient asks isValid(), so the two can choose
  // differently for the same record.
  if (useGradient_ && gradientConfig_ && !gradientConfig_->colors().isEmpty()) return gradientConfig_->colors().front();
  return accentColor_;
}

LinearGradient UIPreferencesBase::fallbackGradient() const {
  QColor bottom = accentColor_;
  // Replaces the accent's own alpha rather than scaling it.
  bottom.setAlpha(200);
  return LinearGradient{{0, -1}, {0, 1}, {accentColor_, bottom}, std::nullopt};
}

LinearGradient UIPreferencesBase::getActiveGradient() const {
  if (useGradient_ && gradientConfig_ && gradientConfig_->isValid()) return gradientConfig_->toLinearGradient();
  return fallbackGradient();
}

// Colours are compared as 8-bit ARGB, the same form hash() starts from, so equal records hash
// alike.
bool UIPreferencesBase::sharedEquals(const UIPreferencesBase& o) const {
  return accentColor_.rgba() == o.accentColor_.rgba() && themeMode_ == o.themeMode_ &&
         useGradient_ == o.useGradient_ && gradientConfig_ == o.gradientConfig_ &&
         preferSpeechInput_ == o.preferSpeechInput_ && appStyle_ == o.appStyle_;
}

bool UIPreferencesBase::equals(const UIPreferencesBase& other) const {
  // The type check stops a base record from equalling a subclass record whose extra fields it
  // cannot see.
  return typeid(*this) == typeid(other) && sharedEquals(other);
}

size_t UIPreferencesBase::hash() const {
  size_t h = accentColor_.rgba();
  h = h * 31 + static_cast<size_t>(themeMode_);
  h = h * 31 + (useGradient_ ? 1 : 0);
  h = h * 31 + (gradientConfig_ ? gradientConfig_->hash() : 0);
  // Unset, false and true add 0, 1 and 2, which keeps the three states apart.
  h = h * 31 + (preferSpeechInput_ ? (*preferSpeechInput_ ? 2 : 1) : 0);
  h = h * 31 + static_cast<size_t>(appStyle_);
  return h;
}

}  // namespace brenk
