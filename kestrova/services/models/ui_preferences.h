#pragma once

#include "brenk_common/theme/appearance/ui_preferences_base.h"

namespace kestrova {

// The program's appearance record: the shared fields plus layout and accessibility choices.
// Only compactMode and fontSize act on the program; the other app fields are kept and written
// back unchanged.
class AppUIPreferences : public brenk::UIPreferencesBase {
 public:
  static constexpr quint32 kDefaultAccent = 0xFF39BF97;

  AppUIPreferences();

  // Missing or null keys take the defaults; a value of the wrong kind raises TypeError.
  static AppUIPreferences fromJson(const brenk::Json& json);
  brenk::Json toJson() const override;
  AppUIPreferences copyWith(const brenk::UIPreferencesChanges& changes) const;

  bool compactMode() const { return compactMode_; }
  bool showSidebarIconsOnly() const { return showSidebarIconsOnly_; }
  bool autoHideSidebar() const { return autoHideSidebar_; }
  const QString& defaultView() const { return defaultView_; }
  double fontSize() const { return fontSize_; }
  // The text scale: fontSize / 16.
  double textScale() const { return fontSize_ / 16.0; }
  bool highContrastMode() const { return highContrastMode_; }
  bool reduceMotion() const { return reduceMotion_; }
  bool enableKeyboardShortcuts() const { return enableKeyboardShortcuts_; }
  const QString& personaTheme() const { return personaTheme_; }

  QString toString() const;
  bool equals(const brenk::UIPreferencesBase& other) const override;
  size_t hash() const override;

 protected:
  // The header gradient of the accent colour.
  brenk::LinearGradient fallbackGradient() const override;

 private:
  explicit AppUIPreferences(brenk::UIPreferencesBase shared) : brenk::UIPreferencesBase(std::move(shared)) {}

  bool compactMode_ = false;
  bool showSidebarIconsOnly_ = false;
  bool autoHideSidebar_ = true;
  QString defaultView_ = QStringLiteral("dashboard");
  double fontSize_ = 16.0;
  bool highContrastMode_ = false;
  bool reduceMotion_ = false;
  bool enableKeyboardShortcuts_ = true;
  QString personaTheme_ = QStringLiteral("teal");
};

}  // namespace kestrova
