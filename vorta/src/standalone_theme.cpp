/*
 * Turns the stored appearance choices into one application-wide theme. The constructor samples the
 * desktop palette, subscribes to the preferences and theme mode holders and applies once; each
 * notification then ends in the same apply(), which rereads both holders and hands a built theme
 * to the theme manager. The desktop's brightness is read that one time, so a later switch of the
 * desktop is not followed.
 */
#include "vorta/src/standalone_theme.h"

#include <QGuiApplication>
#include <QPalette>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "vorta/providers/theme_provider.h"
#include "vorta/providers/ui_preferences_provider.h"

namespace vorta {

StandaloneTheme::StandaloneTheme(brenk::ProviderContainer& container, QObject* parent)
    : QObject(parent), container_(container) {
  // The desktop's own palette, read before the program replaces it.
  systemDark_ = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
  preferences_ = container_.listen(uIPreferencesControllerProvider, this, [this](const auto&) { apply(); });
  mode_ = container_.listen(themeControllerProvider, this, [this](const auto&) { apply(); });
  apply();
}

void StandaloneTheme::apply() {
  const auto preferences = container_.read(uIPreferencesControllerProvider);
  const auto settings = container_.read(themeControllerProvider);
  // A mode that is missing or came with an error falls back to following the desktop.
  const brenk::ThemeMode mode =
      settings.valueOrNull() && !settings.hasError() ? settings.valueOrNull()->themeMode : brenk::ThemeMode::system;
  const bool dark = mode == brenk::ThemeMode::dark || (mode == brenk::ThemeMode::system && systemDark_);
  const brenk::UIPreferencesBase record = preferences.valueOrNull() ? *preferences.valueOrNull() : fallbackPreferences();
  const QColor seed = record.effectiveAccentColor();
  // The key is never empty, so an empty applied_ means nothing was applied yet and the first theme
  // goes in without animation.
  const QString key = QStringLiteral("%1|%2|%3").arg(dark).arg(seed.name()).arg(static_cast<int>(record.appStyle()));
  if (key == applied_) return;
  const bool animate = !applied_.isEmpty();
  applied_ = key;
  brenk::ThemeManager::instance().apply(
      brenk::AppTheme::build(seed, dark ? brenk::Brightness::dark : brenk::Brightness::light, record.appStyle()), animate);
}

}  // namespace vorta
