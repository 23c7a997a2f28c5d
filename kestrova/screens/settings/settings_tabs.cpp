/*
 * Builds the ordered tab list of the settings screen and keeps a selection valid when that list
 * changes. Each item pairs a label and an icon code with a function that makes the tab's view, so
 * building the list creates no view. The selection is matched by remembered label first and by
 * position second, so labels must be unique within a list.
 */
#include "kestrova/screens/settings/settings_tabs.h"

#include "kestrova/screens/settings/tabs/about_tab.h"
#include "kestrova/screens/settings/tabs/calibration_tab.h"
#include "kestrova/screens/settings/tabs/company_settings_tab.h"
#include "kestrova/screens/settings/tabs/integrations_settings.h"
#include "kestrova/screens/settings/tabs/mcp_servers_settings.h"
#include "kestrova/screens/settings/tabs/pending_invites_tab.h"
#include "kestrova/screens/settings/tabs/security_settings.h"
#include "kestrova/screens/settings/tabs/ui_customization_tab.h"
#include "kestrova/screens/settings/tabs/user_settings_tab.h"

namespace kestrova {

namespace {

namespace SettingsGlyph {
inline constexpr char16_t tune = 0xE429;
inline constexpr char16_t group = 0xE7EF;
inline constexpr char16_t mail = 0xE158;
inline constexpr char16_t business = 0xE0AF;
inline constexpr char16_t extension = 0xE87B;
inline constexpr char16_t security = 0xE32A;
inline constexpr char16_t hub = 0xE9F4;
inline constexpr char16_t palette = 0xE40A;
inline constexpr char16_t info = 0xE88E;
}  // namespace SettingsGlyph

}  // namespace

QList<SettingsTabItem> availableSettingsTabs(bool companyKnown) {
  QList<SettingsTabItem> tabs;
  tabs << SettingsTabItem{QStringLiteral("Calibration"), SettingsGlyph::tune,
                          [](const SettingsTabContext& c) { return new CalibrationTab(c.container); }};
  // This tab sits second, so its coming or going shifts each later one: "Security" is at index 5
  // with it and at 4 without. A stored index alone would then point to a different tab.
  if (companyKnown) {
    tabs << SettingsTabItem{QStringLiteral("Users"), SettingsGlyph::group,
                            [](const SettingsTabContext& c) { return new UserSettingsTab(c.container); }};
  }
  tabs << SettingsTabItem{QStringLiteral("Invites"), SettingsGlyph::mail,
                          [](const SettingsTabContext& c) { return new PendingInvitesTab(c.container); }};
  tabs << SettingsTabItem{QStringLiteral("Company"), SettingsGlyph::business,
                          [](const SettingsTabContext& c) { return new CompanySettingsTab(c.container); }};
  tabs << SettingsTabItem{QStringLiteral("Integrations"), SettingsGlyph::extension,
                          [](const SettingsTabContext& c) { return new IntegrationsSettings(c.container); }};
  tabs << SettingsTabItem{QStringLiteral("Security"), SettingsGlyph::security,
                          [](const SettingsTabContext& c) { return new SecuritySettings(c.container); }};
  tabs << SettingsTabItem{QStringLiteral("MCP Servers"), SettingsGlyph::hub,
                          [](const SettingsTabContext& c) { return new McpServersSettings(c.container); }};
  tabs << SettingsTabItem{QStringLiteral("UI"), SettingsGlyph::palette,
                          [](const SettingsTabContext& c) { return new UICustomizationTab(c.container); }};
  tabs << SettingsTabItem{QStringLiteral("About"), SettingsGlyph::info, [](const SettingsTabContext&) { return new AboutTab(); }};
  return tabs;
}

SettingsTabSelection syncSettingsTabSelection(const QStringList& labels, SettingsTabSelection current) {
  // Index 0 names no tab here; the missing label tells this result apart from a selected first
  // tab.
  if (labels.isEmpty()) return {};
  if (current.label) {
    const int at = labels.indexOf(*current.label);
    if (at >= 0) return {at, current.label};
  }
  // Reached when no label is remembered or its tab is gone. If "Users" was selected at 1 and is
  // removed, index 1 stays and now means "Invites"; index 8 in the remaining list of 8 falls back
  // to 0. The new label replaces the old one, so "Users" is not selected again when it returns.
  const int index = current.index >= 0 && current.index < labels.size() ? current.index : 0;
  return {index, labels[index]};
}

}  // namespace kestrova
