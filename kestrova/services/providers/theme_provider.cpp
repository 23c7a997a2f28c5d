/*
 * Switches the theme mode by moving the state from loading to the new settings, or back to the old
 * ones when storing fails.
 */
#include "kestrova/services/providers/theme_provider.h"

#include "brenk_common/error/errors.h"

namespace kestrova {

QCoro::Task<> ThemeController::setThemeMode(brenk::ThemeMode mode) {
  const ThemeSettings* current = state().valueOrNull();
  if (!current) {
    setState(brenk::AsyncValue<ThemeSettings>::error(
        std::make_exception_ptr(brenk::StateError(QStringLiteral("No current theme settings")))));
    co_return;
  }
  // Copied by value, since the state that `current` was read from is replaced on the next line.
  const ThemeSettings last = *current;
  setState(state().asLoading());
  try {
    storeThemeMode(mode);
  } catch (...) {
    // Restored before rethrowing; otherwise watchers would stay on the loading state.
    setState(brenk::AsyncValue<ThemeSettings>::data(last));
    throw;
  }
  setState(brenk::AsyncValue<ThemeSettings>::data(ThemeSettings{mode}));
}

const brenk::ControllerProvider<ThemeController> themeControllerProvider(
    QStringLiteral("themeControllerProvider"), [] { return std::make_unique<ThemeController>(); },
    brenk::Lifetime::KeepAlive);

}  // namespace kestrova
