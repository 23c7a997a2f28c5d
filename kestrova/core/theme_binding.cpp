#include "kestrova/core/theme_binding.h"

#include <QGuiApplication>
#include <QPalette>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "kestrova/theme/app_theme.h"

namespace kestrova {

brenk::ThemeData themeFor(const AppUIPreferences* preferences, brenk::ThemeMode mode, bool systemDark) {
  const bool dark = mode == brenk::ThemeMode::dark || (mode == brenk::ThemeMode::system && systemDark);
  if (!preferences) return AppTheme::getTheme(std::nullopt, std::nullopt, dark);
  // With a gradient on, its first colour seeds the theme.
  QColor seed = preferences->accentColor();
  if (preferences->useGradient() && preferences->gradientConfig() && !preferences->gradientConfig()->colors().isEmpty()) {
    seed = preferences->gradientConfig()->colors().first();
  }
  brenk::ThemeData theme = AppTheme::getTheme(seed, preferences->appStyle(), dark, preferences->textScale());
  theme.components.card.margin = brenk::EdgeInsets::all(preferences->compactMode() ? 4 : 8);
  return theme;
}

ThemeBinding::ThemeBinding(brenk::ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {
  // The system's own palette, read before the program replaces it, tells a dark desktop.
  systemDark_ = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
  preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { refresh(); });
  mode_ = container_.listen(themeControllerProvider, this, [this](const auto&) { refresh(); });
  refresh();
}

ThemeBinding::~ThemeBinding() = default;

void ThemeBinding::refresh() {
  const auto preferences = container_.read(uIPreferencesControllerProvider);
  const auto settings = container_.read(themeControllerProvider);
  // While the theme settings load or after they failed, the system mode applies.
  const brenk::ThemeMode mode = settings.valueOrNull() && !settings.hasError() ? settings.valueOrNull()->themeMode
                                                                              : brenk::ThemeMode::system;
  brenk::ThemeManager::instance().apply(themeFor(preferences.valueOrNull(), mode, systemDark_), applied_);
  applied_ = true;
}

}  // namespace kestrova
