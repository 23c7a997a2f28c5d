#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"

class QWidget;

namespace kestrova {

// What a tab view is made with: the screen's container and its moves.
struct SettingsTabContext {
  brenk::ProviderContainer& container;
  ShellRouting routing;
};

// One tab of the settings screen: the label (shown, and the identity the selection follows),
// the icon of the narrow selector, and the view made each time the tab is shown anew.
struct SettingsTabItem {
  QString label;
  char16_t glyph = 0;
  std::function<QWidget*(const SettingsTabContext&)> view;
};

// The tabs in their order; "Users" only while the user's company is known.
QList<SettingsTabItem> availableSettingsTabs(bool companyKnown);

// The selected tab: its position and the label it was chosen by.
struct SettingsTabSelection {
  int index = 0;
  std::optional<QString> label;
};

// The selection after the tab list was built: the remembered label's tab when it is still in
// the list, else the same position (0 when past the end), whose label is then remembered.
SettingsTabSelection syncSettingsTabSelection(const QStringList& labels, SettingsTabSelection current);

}  // namespace kestrova
