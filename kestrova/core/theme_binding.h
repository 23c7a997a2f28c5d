#pragma once

#include <QObject>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/theme/theme_data.h"
#include "kestrova/services/models/ui_preferences.h"
#include "kestrova/services/providers/theme_provider.h"

namespace kestrova {

// The theme the program shows for the appearance preferences (none while they load) and the
// theme mode; `systemDark` answers for the system mode.
brenk::ThemeData themeFor(const AppUIPreferences* preferences, brenk::ThemeMode mode, bool systemDark);

// Keeps the running program themed: watches the appearance preferences and the theme mode for
// the whole run and re-applies the theme when a change gives another theme (once per turn),
// cross-fading for 200 ms.
class ThemeBinding : public QObject {
  Q_OBJECT

 public:
  ThemeBinding(brenk::ProviderContainer& container, QObject* parent = nullptr);
  ~ThemeBinding() override;

 private:
  void refresh();
  void applyNow();

  brenk::ProviderContainer& container_;
  brenk::ProviderSubscription preferences_;
  brenk::ProviderSubscription mode_;
  bool systemDark_ = false;
  bool applied_ = false;
  bool pending_ = false;
  QString appliedKey_;
};

}  // namespace kestrova
