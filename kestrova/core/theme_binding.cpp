#include "kestrova/core/theme_binding.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTimer>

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

namespace {

// What `themeFor` reads: two states with the same key give the same theme.
QString themeInputsKey(const AppUIPreferences* preferences, brenk::ThemeMode mode, bool systemDark) {
  const bool dark = mode == brenk::ThemeMode::dark || (mode == brenk::ThemeMode::system && systemDark);
  QString key = dark ? QStringLiteral("dark") : QStringLiteral("light");
  if (!preferences) return key;
  key += QLatin1Char('|') + preferences->accentColor().name(QColor::HexArgb);
  if (preferences->useGradient() && preferences->gradientConfig()) {
    for (const QColor& color : preferences->gradientConfig()->colors()) key += QLatin1Char('|') + color.name(QColor::HexArgb);
  }
  key += QStringLiteral("|%1|%2|%3")
             .arg(static_cast<int>(preferences->appStyle()))
             .arg(preferences->textScale(), 0, 'g', 6)
             .arg(preferences->compactMode() ? 1 : 0);
  return key;
}

}  // namespace

void ThemeBinding::refresh() {
  // The first theme is applied at once; later changes (a theme choice changes two holders, one
  // after the other) are gathered into one application on the next turn.
  if (!applied_) {
    applyNow();
    return;
  }
  if (pending_) return;
  pending_ = true;
  QTimer::singleShot(0, this, [this] {
    pending_ = false;
    applyNow();
  });
}

void ThemeBinding::applyNow() {
  const auto preferences = container_.read(uIPreferencesControllerProvider);
  const auto settings = container_.read(themeControllerProvider);
  // While the theme settings load or after they failed, the system mode applies.
  const brenk::ThemeMode mode = settings.valueOrNull() && !settings.hasError() ? settings.valueOrNull()->themeMode
                                                                              : brenk::ThemeMode::system;
  // A change that leaves the theme as it is (the mode stored in the preferences as well) costs nothing.
  const QString key = themeInputsKey(preferences.valueOrNull(), mode, systemDark_);
  if (applied_ && key == appliedKey_) return;
  brenk::ThemeManager::instance().apply(themeFor(preferences.valueOrNull(), mode, systemDark_), applied_);
  applied_ = true;
  appliedKey_ = key;
}

}  // namespace kestrova
