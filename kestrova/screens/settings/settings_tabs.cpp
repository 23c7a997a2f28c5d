#include "kestrova/screens/settings/settings_tabs.h"

#include "kestrova/screens/settings/tabs/about_tab.h"
#include "kestrova/screens/settings/tabs/company_settings_tab.h"
#include "kestrova/screens/settings/tabs/integrations_settings.h"
#include "kestrova/screens/settings/tabs/pending_invites_tab.h"
#include "kestrova/screens/settings/tabs/security_settings.h"
#include "kestrova/screens/settings/tabs/settings_tab_placeholder.h"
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

// A tab that its area has not built yet: a named placeholder in the tab's place.
SettingsTabItem placeholderTab(const QString& label, char16_t glyph, const QString& purpose) {
  return {label, glyph, [label, purpose](const SettingsTabContext&) { return makeSettingsTabPlaceholder(label, purpose); }};
}

}  // namespace

QList<SettingsTabItem> availableSettingsTabs(bool companyKnown) {
  QList<SettingsTabItem> tabs;
  // The rate book, its memories and the assistant's calibration chat.
  tabs << placeholderTab(QStringLiteral("Calibration"), SettingsGlyph::tune,
                         QStringLiteral("The rate book, the assistant's memories and its calibration chat."));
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
  // The assistant's external tool servers.
  tabs << placeholderTab(QStringLiteral("MCP Servers"), SettingsGlyph::hub,
                         QStringLiteral("The external tool servers the assistant may use."));
  tabs << SettingsTabItem{QStringLiteral("UI"), SettingsGlyph::palette,
                          [](const SettingsTabContext& c) { return new UICustomizationTab(c.container); }};
  tabs << SettingsTabItem{QStringLiteral("About"), SettingsGlyph::info, [](const SettingsTabContext&) { return new AboutTab(); }};
  return tabs;
}

SettingsTabSelection syncSettingsTabSelection(const QStringList& labels, SettingsTabSelection current) {
  if (labels.isEmpty()) return {};
  if (current.label) {
    const int at = labels.indexOf(*current.label);
    if (at >= 0) return {at, current.label};
  }
  const int index = current.index >= 0 && current.index < labels.size() ? current.index : 0;
  return {index, labels[index]};
}

}  // namespace kestrova
