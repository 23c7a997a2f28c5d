/*
 * Loads and saves the chosen theme mode as its name in the preferences store; a failed read counts
 * as nothing stored, while a failed write reaches the caller.
 */
#include "brenk_common/theme/appearance/theme_mode_controller.h"

#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"

namespace brenk {

QCoro::Task<ThemeSettings> ThemeModeController::build(Ref&) {
  std::optional<QString> stored;
  try {
    stored = container().read(preferencesStoreProvider)->getString(QString::fromLatin1(kThemeModeKey));
  } catch (const std::exception&) {
    // An unreadable store reads as nothing stored.
  }
  // With `stored` empty, neither name test matches and system results.
  co_return ThemeSettings{themeModeFromName(stored)};
}

void ThemeModeController::storeThemeMode(ThemeMode mode) {
  container().read(preferencesStoreProvider)->setString(QString::fromLatin1(kThemeModeKey), themeModeName(mode));
}

}  // namespace brenk
