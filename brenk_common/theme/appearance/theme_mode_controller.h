#pragma once

#include <QCoroTask>

#include "brenk_common/providers/providers.h"
#include "brenk_common/theme/appearance/ui_preferences_base.h"

namespace brenk {

inline constexpr const char* kThemeModeKey = "themeMode";

struct ThemeSettings {
  ThemeMode themeMode = ThemeMode::system;
  friend bool operator==(const ThemeSettings&, const ThemeSettings&) = default;
};

// The theme mode kept in the preferences store under "themeMode" ("light", "dark" or "system").
// Its build reads the stored text (anything else, nothing stored or an unreadable store give
// system); how a change reports a failed write is the subclass's.
class ThemeModeController : public AsyncController<ThemeSettings> {
 public:
  QCoro::Task<ThemeSettings> build(Ref& ref) override;

 protected:
  // Writes the mode's name under "themeMode"; the store's failure is raised.
  void storeThemeMode(ThemeMode mode);
};

}  // namespace brenk
