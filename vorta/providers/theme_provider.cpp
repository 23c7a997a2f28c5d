/*
 * Publishes a theme change as a loading state followed by the stored mode, or by the exception
 * that storing it threw.
 */
#include "vorta/providers/theme_provider.h"

namespace vorta {

QCoro::Task<> ThemeController::setThemeMode(brenk::ThemeMode mode) {
  setState(state().asLoading());
  try {
    storeThemeMode(mode);
  } catch (...) {
    setState(brenk::AsyncValue<brenk::ThemeSettings>::error(std::current_exception()));
    // Ends here so the data state below cannot replace the error.
    co_return;
  }
  setState(brenk::AsyncValue<brenk::ThemeSettings>::data(brenk::ThemeSettings{mode}));
}

const brenk::ControllerProvider<ThemeController> themeControllerProvider(
    QStringLiteral("vortaThemeControllerProvider"), [] { return std::make_unique<ThemeController>(); },
    brenk::Lifetime::KeepAlive);

}  // namespace vorta
