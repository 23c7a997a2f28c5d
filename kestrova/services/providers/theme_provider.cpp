#include "kestrova/services/providers/theme_provider.h"

#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/storage/preferences_store.h"

namespace kestrova {

QCoro::Task<ThemeSettings> ThemeController::build(brenk::Ref&) {
  std::optional<QString> stored;
  try {
    stored = container().read(brenk::preferencesStoreProvider)->getString(QString::fromLatin1(kThemeModeKey));
  } catch (const std::exception&) {
    // An unreadable store reads as nothing stored.
  }
  co_return ThemeSettings{brenk::themeModeFromName(stored)};
}

QCoro::Task<> ThemeController::setThemeMode(brenk::ThemeMode mode) {
  const ThemeSettings* current = state().valueOrNull();
  if (!current) {
    setState(brenk::AsyncValue<ThemeSettings>::error(
        std::make_exception_ptr(brenk::StateError(QStringLiteral("No current theme settings")))));
    co_return;
  }
  const ThemeSettings last = *current;
  setState(state().asLoading());
  try {
    container().read(brenk::preferencesStoreProvider)->setString(QString::fromLatin1(kThemeModeKey),
                                                                 brenk::themeModeName(mode));
  } catch (...) {
    setState(brenk::AsyncValue<ThemeSettings>::data(last));
    throw;
  }
  setState(brenk::AsyncValue<ThemeSettings>::data(ThemeSettings{mode}));
}

const brenk::ControllerProvider<ThemeController> themeControllerProvider(
    QStringLiteral("themeControllerProvider"), [] { return std::make_unique<ThemeController>(); },
    brenk::Lifetime::KeepAlive);

}  // namespace kestrova
