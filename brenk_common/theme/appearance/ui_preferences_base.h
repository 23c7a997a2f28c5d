#pragma once

#include <QColor>
#include <optional>

#include "brenk_common/theme/app_style.h"
#include "brenk_common/theme/gradient_config.h"
#include "brenk_common/utils/json.h"

namespace brenk {

enum class ThemeMode { system, light, dark };
QString themeModeName(ThemeMode mode);
// "light" and "dark" select those modes; anything else, none included, gives system.
ThemeMode themeModeFromName(const std::optional<QString>& name);

// Fields a copy may replace; an unset field keeps its value (so a copy cannot clear the gradient).
struct UIPreferencesChanges {
  std::optional<QColor> accentColor;
  std::optional<AppStyle> appStyle;
  std::optional<GradientConfig> gradientConfig;
  std::optional<ThemeMode> themeMode;
  std::optional<bool> useGradient;
};

// The user's appearance choices, stored as JSON under "ui_preferences".
class UIPreferencesBase {
 public:
  static constexpr quint32 kDefaultAccent = 0xFF009688;

  UIPreferencesBase() = default;
  UIPreferencesBase(QColor accentColor, ThemeMode themeMode, bool useGradient,
                    std::optional<GradientConfig> gradientConfig, std::optional<bool> preferSpeechInput,
                    AppStyle appStyle)
      : accentColor_(accentColor), themeMode_(themeMode), useGradient_(useGradient),
        gradientConfig_(std::move(gradientConfig)), preferSpeechInput_(preferSpeechInput), appStyle_(appStyle) {}
  virtual ~UIPreferencesBase() = default;

  // Raises TypeError when a present key holds a value of the wrong kind (the whole record is
  // then unreadable).
  static UIPreferencesBase fromJson(const Json& json);
  // The six shared keys, null included.
  virtual Json toJson() const;
  UIPreferencesBase copyWith(const UIPreferencesChanges& changes) const;

  const QColor& accentColor() const { return accentColor_; }
  ThemeMode themeMode() const { return themeMode_; }
  bool useGradient() const { return useGradient_; }
  const std::optional<GradientConfig>& gradientConfig() const { return gradientConfig_; }
  std::optional<bool> preferSpeechInput() const { return preferSpeechInput_; }
  AppStyle appStyle() const { return appStyle_; }

  // The gradient's first colour while a gradient with colours is on, else the accent colour.
  QColor effectiveAccentColor() const;
  // The valid gradient while on, else the fallback (accent to accent at alpha 200).
  LinearGradient getActiveGradient() const;

  virtual bool equals(const UIPreferencesBase& other) const;
  virtual size_t hash() const;
  friend bool operator==(const UIPreferencesBase& a, const UIPreferencesBase& b) { return a.equals(b); }

 protected:
  // The shared fields read from `json`, with `defaultAccent` for a missing accent colour.
  static UIPreferencesBase readShared(const Json& json, QColor defaultAccent);
  void applyChanges(const UIPreferencesChanges& changes);
  bool sharedEquals(const UIPreferencesBase& other) const;
  // The fallback gradient when no valid gradient is on.
  virtual LinearGradient fallbackGradient() const;

 private:
  QColor accentColor_ = QColor::fromRgba(kDefaultAccent);
  ThemeMode themeMode_ = ThemeMode::system;
  bool useGradient_ = false;
  std::optional<GradientConfig> gradientConfig_;
  std::optional<bool> preferSpeechInput_;
  AppStyle appStyle_ = AppStyle::cupertino;
};

}  // namespace brenk
