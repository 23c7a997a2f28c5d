#include <gtest/gtest.h>

#include <QPushButton>
#include <QToolButton>

#include "brenk_common/utils/spawn.h"

#include "tests/vorta/screens/settings/settings_test_support.h"
#include "vorta/screens/settings/settings_screen.h"
#include "vorta/screens/settings/settings_tab_button.h"
#include "vorta/screens/settings/tabs/company_settings.h"
#include "vorta/screens/settings/tabs/security_settings.h"
#include "vorta/screens/settings/tabs/ui_customization.h"
#include "vorta/screens/settings/tabs/user_settings.h"

namespace {

using vorta::SettingsScreen;

class SettingsScreenTest : public testsupport::SettingsViewTest {
 protected:
  SettingsScreen* open(int width) {
    // The navigation is default constructed with no callbacks set, as these tests stay within the
    // screen.
    return mount(new SettingsScreen(container(), brenk::ScreenNavigation{}), width);
  }
  // Users goes in at index 1, which moves Security from 1 to 2 and UI from 2 to 3.
  const QStringList withoutUsers{QStringLiteral("Company"), QStringLiteral("Security"), QStringLiteral("UI")};
  const QStringList withUsers{QStringLiteral("Company"), QStringLiteral("Users"), QStringLiteral("Security"),
                              QStringLiteral("UI")};
};

TEST_F(SettingsScreenTest, UsersTabOnlyWithACompanyAndTheSelectionFollowsTheList) {
  putCompany("OWNER");
  signIn(kAnn);
  // Loading: no users tab. Every company load waits (a late session update may start a second
  // one) until the tab is chosen.
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/companies", -1);
  SettingsScreen* screen = open(1200);
  EXPECT_EQ(screen->tabLabels(), withoutUsers);
  screen->selectTab(1);  // Security
  // Makes sure a company load is really waiting before the fault is lifted, so the choice of
  // Security falls within the loading state.
  ASSERT_TRUE(testsupport::waitUntil([&] { return standin().heldCount() > 0; }));
  // Clearing comes first so that later loads are no longer held; the release then answers those
  // already waiting.
  standin().clearFaults();
  standin().releaseHeld();
  ASSERT_TRUE(testsupport::waitUntil([&] { return screen->tabLabels() == withUsers; }));
  // The company inserted "Users" at 1: the same index now shows it.
  EXPECT_EQ(screen->selectedIndex(), 1);
  EXPECT_TRUE(qobject_cast<vorta::UserSettings*>(screen->content()));

  screen->selectTab(3);  // UI
  EXPECT_TRUE(qobject_cast<vorta::UICustomization*>(screen->content()));
  // Deletes through the provider, since the company tab is not the one showing. The list drops
  // from four labels to three, so the selected index 3 no longer exists.
  testsupport::runSync(container().notifier(vorta::companyProvider).deleteCompany());
  ASSERT_TRUE(testsupport::waitUntil([&] { return screen->tabLabels() == withoutUsers; }));
  // Out of range: back to "Company".
  EXPECT_EQ(screen->selectedIndex(), 0);
  EXPECT_TRUE(qobject_cast<vorta::CompanySettings*>(screen->content()));
}

TEST_F(SettingsScreenTest, AFailedCompanyLoadOffersNoUsersTab) {
  putCompany("OWNER");
  standin().injectStatus("GET", "/go-api/companies", 500, {}, -1);
  signIn(kAnn);
  SettingsScreen* screen = open(1200);
  // The labels are the same while loading as after a failure. Without this wait the check below
  // could pass before the failure had even arrived.
  ASSERT_TRUE(testsupport::waitUntil([&] { return container().read(vorta::companyProvider).hasError(); }));
  EXPECT_EQ(screen->tabLabels(), withoutUsers);
}

// Checks both sides of the limit: 768 still shows the row of tabs, 767 a single selector that
// opens a sheet.
TEST_F(SettingsScreenTest, WideSwitcherFrom768AndTheSheetBelow) {
  signIn(kAnn);
  SettingsScreen* screen = open(768);
  ASSERT_TRUE(testsupport::waitUntil([&] { return !container().read(vorta::companyProvider).isLoading(); }));
  EXPECT_TRUE(screen->wideSwitcher());
  EXPECT_TRUE(screen->findChild<QPushButton*>(QStringLiteral("settings_tab_Security")));
  resizeTo(767);
  EXPECT_FALSE(screen->wideSwitcher());
  auto* selector = screen->findChild<QPushButton*>(QStringLiteral("settings_tab_selector"));
  ASSERT_TRUE(selector);
  selector->click();
  ASSERT_TRUE(screen->tabSheet());
  // Closing keeps the tab.
  screen->tabSheet()->findChild<QToolButton*>(QStringLiteral("tab_sheet_close"))->click();
  QApplication::processEvents();
  // Passes whether the closed sheet is gone or just hidden.
  EXPECT_FALSE(screen->tabSheet() && screen->tabSheet()->isVisible());
  EXPECT_EQ(screen->selectedIndex(), 0);
  // A row selects and closes.
  selector = screen->findChild<QPushButton*>(QStringLiteral("settings_tab_selector"));
  selector->click();
  screen->tabSheet()->findChild<QPushButton*>(QStringLiteral("tab_sheet_row_UI"))->click();
  QApplication::processEvents();
  // Compared by label, not by number: no company is stored here, so UI sits at 2 instead of 3.
  EXPECT_EQ(screen->tabLabels().at(screen->selectedIndex()), QStringLiteral("UI"));
  EXPECT_TRUE(qobject_cast<vorta::UICustomization*>(screen->content()));
}

// Choosing another tab in the wide switcher moves the selected decoration from the old tab to
// the new one over the fade instead of building the switcher again.
TEST_F(SettingsScreenTest, TheWideSwitcherMovesItsDecorationToTheChosenTab) {
  signIn(kAnn);
  SettingsScreen* screen = open(1200);
  ASSERT_TRUE(testsupport::waitUntil([&] { return !container().read(vorta::companyProvider).isLoading(); }));
  auto* company = screen->findChild<vorta::SettingsTabButton*>(QStringLiteral("settings_tab_Company"));
  auto* security = screen->findChild<vorta::SettingsTabButton*>(QStringLiteral("settings_tab_Security"));
  ASSERT_TRUE(company && security);
  EXPECT_EQ(company->decoration(), 1.0);
  EXPECT_EQ(security->decoration(), 0.0);
  security->click();
  EXPECT_TRUE(qobject_cast<vorta::SecuritySettings*>(screen->content()));
  // Compares pointers: a rebuilt switcher would have a new button under the same name.
  EXPECT_EQ(screen->findChild<vorta::SettingsTabButton*>(QStringLiteral("settings_tab_Security")), security)
      << "the switcher stays";
  EXPECT_TRUE(security->isSelected());
  EXPECT_FALSE(company->isSelected());
  // Read right after the click, with no waiting in between, so the fade can't have finished. A
  // decoration that jumped would already be at 1.0 and 0.0.
  EXPECT_LT(security->decoration(), 1.0) << "the decoration moves, it does not jump";
  EXPECT_GT(company->decoration(), 0.0);
  ASSERT_TRUE(testsupport::waitUntil([&] { return security->decoration() == 1.0 && company->decoration() == 0.0; }));
}

// Saves 16 shots: two themes, two widths and four tabs. The company has to be stored for the
// fourth tab to exist, and the extra member gives the Users tab a second person to show.
TEST_F(SettingsScreenTest, EveryTabLightAndDarkAtTwoWidths) {
  putCompany("OWNER");
  putMember("role-bob", "bob", "USER");
  addAccount(kBob, "bob", brenk::Json{{"firstName", "Bob"}, {"lastName", "Stone"}});
  signInAnn();
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    for (const int width : {700, 1200}) {
      for (int tab = 0; tab < 4; ++tab) {
        SettingsScreen* screen = open(width);
        screen->selectTab(tab);
        // The Users tab loads its own data, so its shot waits for that. The cast is null for the
        // other tabs, which skip the wait.
        if (auto* users = qobject_cast<vorta::UserSettings*>(screen->content())) {
          ASSERT_TRUE(testsupport::waitUntil([&] { return !users->isLoading(); }));
        }
        vortatest::saveShot(window_.get(), QStringLiteral("vorta_settings_%1_%2_%3")
                                               .arg(screen->tabLabels().at(tab).toLower())
                                               .arg(width)
                                               .arg(QString::fromLatin1(vortatest::brightnessName(brightness))));
      }
    }
  }
  // The theme was applied outside any one screen, so light is put back for the tests that follow.
  vortatest::applyTheme(brenk::Brightness::light);
}

}  // namespace
