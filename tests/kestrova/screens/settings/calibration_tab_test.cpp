#include "kestrova/screens/settings/tabs/calibration_tab.h"

#include <gtest/gtest.h>

#include <QLabel>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "kestrova/screens/memory/memory_tab.h"
#include "kestrova/screens/settings/tabs/rate_book_tab.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"
#include "tools/standin/agent_script.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

class CalibrationTabTest : public testsupport::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
    standin().agent().setStepDelay(std::chrono::milliseconds(0));
  }
  CalibrationTab* openCalibration() {
    SettingsScreen* screen = openSettings();
    if (!screen) return nullptr;
    auto* tab = qobject_cast<CalibrationTab*>(openTab(screen, QStringLiteral("Calibration")));
    if (tab) {
      EXPECT_TRUE(waitUntil([&] { return tab->roleKnown() && !tab->rateBookTab()->isLoading(); }));
      settle();
    }
    return tab;
  }
  std::optional<brenk::GlobalChatContextState> published() { return container().read(brenk::globalChatContextProvider); }
  bool chatShownFor(const QString& key) {
    const auto state = published();
    return state && state->visible && state->sessionKey == key && state->shellHosted;
  }
  bool chatHidden() {
    const auto state = published();
    return !state || !state->visible;
  }
  void putProducts(const std::string& owner, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string id = owner + "-" + std::to_string(i);
      standin().store().put("user-products", id, Json{{"id", id}, {"name", "Item " + std::to_string(i)}, {"owner", owner}});
    }
  }
};

TEST_F(CalibrationTabTest, WithoutACompanyTheTabIsPersonalWritableAndChats) {
  CalibrationTab* tab = openCalibration();
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->scope(), QStringLiteral("user"));
  EXPECT_FALSE(tab->scopeSwitcher()->isVisibleTo(tab));
  EXPECT_TRUE(showsText(tab->memoryTab(), QStringLiteral("My Memory")));
  EXPECT_TRUE(tab->rateBookTab()->canWrite());
  ASSERT_TRUE(waitUntil([&] { return chatShownFor(QStringLiteral("calibration:user")); }));
  resizeTo(1280);
  screenshot(QStringLiteral("calibration_1280_light"));

  // Another settings tab releases the panel.
  settingsScreen()->selectTab(settingsScreen()->tabLabels().indexOf(QStringLiteral("About")));
  EXPECT_TRUE(waitUntil([&] { return chatHidden(); }));
}

TEST_F(CalibrationTabTest, AnOwnerLandsOnTheCompanyAndKeepsThePersonalScopeOnceChosen) {
  giveAnnCompany("OWNER");
  putProducts("company:c1", 3);
  CalibrationTab* tab = openCalibration();
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->scope(), QStringLiteral("company"));
  EXPECT_TRUE(tab->scopeSwitcher()->isVisibleTo(tab));
  EXPECT_EQ(tab->rateBookTab()->scope(), QStringLiteral("company"));
  ASSERT_TRUE(waitUntil([&] { return chatShownFor(QStringLiteral("calibration:company")); }));
  ASSERT_TRUE(waitUntil([&] { return tab->rateBookTab()->totalCount() == 3; }));
  clickSegment(tab->scopeSwitcher(), 1);
  EXPECT_EQ(tab->scope(), QStringLiteral("user"));
  EXPECT_EQ(tab->memoryTab()->activeScope(), MemoryScope::user);
  ASSERT_TRUE(waitUntil([&] { return chatShownFor(QStringLiteral("calibration:user")); }));
  // A later rebuild (the role loading again) keeps the choice.
  container().invalidate(companyRoleProvider);
  ASSERT_TRUE(waitUntil([&] { return tab->roleKnown(); }));
  settle();
  EXPECT_EQ(tab->scope(), QStringLiteral("user"));
}

TEST_F(CalibrationTabTest, AMemberReadsTheCompanyWithoutChatAndPersonalMakesEverythingWritable) {
  giveAnnCompany("USER");
  CalibrationTab* tab = openCalibration();
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->scope(), QStringLiteral("company"));
  EXPECT_FALSE(tab->chatAllowed());
  EXPECT_TRUE(showsText(tab, QStringLiteral("Only company owners and admins can modify company rates.")));
  EXPECT_TRUE(tab->memoryTab()->findChild<QWidget*>(QStringLiteral("memoryReadOnlyChip")));
  settle();
  EXPECT_TRUE(chatHidden());
  resizeTo(1280);
  screenshot(QStringLiteral("calibration_company_read_only_light"));

  clickSegment(tab->scopeSwitcher(), 1);
  EXPECT_TRUE(tab->rateBookTab()->canWrite());
  EXPECT_FALSE(showsText(tab, QStringLiteral("Only company owners and admins can modify company rates.")));
  EXPECT_TRUE(tab->memoryTab()->findChild<QWidget*>(QStringLiteral("memoryAdd")));
  ASSERT_TRUE(waitUntil([&] { return chatShownFor(QStringLiteral("calibration:user")); }));
}

TEST_F(CalibrationTabTest, OnAPhoneTheChatPageWaitsForTheRoleAndSaysWhenTheBookIsReadOnly) {
  giveAnnCompany("USER");
  resizeTo(500);
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/companies", 1);
  signInToDashboard();
  router().go(QStringLiteral("/settings"));
  settle();
  // The screen may make the tab anew while the company loads: always the one shown now.
  const auto shown = [&]() -> CalibrationTab* {
    return settingsScreen() ? qobject_cast<CalibrationTab*>(settingsScreen()->currentTabView()) : nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return shown() != nullptr; }));
  EXPECT_TRUE(shown()->isMobileLayout());
  shown()->mobileTabButton(1)->click();
  settle();
  if (!shown()->roleKnown()) {
    EXPECT_TRUE(shown()->mobileChatPage()->findChild<QWidget*>(QStringLiteral("pageSpinner")));
  }
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return shown() && shown()->roleKnown() && shown()->scope() == QStringLiteral("company"); }));
  settle();
  shown()->mobileTabButton(1)->click();
  settle();
  EXPECT_TRUE(showsText(shown()->mobileChatPage(), QStringLiteral("Company rate book is read only")));
  EXPECT_TRUE(chatHidden());  // the global panel is never this tab's on a phone
  screenshot(QStringLiteral("calibration_500_chat_read_only_light"));
  clickSegment(shown()->scopeSwitcher(), 1);
  settle();
  auto* panel = shown()->mobileChatPage()->findChild<brenk::FloatingChatPanel*>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->options().sessionKey, QStringLiteral("calibration:user"));
  EXPECT_TRUE(chatHidden());
  useDarkTheme();
  screenshot(QStringLiteral("calibration_500_chat_dark"));
  shown()->mobileTabButton(0)->click();
  settle();
  screenshot(QStringLiteral("calibration_500_calibration_dark"));
}

TEST_F(CalibrationTabTest, ExtractingRatesLetsTheAgentAddRatesAndTheBookReloads) {
  CalibrationTab* tab = openCalibration();
  ASSERT_TRUE(tab);
  const qint64 before = tab->rateBookTab()->totalCount();
  EXPECT_TRUE(testsupport::runSync(tab->extractRates({QStringLiteral("f1"), QStringLiteral("f2")})));
  // Three rates a file, in the personal book, and the page reloads through the change counter.
  ASSERT_TRUE(waitUntil([&] { return tab->rateBookTab()->totalCount() == before + 6 && !tab->rateBookTab()->isLoading(); }));
  EXPECT_EQ(standin().store().findBy("user-products", "owner", "user:u-ann").size(), static_cast<std::size_t>(before + 6));
}

}  // namespace
