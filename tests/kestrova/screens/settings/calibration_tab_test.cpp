/*
 * Checks the calibration tab, which joins the memory list, the rate book and a chat under one
 * scope, personal or company. The company role decides the first scope, who may write and whether
 * the chat is offered, so most tests set up the role and the products before opening the tab. Wide
 * windows publish the chat through a shared provider, while phone widths put it on a page of the
 * tab. The later tests switch the theme on a live tab and require the same object, with its scroll
 * position, scope and table state intact.
 */
#include "kestrova/screens/settings/tabs/calibration_tab.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include "brenk_common/providers/chat/global_chat_context.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "kestrova/screens/memory/memory_card.h"
#include "kestrova/screens/memory/memory_tab.h"
#include "kestrova/screens/settings/settings_screen.h"
#include "kestrova/screens/settings/settings_view_parts.h"
#include "kestrova/screens/settings/tabs/rate_book_tab.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"
#include "tools/standin/agent_script.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// The company and the products have to be stored before `openCalibration` is called, since that
// helper returns with the role and the rates already loaded.
class CalibrationTabTest : public testsupport::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
    // Without a delay between its steps, the scripted agent finishes the extraction test quickly.
    standin().agent().setStepDelay(std::chrono::milliseconds(0));
  }
  // Returns null if the screen or the tab is missing, and callers assert on that. The wait uses
  // EXPECT because ASSERT cannot be used in a function that returns a value.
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
  // Being visible is not enough: the state must also carry the expected session key and be hosted
  // by the shell. This is therefore not the opposite of `chatHidden`, which is also true when
  // nothing has been published.
  bool chatShownFor(const QString& key) {
    const auto state = published();
    return state && state->visible && state->sessionKey == key && state->shellHosted;
  }
  bool chatHidden() {
    const auto state = published();
    return !state || !state->visible;
  }
  // The owner string decides whose book the rates land in, such as "company:c1" or "user:u-ann".
  // It is also part of the id, so the two books do not overwrite each other.
  void putProducts(const std::string& owner, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string id = owner + "-" + std::to_string(i);
      standin().store().put("user-products", id, Json{{"id", id}, {"name", "Item " + std::to_string(i)}, {"owner", owner}});
    }
  }
};

// With no company there is nothing to switch between, so the switcher is hidden and the personal
// scope is writable from the start.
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
  // Only the company's book is given rates, so a total of three shows that the company's book was
  // the one loaded.
  putProducts("company:c1", 3);
  CalibrationTab* tab = openCalibration();
  ASSERT_TRUE(tab);
  EXPECT_EQ(tab->scope(), QStringLiteral("company"));
  EXPECT_TRUE(tab->scopeSwitcher()->isVisibleTo(tab));
  EXPECT_EQ(tab->rateBookTab()->scope(), QStringLiteral("company"));
  ASSERT_TRUE(waitUntil([&] { return chatShownFor(QStringLiteral("calibration:company")); }));
  ASSERT_TRUE(waitUntil([&] { return tab->rateBookTab()->totalCount() == 3; }));
  // Segment 1 is the personal scope. The click has to move the rate book, the memory list and the
  // chat's session key together.
  clickSegment(tab->scopeSwitcher(), 1);
  EXPECT_EQ(tab->scope(), QStringLiteral("user"));
  EXPECT_EQ(tab->memoryTab()->activeScope(), MemoryScope::user);
  ASSERT_TRUE(waitUntil([&] { return chatShownFor(QStringLiteral("calibration:user")); }));
  // A later rebuild (the role loading again) keeps the choice.
  container().invalidate(companyRoleProvider);
  // The role is loaded a second time here; the default for an owner would be the company, so
  // staying on "user" shows that the choice outranks it.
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
  // A hidden chat cannot be waited for, because it is also hidden before anything has happened.
  // Settling first gives a wrongly published panel the time to appear.
  settle();
  EXPECT_TRUE(chatHidden());
  resizeTo(1280);
  screenshot(QStringLiteral("calibration_company_read_only_light"));

  // The same member may write in the personal scope, so the notice goes, the add button comes and
  // the chat is published, all without a reload of the tab.
  clickSegment(tab->scopeSwitcher(), 1);
  EXPECT_TRUE(tab->rateBookTab()->canWrite());
  EXPECT_FALSE(showsText(tab, QStringLiteral("Only company owners and admins can modify company rates.")));
  EXPECT_TRUE(tab->memoryTab()->findChild<QWidget*>(QStringLiteral("memoryAdd")));
  ASSERT_TRUE(waitUntil([&] { return chatShownFor(QStringLiteral("calibration:user")); }));
}

TEST_F(CalibrationTabTest, OnAPhoneTheChatPageWaitsForTheRoleAndSaysWhenTheBookIsReadOnly) {
  giveAnnCompany("USER");
  resizeTo(500);
  // Holds back one answer about the companies, which keeps the role open until `releaseHeld`. That
  // is why the test signs in and navigates itself: `openCalibration` would wait for the very role
  // being held.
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
  // The spinner is expected only while the role is still open, so the check is skipped if it is
  // already known.
  if (!shown()->roleKnown()) {
    EXPECT_TRUE(shown()->mobileChatPage()->findChild<QWidget*>(QStringLiteral("pageSpinner")));
  }
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return shown() && shown()->roleKnown() && shown()->scope() == QStringLiteral("company"); }));
  settle();
  // The page button is pressed again because a tab made anew while the company loaded need not be
  // on the chat page.
  shown()->mobileTabButton(1)->click();
  settle();
  EXPECT_TRUE(showsText(shown()->mobileChatPage(), QStringLiteral("Company rate book is read only")));
  EXPECT_TRUE(chatHidden());  // the global panel is never this tab's on a phone
  screenshot(QStringLiteral("calibration_500_chat_read_only_light"));
  clickSegment(shown()->scopeSwitcher(), 1);
  settle();
  // On a phone the panel is a child of the chat page with its own session key, so the shared chat
  // state stays hidden even while the user can chat.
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
  // The starting total is read, not assumed: two files at three rates each must raise it by
  // exactly six.
  const qint64 before = tab->rateBookTab()->totalCount();
  EXPECT_TRUE(testsupport::runSync(tab->extractRates({QStringLiteral("f1"), QStringLiteral("f2")})));
  // Three rates a file, in the personal book, and the page reloads through the change counter.
  ASSERT_TRUE(waitUntil([&] { return tab->rateBookTab()->totalCount() == before + 6 && !tab->rateBookTab()->isLoading(); }));
  // Asks the store as well as the tab, so a page that only displays new rows without their being
  // saved would fail.
  EXPECT_EQ(standin().store().findBy("user-products", "owner", "user:u-ann").size(), static_cast<std::size_t>(before + 6));
}

TEST_F(CalibrationTabTest, AMemoryCardsPreviewGoesWhenAWheelTurnScrollsThePageUnderIt) {
  standin().store().put("memories", "u-1",
                        Json{{"id", "u-1"}, {"uid", "u-1"}, {"name", "roof-materials"}, {"content", "Colorbond near the coast"},
                             {"scope", "user"}, {"owner", "u-ann"}, {"createdAt", "2026-03-01T10:00:00Z"},
                             {"updatedAt", "2026-03-04T15:05:00Z"}});
  // Fifty rates make the page taller than its viewport; without them the wheel turn below would
  // have nothing to scroll.
  putProducts("user:u-ann", 50);
  CalibrationTab* tab = openCalibration();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitUntil([&] { return tab->rateBookTab()->products().size() == 50; }));
  // Looks the card up by its memory's name on each call, and gives null until the list has loaded
  // it.
  const auto roofCard = [&]() -> MemoryCard* {
    for (MemoryCard* card : tab->memoryTab()->cards()) {
      if (card->memory().name == QLatin1String("roof-materials")) return card;
    }
    return nullptr;
  };
  ASSERT_TRUE(waitUntil([&] { return roofCard() != nullptr; }));
  settle();
  // The page wanted is the scroll area whose content holds the memory tab; scroll areas that
  // belong to other parts of the tab do not match.
  QScrollArea* page = nullptr;
  for (QScrollArea* area : tab->findChildren<QScrollArea*>()) {
    if (area->widget() && area->widget()->isAncestorOf(tab->memoryTab())) page = area;
  }
  ASSERT_TRUE(page);
  QScrollBar* bar = page->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);
  ASSERT_EQ(bar->value(), 0);

  // The pointer comes onto the card and its preview shows under it.
  MemoryCard* card = roofCard();
  const QPointF at(20, 20);
  // The event carries one point three ways: within the card, within the window and on the screen.
  // Sending it directly keeps the test independent of the real pointer.
  QEnterEvent enter(at, card->mapTo(card->window(), at), card->mapToGlobal(at));
  QCoreApplication::sendEvent(card, &enter);
  ASSERT_TRUE(card->preview());
  screenshot(QStringLiteral("calibration_memory_preview_light"));

  // A wheel turn with the pointer still, which the card passes on to the page: the page scrolls
  // and the card moves away from where its preview was placed; no leave comes, and the preview
  // goes all the same.
  const QPointF onPage = card->mapTo(page->viewport(), at);
  // An angle of -120 is one notch of a usual wheel, turned downwards. The event goes to the
  // viewport, and `sendEvent` returns after it is handled, so the bar and the preview can be
  // checked at once without waiting.
  QWheelEvent wheel(onPage, card->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(page->viewport(), &wheel);
  EXPECT_GT(bar->value(), 0);
  EXPECT_FALSE(card->preview());
  settle();
  screenshot(QStringLiteral("calibration_memory_preview_after_wheel_light"));
}

TEST_F(CalibrationTabTest, ALiveThemeSwitchKeepsThePageWhereTheUserScrolledIt) {
  putProducts("user:u-ann", 50);
  // The guarded pointer turns null if the tab is destroyed, so comparing it with the tab shown
  // later proves that the tab survived and was not replaced by a lookalike.
  QPointer<CalibrationTab> tab = openCalibration();
  ASSERT_TRUE(tab);
  ASSERT_TRUE(waitUntil([&] { return tab->rateBookTab()->products().size() == 50; }));
  settle();
  QScrollArea* page = settingsViewPage(tab);
  ASSERT_TRUE(page);
  QScrollBar* bar = page->verticalScrollBar();
  // With a range above 400 the middle lies at least 200 from the top, so a page thrown back to its
  // start cannot pass for an unchanged one.
  ASSERT_GT(bar->maximum(), 400);
  bar->setValue(bar->maximum() / 2);
  const int scrolled = bar->value();

  // The tab stays through the switch to the dark theme and its page is where it was.
  useDarkTheme();
  auto* fresh = qobject_cast<CalibrationTab*>(settingsScreen()->currentTabView());
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh, tab.data());
  // The height of the page depends on the rates being there, so the scroll position is compared
  // only after all fifty are shown again.
  ASSERT_TRUE(waitUntil([&] {
    return fresh->roleKnown() && !fresh->rateBookTab()->isLoading() && fresh->rateBookTab()->products().size() == 50;
  }));
  settle();
  EXPECT_EQ(settingsViewPage(fresh)->verticalScrollBar()->value(), scrolled);
  screenshot(QStringLiteral("calibration_scrolled_after_theme_switch_dark"));
}

TEST_F(CalibrationTabTest, ALiveThemeSwitchKeepsTheBooksPageSortSearchAndOpenRows) {
  // More rates than one page holds, so that there is a second page to stand on.
  putProducts("user:u-ann", 120);
  QPointer<CalibrationTab> tab = openCalibration();
  ASSERT_TRUE(tab);
  RateBookTab* book = tab->rateBookTab();
  const auto loaded = [](RateBookTab* b) { return !b->isLoading() && !b->products().isEmpty(); };
  ASSERT_TRUE(waitUntil([&] { return loaded(book); }));
  book->sortBy(QStringLiteral("name"));  // the same key: Z to A
  ASSERT_TRUE(waitUntil([&] { return loaded(book) && !book->sortAscending(); }));
  // Pages count from zero, so this is the second page. Together with the reversed order it differs
  // from what a fresh book would show.
  book->goToPage(1);
  ASSERT_TRUE(waitUntil([&] { return loaded(book) && book->currentPage() == 1; }));
  // The ids are kept because they tell more than the page number: the same first row afterwards
  // means the same order and the same page, and the open row is remembered by id.
  const QString firstShown = book->products().first().id;
  const QString opened = book->products().at(2).id;
  book->toggleExpanded(opened);
  settle();

  useDarkTheme();
  auto* fresh = qobject_cast<CalibrationTab*>(settingsScreen()->currentTabView());
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh, tab.data());
  // Taken from the tab again after the switch, so the checks read the book that is on show now.
  book = fresh->rateBookTab();
  ASSERT_TRUE(waitUntil([&] { return fresh->roleKnown() && loaded(book); }));
  settle();
  EXPECT_EQ(book->currentPage(), 1);
  EXPECT_FALSE(book->sortAscending());
  EXPECT_EQ(book->sortBy(), QStringLiteral("name"));
  EXPECT_EQ(book->products().first().id, firstShown);
  EXPECT_EQ(book->expandedIds(), QSet<QString>{opened});

  // A search typed and not yet run is run through a switch, from its first page, as it would have
  // been without one.
  book->searchField()->setText(QStringLiteral("Item 1"));
  // The theme is dark by this point, so the second switch goes back to light, with the typed
  // search still waiting.
  runSync(container().notifier(kestrova::themeControllerProvider).setThemeMode(brenk::ThemeMode::light));
  ASSERT_TRUE(waitUntil([] { return brenk::currentTheme().brightness == brenk::Brightness::light; }));
  auto* again = qobject_cast<CalibrationTab*>(settingsScreen()->currentTabView());
  ASSERT_TRUE(again);
  ASSERT_EQ(again, tab.data());
  book = again->rateBookTab();
  // The search waits on the test's clock, not on real time. Moving it by 300 milliseconds makes
  // the search due, and a true result shows that it was still pending after the switch.
  clock_->advanceMilliseconds(300);
  EXPECT_TRUE(book->runDueSearch());
  ASSERT_TRUE(waitUntil([&] { return again->roleKnown() && loaded(book); }));
  EXPECT_EQ(book->searchField()->text(), QStringLiteral("Item 1"));
  EXPECT_EQ(book->currentPage(), 0);
  EXPECT_EQ(book->totalCount(), 31);  // Item 1, 10 to 19 and 100 to 119
}

}  // namespace

namespace {

// An owner looking at the Personal rates (a long book) under the Company ones (a short book).
class CalibrationThemeSwitchTest : public CalibrationTabTest {
 protected:
  // Leaves an owner on the personal scope, which is not the owner's default, so a scope lost later
  // would show. The sizes 3 and 50 tell the two books apart, and the wait for 50 makes sure the
  // personal one has replaced the company's.
  CalibrationTab* openPersonalOfAnOwner() {
    giveAnnCompany("OWNER");
    putProducts("company:c1", 3);
    putProducts("user:u-ann", 50);
    CalibrationTab* tab = openCalibration();
    if (!tab) return nullptr;
    EXPECT_EQ(tab->scope(), QStringLiteral("company"));
    clickSegment(tab->scopeSwitcher(), 1);
    EXPECT_TRUE(waitUntil([&] { return !tab->rateBookTab()->isLoading() && tab->rateBookTab()->products().size() == 50; }));
    settle();
    return tab;
  }
  // Asks the screen each time, so the result is the tab on show and not one remembered from before
  // a switch.
  CalibrationTab* shownTab() { return qobject_cast<CalibrationTab*>(settingsScreen()->currentTabView()); }
};

TEST_F(CalibrationThemeSwitchTest, ALiveThemeSwitchKeepsTheChosenScopeAndThePlaceOnThePage) {
  resizeTo(1280);
  QPointer<CalibrationTab> tab = openPersonalOfAnOwner();
  ASSERT_TRUE(tab);
  QScrollBar* bar = settingsViewPage(tab)->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 400);
  bar->setValue(bar->maximum() / 2);
  const int scrolled = bar->value();

  useDarkTheme();
  CalibrationTab* fresh = shownTab();
  ASSERT_TRUE(fresh);
  ASSERT_EQ(fresh, tab.data());
  ASSERT_TRUE(waitUntil([&] { return fresh->roleKnown() && !fresh->rateBookTab()->isLoading(); }));
  settle();
  EXPECT_EQ(settingsScreen()->selectedLabel(), QStringLiteral("Calibration"));
  // The scope is held by the tab, the switcher, the rate book and the memory list; the four checks
  // make sure that none of them fell back to the company alone.
  EXPECT_EQ(fresh->scope(), QStringLiteral("user"));
  EXPECT_EQ(fresh->scopeSwitcher()->currentIndex(), 1);
  EXPECT_EQ(fresh->rateBookTab()->scope(), QStringLiteral("user"));
  EXPECT_EQ(fresh->memoryTab()->activeScope(), MemoryScope::user);
  EXPECT_EQ(fresh->rateBookTab()->products().size(), 50);
  EXPECT_EQ(settingsViewPage(fresh)->verticalScrollBar()->value(), scrolled);
  screenshot(QStringLiteral("calibration_personal_after_theme_switch_1280_dark"));

  // The choice stays a choice: the role loading again does not take the tab back to the company.
  container().invalidate(companyRoleProvider);
  ASSERT_TRUE(waitUntil([&] { return fresh->roleKnown(); }));
  settle();
  EXPECT_EQ(fresh->scope(), QStringLiteral("user"));
}

TEST_F(CalibrationThemeSwitchTest, OnAPhoneTheChatPageStaysOpenThroughAThemeSwitch) {
  // The width is set before the tab is opened, so the tab is narrow when the chat page is chosen.
  resizeTo(500);
  ASSERT_TRUE(openPersonalOfAnOwner());
  shownTab()->mobileTabButton(1)->click();
  settle();
  ASSERT_EQ(shownTab()->mobilePages()->currentIndex(), 1);

  useDarkTheme();
  CalibrationTab* fresh = shownTab();
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->scope(), QStringLiteral("user"));
  // The page and the two buttons are checked separately, since a page kept open under the wrong
  // button would still mislead the user.
  EXPECT_EQ(fresh->mobilePages()->currentIndex(), 1);
  EXPECT_TRUE(fresh->mobileTabButton(1)->isChecked());
  EXPECT_FALSE(fresh->mobileTabButton(0)->isChecked());
}

}  // namespace
