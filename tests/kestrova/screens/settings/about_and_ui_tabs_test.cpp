/*
 * Checks two settings tabs. The changelog tab is built alone with a loader passed in, so its text
 * or failure is chosen by the test. The customization tab is opened through the real settings
 * screen, and its choices are followed into the providers, the stored preferences and the toasts.
 */
#include <gtest/gtest.h>

#include <QLabel>

#include "brenk_common/error/errors.h"
#include "kestrova/screens/settings/tabs/about_tab.h"
#include "kestrova/screens/settings/tabs/ui_customization_tab.h"
#include "kestrova/services/providers/ui_preferences_provider.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"
#include "tests/support/run_sync.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// Returns the texts in the order the labels are found under the root, which lets the tests compare
// the order as well as the content.
QStringList labelsNamed(QWidget* root, const QString& name) {
  QStringList out;
  for (auto* l : root->findChildren<QLabel*>(name)) out << l->text();
  return out;
}

TEST(AboutTabTest, ListsVersionsNewestFirstWithTheirBadges) {
  // The sections are out of order on purpose. Versions compare by number, so 1.10.0 comes before
  // 1.9.3, which plain text order would reverse. The badges follow the sorted versions, hence
  // Fixed first.
  const QString text = QStringLiteral(
      "## 1.9.3\n- [added] Plans\n- [improved] Faster *photos*\n"
      "## 1.10.0\n- [fixed] A crash\n"
      "## 1.2\n- [update] New **terms**\n");
  AboutTab tab([text](const QString&) { return text; });
  tab.resize(900, 700);
  ASSERT_TRUE(waitUntil([&] { return !tab.shownVersions().isEmpty(); }));
  EXPECT_EQ(tab.shownVersions(), (QStringList{"1.10.0", "1.9.3", "1.2"}));
  EXPECT_EQ(labelsNamed(&tab, QStringLiteral("changelogVersion")), (QStringList{"1.10.0", "1.9.3", "1.2"}));
  EXPECT_EQ(labelsNamed(&tab, QStringLiteral("changeBadgeLabel")), (QStringList{"Fixed", "New", "Improved", "Updated"}));
}

TEST(AboutTabTest, AnUnreadableChangelogSaysWhy) {
  // The loader's exception must end up as a message in the tab, with its reason, and leave the
  // version list empty.
  AboutTab tab([](const QString&) -> QString { throw brenk::Error(QStringLiteral("assets/changelog.md is missing")); });
  ASSERT_TRUE(waitUntil([&] { return !labelsNamed(&tab, QStringLiteral("changelogError")).isEmpty(); }));
  const QString shown = labelsNamed(&tab, QStringLiteral("changelogError")).front();
  EXPECT_TRUE(shown.startsWith(QStringLiteral("Failed to load changelog: "))) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("assets/changelog.md is missing")));
  EXPECT_TRUE(tab.shownVersions().isEmpty());
}

class UiTabTest : public testsupport::SettingsTest {};

TEST_F(UiTabTest, ThemeModeReachesPreferencesAndThemeAndOnlyAGradientIsAnnounced) {
  SettingsScreen* screen = openSettings();
  ASSERT_TRUE(screen);
  auto* tab = qobject_cast<UICustomizationTab*>(openTab(screen, QStringLiteral("UI")));
  ASSERT_TRUE(tab && tab->panel());
  screenshot(QStringLiteral("ui_tab_light"));
  tab->chooseAccentColor(QColor(0xFF3B82F6));
  tab->chooseStyle(brenk::AppStyle::neumorphic);
  ASSERT_TRUE(waitUntil([&] {
    return container().read(uIPreferencesControllerProvider).valueOrNull()->appStyle() == brenk::AppStyle::neumorphic;
  }));
  // Checked before the gradient is chosen: the colour and the style have been applied by now
  // without a toast, so the single one counted below is the gradient's.
  EXPECT_TRUE(toasts_.isEmpty());
  tab->chooseGradient(brenk::GradientPresets::sunsetGlow());
  EXPECT_TRUE(toastShown(QStringLiteral("Gradient applied!")));
  EXPECT_EQ(toasts_.size(), 1);

  tab->chooseThemeMode(brenk::ThemeMode::dark);
  ASSERT_TRUE(waitUntil([&] {
    const auto theme = container().read(themeControllerProvider);
    return theme.valueOrNull() && theme.valueOrNull()->themeMode == brenk::ThemeMode::dark;
  }));
  // The theme and the preferences are separate providers, and the stored string is a third place;
  // one choice has to reach them all.
  EXPECT_EQ(container().read(uIPreferencesControllerProvider).valueOrNull()->themeMode(), brenk::ThemeMode::dark);
  EXPECT_EQ(prefs_->getString(QStringLiteral("themeMode")).value_or(QString()), QStringLiteral("dark"));
  settle();
  screenshot(QStringLiteral("ui_tab_dark"));
  openTab(screen, QStringLiteral("About"));
  // The changelog loads asynchronously, so the screenshot waits until versions are shown.
  ASSERT_TRUE(waitUntil([&] {
    auto* about = qobject_cast<AboutTab*>(screen->currentTabView());
    return about && !about->shownVersions().isEmpty();
  }));
  settle();
  screenshot(QStringLiteral("about_tab_dark"));
}

}  // namespace
