#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QApplication>
#include <QCoroSignal>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/lazy_popup_combo_box.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/dashboard/assessment_card.h"
#include "kestrova/screens/dashboard/dashboard_counters.h"
#include "kestrova/screens/dashboard/dashboard_screen.h"
#include "kestrova/screens/dashboard/new_assessment_menus.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/dashboard_providers.h"
#include "kestrova/services/providers/update_notice_provider.h"
#include "kestrova/services/utils/changelog.h"
#include "kestrova/widgets/shared/confirmation_dialog.h"
#include "kestrova/widgets/shared/whats_new_dialog.h"
#include "kestrova/widgets/toast.h"
#include "tests/brenk_common/widgets/theme_restorer.h"
#include "tests/kestrova/shell/shell_test_support.h"

using namespace kestrova;
using brenk::Json;
using dashboard::StatusFilterGroup;
using testsupport::waitUntil;

namespace {

// Answers a fixed version without suspending, so the asking coroutine goes straight on. It lets a
// test decide which version counts as installed.
class FixedInstalledVersion : public InstalledVersionSource {
 public:
  explicit FixedInstalledVersion(QString version) : version_(std::move(version)) {}
  // The member is copied out, so a second call on the same source gives the same answer.
  QCoro::Task<QString> installedVersion() override { co_return QString(version_); }

 private:
  QString version_;
};

// Answers the installed version only once released, as a slow source would.
class HeldInstalledVersion : public InstalledVersionSource {
 public:
  explicit HeldInstalledVersion(QString version) : version_(std::move(version)) {}
  QCoro::Task<QString> installedVersion() override {
    // Waits for a signal of the gate object. The flag is tested first because a call made after
    // the release has missed that signal and would wait forever.
    if (!released_) co_await qCoro(&gate_, &QObject::objectNameChanged);
    co_return QString(version_);
  }
  // The flag is set before the signal goes out, so a new request made by the resumed coroutine
  // already finds the source open. Setting the name wakes the waiting calls, because the name
  // changes from empty to "released"; a second release changes no name and so emits nothing.
  void release() {
    released_ = true;
    gate_.setObjectName(QStringLiteral("released"));
  }

 private:
  QString version_;
  // Used only for its signal: its object name has no meaning beyond the change that wakes the
  // waiters.
  QObject gate_;
  bool released_ = false;
};

class DashboardScreenTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // The team starts out empty, so a test sees a single tab unless it gives the team a list of
    // its own.
    answerTeam(Json::array());
  }
  // An assessment Ann owns; records put later come later in her list.
  void own(const std::string& id, const Json& fields) {
    // The fields are copied so that the id can be added; an id already among them would be
    // overwritten by the argument.
    Json doc = fields;
    doc["id"] = id;
    standin().store().put("assessments", id, doc);
    // The counter makes the role keys sort as text in the order of the calls: the first two are
    // "r-1000-s-roof" and "r-1001-s-fence". Starting at 1000 keeps the number at four digits for
    // 9000 records; counting from 0 would put "r-10" before "r-2".
    const std::string role = "r-" + std::to_string(1000 + roles_++) + "-" + id;
    standin().store().put("assessment-user-roles", role,
                          Json{{"id", role},
                               {"role", "OWNER"},
                               {"userRoleType", "ASSESSMENT"},
                               {"user", {{"id", "u-ann"}, {"email", kAnn}}},
                               {"assessment", {{"id", id}}}});
  }
  // Replaces the answer of the team route. The list is captured by value, so the handler can
  // outlive the caller's variable. A screen that is already open does not learn of the new answer
  // from this call; the tests invalidate teamAssessmentsProvider afterwards to have it fetched
  // again.
  void answerTeam(Json list) {
    standin().overrideRoute("POST", "/go-api/assessments/team",
                            [list](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = 200;
                              res.set_content(list.dump(), "application/json");
                            });
  }
  // Signs in and returns the page the router shows once the own list has loaded. A function with a
  // return value cannot use the ASSERT macros, so a wrong page is recorded as a failure and given
  // back as null, and the callers assert on the result.
  DashboardScreen* openDashboard() {
    signInToDashboard();
    auto* screen = qobject_cast<DashboardScreen*>(window().routerView()->currentPage());
    EXPECT_TRUE(screen);
    if (!screen) return nullptr;
    // Both conditions are needed: a list that has a value but is being fetched again does not end
    // the wait. The settling after it gives the screen a chance to build its cards from that
    // value.
    EXPECT_TRUE(waitUntil([&] {
      return container().read(allAssessmentsProvider).hasValue() && !container().read(allAssessmentsProvider).isLoading();
    }));
    settle();
    return screen;
  }
  static QStringList ids(const QList<std::shared_ptr<brenk::Assessment>>& list) {
    QStringList out;
    for (const auto& a : list) out << a->id;
    return out;
  }
  // Whether a widget of that name is on show (rebuilt views leave hidden ones until deleted).
  template <typename T = QWidget>
  T* shown(const QString& name) {
    // Visibility is judged relative to the window, so the answer does not depend on the window
    // itself being on screen. The first visible match is returned, or null when there is none.
    for (T* w : window().findChildren<T*>(name)) {
      if (w->isVisibleTo(&window())) return w;
    }
    return nullptr;
  }
  bool shows(const QString& name) { return shown(name) != nullptr; }
  // Toasts shown before this call are not collected, so the tests call it after the dashboard is
  // open. The window is the context of the connection, which ends the lambda's use of the fixture
  // when the window is destroyed.
  void watchToasts() {
    QObject::connect(&ToastCenter::instance(), &ToastCenter::toastShown, &window(),
                     [this](ToastKind, const QString& message) { toasts << message; });
  }
  QStringList toasts;
  int roles_ = 0;
};

}  // namespace

// Nine records cover the categories and statuses, and each case compares both the filtered list
// and the cards really on show. The list is compared in order, the cards only as a set.
TEST_F(DashboardScreenTest, FiltersTheOwnListByTypeStatusAndSearch) {
  own("s-roof", {{"name", "Roof leak"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  own("s-fence", {{"name", "Fence"}, {"category", "GENERALWORKASSESSMENT"}, {"status", "IN_PROGRESS"}});
  own("s-quote", {{"name", "Kitchen quote"}, {"category", "TENDERASSESSMENT"}, {"status", "SUCCEEDED"}});
  own("s-old", {{"name", "Old hail"}, {"category", "DAMAGEASSESSMENT"}, {"status", "ARCHIVED"}});
  own("s-fail", {{"name", "Broken upload"}, {"category", "DAMAGEASSESSMENT"}, {"status", "ERRORED"}});
  // A record with an id and nothing else: no name, category or status. It is expected under
  // notStarted, and the words "unnamed" and "unknown" are expected to find it.
  own("s-nocat", Json::object());
  own("s-pub", {{"name", "Published report"}, {"category", "GENERALWORKASSESSMENT"}, {"status", "PUBLISHED"}});
  own("s-review", {{"name", "Awaiting review"}, {"category", "TENDERASSESSMENT"}, {"status", "UNDER_REVIEW"}});
  own("s-basic", {{"name", "Basic check"}, {"category", "BASICASSESSMENT"}, {"status", "QUEUED"}});
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  struct Case {
    const char* type;
    StatusFilterGroup status;
    const char* search;
    QStringList expected;
  };
  // An archived record stays out of the "all" group, so that case expects eight of the nine. The
  // search also reads more than names: "tender" finds s-quote and s-review through their category,
  // and "S-FAIL" finds an id regardless of case. QUEUED counts as processing, and UNDER_REVIEW
  // appears in none of the narrower groups listed here.
  const Case cases[] = {
      {"all", StatusFilterGroup::all, "",
       {"s-roof", "s-fence", "s-quote", "s-fail", "s-nocat", "s-pub", "s-review", "s-basic"}},
      {"all", StatusFilterGroup::notStarted, "", {"s-roof", "s-nocat"}},
      {"all", StatusFilterGroup::processing, "", {"s-fence", "s-basic"}},
      {"all", StatusFilterGroup::completed, "", {"s-quote", "s-pub"}},
      {"all", StatusFilterGroup::failed, "", {"s-fail"}},
      {"all", StatusFilterGroup::archived, "", {"s-old"}},
      {"damage", StatusFilterGroup::all, "", {"s-roof", "s-fail"}},
      {"tender", StatusFilterGroup::all, "", {"s-quote", "s-review"}},
      {"general", StatusFilterGroup::completed, "", {"s-pub"}},
      {"basic", StatusFilterGroup::all, "", {}},
      {"all", StatusFilterGroup::all, "kitchen", {"s-quote"}},
      {"all", StatusFilterGroup::all, "tender", {"s-quote", "s-review"}},
      {"all", StatusFilterGroup::all, "S-FAIL", {"s-fail"}},
      {"all", StatusFilterGroup::all, "unnamed", {"s-nocat"}},
      {"all", StatusFilterGroup::all, "unknown", {"s-nocat"}},
      {"damage", StatusFilterGroup::archived, "hail", {"s-old"}},
  };
  for (const Case& c : cases) {
    // All three filters are set in every round, so nothing is left over from the case before.
    screen->setTypeFilter(QString::fromLatin1(c.type));
    screen->setStatusGroup(c.status);
    screen->setSearchText(QString::fromLatin1(c.search));
    settle();
    const QString label = QStringLiteral("%1 / %2 / '%3'").arg(c.type, dashboard::statusGroupLabel(c.status), c.search);
    EXPECT_EQ(ids(screen->visibleAssessments(0)).join(',').toStdString(), c.expected.join(',').toStdString()) << label.toStdString();
    // One page is expected even for the empty result: the page count does not drop to zero.
    EXPECT_EQ(screen->pageCount(0), 1) << label.toStdString();
    QStringList cards;
    // Cards of the previous case may still exist as hidden children until they are deleted, hence
    // the visibility test. The ids are sorted because the order of child widgets need not be the
    // order on the page.
    for (auto* card : screen->findChildren<AssessmentCard*>()) {
      if (card->isVisibleTo(screen)) cards << card->assessment()->id;
    }
    cards.sort();
    QStringList sorted = c.expected;
    sorted.sort();
    EXPECT_EQ(cards.join(',').toStdString(), sorted.join(',').toStdString()) << label.toStdString();
    if (c.expected.isEmpty()) {
      EXPECT_TRUE(shows(QStringLiteral("dashboardEmpty"))) << label.toStdString();
    }
  }
}

// A theme switch, with the dashboard on show or hidden, keeps its controls and cards as they are:
// they take the new theme's colours as they are painted, and each card then looks as a card built
// in that theme (its stripe, pills, glyphs and texts).
TEST_F(DashboardScreenTest, AThemeSwitchKeepsTheControlsAndCardsAndRecoloursThem) {
  own("s-roof", {{"name", "Roof leak"}, {"category", "DAMAGEASSESSMENT"}, {"status", "IN_PROGRESS"}});
  own("s-hail", {{"name", "Hail"}, {"category", "TENDERASSESSMENT"}, {"status", "ERRORED"}, {"description", "North slope"}});
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  const auto cards = [&] {
    QList<AssessmentCard*> shownCards;
    for (auto* card : screen->findChildren<AssessmentCard*>()) {
      if (card->isVisibleTo(screen)) shownCards << card;
    }
    return shownCards;
  };
  // The field and the card pointers are kept from before the switches; finding the same pointers
  // afterwards is what shows that nothing was rebuilt.
  QLineEdit* const search = screen->searchField();
  const QList<AssessmentCard*> built = cards();
  ASSERT_EQ(built.size(), 2);
  const auto picture = [](QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
  // Two switches in a row: to dark with the screen on show, then back to light while it is hidden.
  // The second covers widgets that get no paint event at the moment the theme changes.
  for (const auto& [brightness, hidden] : {std::pair{brenk::Brightness::dark, false}, std::pair{brenk::Brightness::light, true}}) {
    // Taken before the screen is hidden and before the switch, so that the later comparison can
    // tell that the card's look changed at all. Without it, a card that ignored the theme would
    // need the fresh card alone to give it away.
    const QImage lookBefore = picture(built[0]);
    if (hidden) screen->hide();
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    settle();
    if (hidden) screen->show();
    settle();
    EXPECT_EQ(screen->searchField(), search) << "the controls are not built again";
    // This has to stop the test on failure, because the lines below use the pointers in the old
    // list, which would dangle if the cards had been replaced.
    ASSERT_EQ(cards(), built) << "the cards are not built again";
    EXPECT_NE(picture(built[0]), lookBefore) << "the switch changed the card";
    for (AssessmentCard* card : built) {
      // The reference card gets the same record, form, parent and size, so the theme it was built
      // under is the only thing that may differ. It lives on the stack and leaves the parent at
      // the end of each round, before the cards are counted again.
      AssessmentCard fresh(container(), card->assessment(), {}, card->isGridForm() ? AssessmentsViewMode::grid : AssessmentsViewMode::list,
                           {}, card->parentWidget());
      fresh.setGeometry(card->geometry());
      fresh.show();
      settle();
      EXPECT_EQ(picture(card), picture(&fresh)) << card->assessment()->id.toStdString() << (hidden ? " (hidden)" : "");
    }
  }
}

// The "New" button and the floating menu draw their icons and colours from the theme: after a
// switch, each looks as one made in the new theme.
TEST_F(DashboardScreenTest, TheNewButtonAndTheFloatingMenuTakeTheThemeTheyAreSwitchedTo) {
  testsupport::ThemeRestorer restorer;
  const auto theme = [](brenk::Brightness brightness) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
  };
  const auto picture = [](QWidget* widget) { return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32); };
  // The button and the menu have no parent widget, so the struct owns them and they are destroyed
  // with it.
  struct Made {
    std::unique_ptr<NewMenuButton> button;
    std::unique_ptr<DashboardFabMenu> menu;
  };
  // Builds a pair in the theme current at the time of the call. No layout sizes them, so they take
  // their own size hints. The menu is opened and awaited until its progress reaches 1.0, because a
  // picture taken part way through would depend on timing.
  const auto make = [&] {
    Made made{std::make_unique<NewMenuButton>(container(), brenk::ScreenNavigation{}, [] {}, [](const QString&) {}),
              std::make_unique<DashboardFabMenu>(container(), brenk::ScreenNavigation{}, [] {}, [] {})};
    made.button->resize(made.button->sizeHint());
    made.button->show();
    made.menu->resize(made.menu->sizeHint());
    made.menu->show();
    made.menu->toggle();
    EXPECT_TRUE(waitUntil([&] { return made.menu->progress() == 1.0; }));
    settle();
    return made;
  };
  theme(brenk::Brightness::light);
  Made before = make();
  // The same old pair goes through both switches, so in the second round it has already changed
  // twice and is still expected to match a pair made just then. Starting in light makes each round
  // a real change.
  for (const brenk::Brightness brightness : {brenk::Brightness::dark, brenk::Brightness::light}) {
    const QImage menuBefore = picture(before.menu.get());
    theme(brightness);
    settle();
    Made fresh = make();
    EXPECT_EQ(picture(before.button.get()), picture(fresh.button.get())) << int(brightness);
    EXPECT_EQ(picture(before.menu.get()), picture(fresh.menu.get())) << int(brightness);
    EXPECT_NE(picture(before.menu.get()), menuBefore) << "the switch changed the menu";
  }
}

// Both lists hold 130 records, which gives pages of 50, 50 and 30. The search then leaves 80, so
// page 3 no longer exists and both tabs have to fall back to page 2.
TEST_F(DashboardScreenTest, PagesByFiftyAndANarrowingSearchClampsBothTabs) {
  Json team = Json::array();
  for (int i = 0; i < 130; ++i) {
    char id[16];
    // Three padded digits make the ids sort as text in number order, and b-000 to b-079 are the
    // ones named "zone A".
    std::snprintf(id, sizeof id, "b-%03d", i);
    const std::string name = std::string("Bulk ") + id + (i < 80 ? " zone A" : " zone B");
    own(id, {{"name", name}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
    team.push_back({{"id", std::string("t") + id}, {"name", name}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  }
  answerTeam(team);
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 2; }));
  EXPECT_EQ(screen->pageCount(0), 3);
  // The page bar shows with the rebuild that follows the tabs.
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("dashboardPageBar")); }));
  // The last page holds the records from index 100 to 129, so 30 are shown and the first is b-100.
  screen->goToPage(3);
  settle();
  EXPECT_EQ(screen->visibleAssessments(0).size(), 30);
  EXPECT_EQ(screen->visibleAssessments(0).front()->id, QStringLiteral("b-100"));
  screen->selectTab(1);
  // The page change applies to the tab that is selected, so the Team tab has to be chosen first.
  // The own list keeps its page 3 meanwhile.
  screen->goToPage(3);
  settle();
  EXPECT_EQ(screen->teamPage(), 3);

  // "zone a" leaves 80 (two pages): both tabs show page 2 at once; the own page is stored after
  // the frame, the Team page during the rebuild.
  bool shownAtOnce = false;
  // Qt runs the slots of a signal in the order they were connected, so this one runs after those
  // the screen connected earlier. It therefore sees the screen's state while setSearchText is
  // still running: page 2 is shown, yet the provider still holds 3.
  QObject::connect(screen->searchField(), &QLineEdit::textChanged, screen, [&] {
    shownAtOnce = screen->shownPage(0) == 2 && container().read(assessmentPaginationProvider) == 3;
  });
  screen->setSearchText(QStringLiteral("zone a"));
  EXPECT_TRUE(shownAtOnce);
  EXPECT_EQ(screen->teamPage(), 2);
  settle();
  EXPECT_EQ(container().read(assessmentPaginationProvider), 2);
  // Page 2 of 80 records holds indexes 50 to 79, which is 30 cards ending in b-079.
  EXPECT_EQ(screen->visibleAssessments(1).size(), 30);
  EXPECT_EQ(screen->visibleAssessments(0).back()->id, QStringLiteral("b-079"));
}

TEST_F(DashboardScreenTest, TheTeamTabFollowsTheTeamList) {
  own("s-roof", {{"name", "Roof leak"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  settle();
  EXPECT_EQ(screen->tabCount(), 1);
  EXPECT_FALSE(shows(QStringLiteral("tabTeam")));

  answerTeam(Json::array({Json{{"id", "t-1"}, {"name", "Neighbour's shed"}, {"category", "DAMAGEASSESSMENT"}}}));
  // Changing the route alone alters only what the next request gets; invalidating the provider is
  // what leads to that request.
  container().invalidate(teamAssessmentsProvider);
  ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 2; }));
  settle();
  auto* teamButton = shown<QPushButton>(QStringLiteral("tabTeam"));
  ASSERT_TRUE(teamButton);
  teamButton->click();
  settle();
  EXPECT_EQ(screen->currentTab(), 1);
  EXPECT_EQ(ids(screen->visibleAssessments(1)), QStringList{"t-1"});

  // The list empties while the Team tab is the chosen one, so the screen has to drop the tab and
  // also move the selection back to the own tab.
  answerTeam(Json::array());
  container().invalidate(teamAssessmentsProvider);
  ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 1; }));
  settle();
  EXPECT_EQ(screen->currentTab(), 0);
  EXPECT_FALSE(shows(QStringLiteral("tabTeam")));
  EXPECT_EQ(ids(screen->visibleAssessments(0)), QStringList{"s-roof"});
}

namespace {

// Counts the hide events of the widget it watches.
class HideCounter : public QObject {
 public:
  int hides = 0;

 protected:
  // Returning false lets each event go on to the card, so watching does not change its behaviour.
  // Qt also sends a hide event to a visible child when one of its ancestors is hidden, so a stack
  // that vanishes for a moment is counted too.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++hides;
    return false;
  }
};

}  // namespace

// The Team tab coming or going leaves the own cards on show where they are: not moved to another
// stack, not hidden for a frame.
TEST_F(DashboardScreenTest, TheTeamTabComingAndGoingLeavesTheOwnCardsOnShow) {
  own("s-roof", {{"name", "Roof leak"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("assessment_grid_s-roof")); }));
  // The guarded pointer turns null if the card is deleted, so the assertion in the loop tells a
  // rebuilt card from one that was kept.
  QPointer<AssessmentCard> card = shown<AssessmentCard>(QStringLiteral("assessment_grid_s-roof"));
  ASSERT_TRUE(card);
  QPointer<QStackedWidget> tabs = window().findChild<QStackedWidget*>(QStringLiteral("dashboardTabs"));
  HideCounter counter;
  card->installEventFilter(&counter);

  const Json shed = Json::array({Json{{"id", "t-1"}, {"name", "Neighbour's shed"}, {"category", "DAMAGEASSESSMENT"}}});
  // First the team gains a record, then it loses it again, for two tabs and then one. The hide
  // count is not reset in between, so it has to stay at zero through both changes.
  for (const Json& team : {shed, Json::array()}) {
    answerTeam(team);
    container().invalidate(teamAssessmentsProvider);
    const int count = team.empty() ? 1 : 2;
    ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == count; }));
    settle();
    ASSERT_TRUE(card);
    EXPECT_EQ(counter.hides, 0) << count;
    EXPECT_TRUE(card->isVisibleTo(&window())) << count;
    EXPECT_EQ(window().findChild<QStackedWidget*>(QStringLiteral("dashboardTabs")), tabs.data()) << count;
    EXPECT_EQ(tabs ? tabs->count() : 0, count);
    EXPECT_EQ(shows(QStringLiteral("tabTeam")), count == 2);
  }
}

// A full page paints its first cards before the rest are made; the rest follow its paint in the page's
// order, grid and list alike, and a page rebuilt meanwhile drops what the old one had left to make.
TEST_F(DashboardScreenTest, AFullPagePaintsItsFirstCardsBeforeTheRestAreMade) {
  // Fifty records fill exactly one page. The creation times lie one minute apart, so no two
  // records share one.
  for (int i = 0; i < 50; ++i) {
    own(QStringLiteral("s-%1").arg(i, 2, 10, QLatin1Char('0')).toStdString(),
        {{"name", "Job " + std::to_string(i)}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"},
         {"createdAt", QDateTime(QDate(2025, 1, 1), QTime(8, 0)).addSecs(i * 60).toString(Qt::ISODate).toStdString()}});
  }
  // The number of cards of the form wanted that were made when one of them was first painted.
  struct FirstCardPaint : QObject {
    // The form being watched for. A paint or a card of the other form is ignored, so leftovers of
    // the grid do not disturb the measurement of the list.
    bool grid = true;
    // Minus one means that no paint has been seen yet; after the first one the value stays until
    // the test resets it.
    int madeThen = -1;
    QWidget* root = nullptr;
    // Counts hidden cards as well, since the question is how many had been made and not how many
    // were on show.
    int made() const {
      int count = 0;
      for (AssessmentCard* card : root->findChildren<AssessmentCard*>()) count += card->isGridForm() == grid;
      return count;
    }
    // Installed on the application, so it sees events for cards that do not exist yet when it is
    // installed. An application filter runs before the event reaches its receiver, so the count is
    // taken just before the first card paints.
    bool eventFilter(QObject* watched, QEvent* event) override {
      auto* card = qobject_cast<AssessmentCard*>(watched);
      if (madeThen < 0 && event->type() == QEvent::Paint && card && card->isGridForm() == grid) madeThen = made();
      return false;
    }
  };
  // The mode and the window size are set before the dashboard is opened, so the first page is
  // already built as a grid at its final width.
  container().set(assessmentsViewModeProvider, AssessmentsViewMode::grid);
  window().resize(1280, 800);
  FirstCardPaint spy;
  spy.root = &window();
  qApp->installEventFilter(&spy);
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  const auto shownCards = [&](bool grid) {
    QList<AssessmentCard*> cards;
    for (AssessmentCard* card : screen->findChildren<AssessmentCard*>()) {
      if (card->isVisibleTo(screen) && card->isGridForm() == grid) cards << card;
    }
    return cards;
  };
  for (const bool grid : {true, false}) {
    SCOPED_TRACE(grid ? "grid" : "list");
    if (!grid) {
      // The spy is reset before the mode changes. Done afterwards, it could miss the first list
      // card's paint, or keep the count from the grid.
      spy.grid = false;
      spy.madeThen = -1;
      container().set(assessmentsViewModeProvider, AssessmentsViewMode::list);
    }
    ASSERT_TRUE(waitUntil([&] { return shownCards(grid).size() == 50; })) << shownCards(grid).size();
    // The first frame shows the cards made at once (three rows of the grid, ten list rows) and
    // waits for none of the later steps.
    QList<AssessmentCard*> cards = shownCards(grid);
    QSet<int> columns;
    for (AssessmentCard* card : cards) columns.insert(card->mapTo(screen, QPoint()).x());
    // The number of columns is read from the distinct left edges instead of being fixed here. With
    // four columns, for example, 12 of the 50 cards may exist at the first paint; a list expects
    // 10 at any width.
    EXPECT_EQ(spy.madeThen, grid ? 3 * int(columns.size()) : 10) << "the first frame waited for later steps of the page";
    // In the page's order: row by row, left to right.
    std::sort(cards.begin(), cards.end(), [&](AssessmentCard* a, AssessmentCard* b) {
      // Positions are taken relative to the screen, because the cards need not share a parent.
      // Comparing the top edge first and the left edge second gives reading order, since cards of
      // one row share their top edge.
      const QPoint pa = a->mapTo(screen, QPoint()), pb = b->mapTo(screen, QPoint());
      return std::pair(pa.y(), pa.x()) < std::pair(pb.y(), pb.x());
    });
    QStringList order;
    for (AssessmentCard* card : cards) order << card->assessment()->id;
    EXPECT_EQ(order, ids(screen->visibleAssessments(0)));
  }
  qApp->removeEventFilter(&spy);

  // A rebuild while the old page is still being made leaves only the new page's cards.
  container().set(assessmentsViewModeProvider, AssessmentsViewMode::grid);
  // No event is processed between the change of mode and the search, so the second rebuild follows
  // hard on the first. The text matches "Job 4" and "Job 40" to "Job 49", which makes 11 cards.
  screen->setSearchText(QStringLiteral("Job 4"));
  ASSERT_TRUE(waitUntil([&] { return shownCards(true).size() == 11; })) << shownCards(true).size();
  settle();
  QStringList shownIds;
  // Both forms are collected here, unlike in the wait above, so a list card left on show or a late
  // card of the old page would turn up in the result.
  for (AssessmentCard* card : screen->findChildren<AssessmentCard*>()) {
    if (card->isVisibleTo(screen)) shownIds << card->assessment()->id;
  }
  shownIds.sort();
  EXPECT_EQ(shownIds.join(','), QStringLiteral("s-04,s-40,s-41,s-42,s-43,s-44,s-45,s-46,s-47,s-48,s-49"));
}

TEST_F(DashboardScreenTest, TheTeamTabBuildsItsCardsWhenChosenFromItsLatestList) {
  own("s-roof", {{"name", "Roof leak"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  answerTeam(Json::array({Json{{"id", "t-1"}, {"name", "Neighbour's shed"}, {"category", "DAMAGEASSESSMENT"}}}));
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 2; }));
  settle();
  // Hidden cards are counted too, because the test is about cards being made at all. Matching the
  // end of the object name covers the grid and the list form, and the underscore keeps a longer id
  // with the same ending from matching.
  const auto cardsOf = [&](const QString& id) {
    int count = 0;
    for (AssessmentCard* card : window().findChildren<AssessmentCard*>()) count += card->objectName().endsWith(QLatin1Char('_') + id);
    return count;
  };
  const auto cardShown = [&](const QString& id) {
    return shows(QStringLiteral("assessment_grid_") + id) || shows(QStringLiteral("assessment_card_") + id);
  };
  EXPECT_TRUE(cardShown(QStringLiteral("s-roof")));
  EXPECT_EQ(cardsOf(QStringLiteral("t-1")), 0) << "the Team tab built its cards while hidden";

  // The Team list changes while the own tab shows.
  answerTeam(Json::array({Json{{"id", "t-2"}, {"name", "Garage door"}, {"category", "DAMAGEASSESSMENT"}}}));
  container().invalidate(teamAssessmentsProvider);
  // The list behind the hidden tab is already up to date while its cards are not yet made: the
  // data follows the provider, the widgets wait for the tab.
  ASSERT_TRUE(waitUntil([&] { return ids(screen->visibleAssessments(1)) == QStringList{"t-2"}; }));
  settle();
  EXPECT_EQ(cardsOf(QStringLiteral("t-2")), 0);

  auto* teamButton = shown<QPushButton>(QStringLiteral("tabTeam"));
  ASSERT_TRUE(teamButton);
  teamButton->click();
  // The first team list had t-1 and was replaced before the tab was ever opened, so only t-2 may
  // have a card.
  ASSERT_TRUE(waitUntil([&] { return cardShown(QStringLiteral("t-2")); })) << "the Team tab's latest list";
  EXPECT_EQ(cardsOf(QStringLiteral("t-1")), 0);
  screen->selectTab(0);
  ASSERT_TRUE(waitUntil([&] { return cardShown(QStringLiteral("s-roof")); }));
}

// Checks the numbers, the trend texts and their colours, and that a narrow window turns the
// counters compact. The reply leaves out several fields on purpose, to show that a missing number
// is read as zero.
TEST_F(DashboardScreenTest, CountersReadTheStatsReply) {
  standin().overrideRoute("GET", "/go-api/dashboard/stats",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.status = 200;
                            res.set_content(R"({"assessmentsThisMonth":3,"assessmentsLastMonth":5,"lineItemsThisMonth":4,)"
                                            R"("lineItemsLastMonth":4,"filesImagesThisMonth":9})",
                                            "application/json");
                          });
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return screen->counters()->cards().size() == 4; }));
  const auto cards = screen->counters()->cards();
  struct Expect {
    const char* title;
    const char* value;
    const char* trend;
    bool up;
  };
  // The trend is this month minus last month: 3 - 5 gives -2, shown in the error colour. A
  // difference of zero is written "+0" and counts as up. Files have no figure for last month, so 9
  // - 0 gives +9; the AI calls have neither figure and show 0.
  const Expect expected[] = {{"Assessments", "3", "-2 from last month", false},
                             {"Line Items", "4", "+0 from last month", true},
                             {"Files & Images", "9", "+9 from last month", true},
                             {"AI Calls", "0", "+0 from last month", true}};
  const brenk::ThemeData& theme = brenk::currentTheme();
  for (int i = 0; i < 4; ++i) {
    const auto& counter = cards[i]->counter();
    EXPECT_EQ(counter.title.toStdString(), expected[i].title);
    EXPECT_EQ(counter.value.toStdString(), expected[i].value);
    EXPECT_EQ(counter.trendText.toStdString(), expected[i].trend);
    EXPECT_EQ(cards[i]->trendColor(), expected[i].up ? brenk::semanticColors(theme).success : theme.colorScheme.error);
    EXPECT_FALSE(cards[i]->isCompact());
  }
  resizeTo(700);
  // The cards are asked for again after the resize instead of using the earlier pointers, so the
  // check also holds if the row was rebuilt.
  ASSERT_EQ(screen->counters()->cards().size(), 4);
  EXPECT_TRUE(screen->counters()->cards()[0]->isCompact());
}

TEST_F(DashboardScreenTest, AFailingStatsRouteShowsItsError) {
  standin().injectStatus("GET", "/go-api/dashboard/stats", 500, R"({"error":"stats down"})", -1);
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return !screen->counters()->errorText().isEmpty(); }));
  // Only the start of the text is compared; what follows describes the cause and is free to vary.
  EXPECT_TRUE(screen->counters()->errorText().startsWith(QStringLiteral("Error loading stats: ")))
      << screen->counters()->errorText().toStdString();
  EXPECT_TRUE(screen->counters()->cards().isEmpty());
}

// The first cards wait for the own list alone: the team's list and the counters are asked for
// only once it has answered, and the counters keep their loading look until then.
TEST_F(DashboardScreenTest, TheTeamListAndTheCountersAreAskedForAfterTheOwnListAnswers) {
  own("o-1", {{"name", "Hail damage"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  answerTeam(Json::array({Json{{"id", "t-1"}, {"name", "Neighbour's shed"}, {"category", "TENDERASSESSMENT"}}}));
  standin().injectFault(standin::FaultKind::HoldAnswer, "POST", "/go-api/assessments", 1);
  // Opening goes by the sign-in alone, because openDashboard waits for the own list, and that
  // answer is being held back here.
  signInToDashboard();
  auto* screen = qobject_cast<DashboardScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(screen);
  // Once an answer is held, the own request has certainly arrived. Settling afterwards gives
  // requests that are sent too early a chance to show up before their absence is checked.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  settle();
  EXPECT_FALSE(container().isAlive(teamAssessmentsProvider));
  EXPECT_FALSE(container().isAlive(dashboardStatsProvider));
  EXPECT_TRUE(standin().requests("POST", "/go-api/assessments/team").empty());
  EXPECT_TRUE(standin().requests("GET", "/go-api/dashboard/stats").empty());
  // No cards and no error text together mean that the counters are still in their loading state.
  EXPECT_TRUE(screen->counters()->cards().isEmpty());
  EXPECT_TRUE(screen->counters()->errorText().isEmpty());

  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 2 && screen->counters()->cards().size() == 4; }));
  settle();
  // Exactly one request each: releasing the own list starts both loads, and the rebuilds that
  // follow must not repeat them.
  EXPECT_EQ(standin().requests("POST", "/go-api/assessments/team").size(), 1u);
  EXPECT_EQ(standin().requests("GET", "/go-api/dashboard/stats").size(), 1u);
  auto* teamButton = shown<QPushButton>(QStringLiteral("tabTeam"));
  ASSERT_TRUE(teamButton);
  teamButton->click();
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("teamCards")); }));
  EXPECT_EQ(shown(QStringLiteral("teamCards"))->findChildren<AssessmentCard*>().size(), 1);
  EXPECT_EQ(ids(screen->visibleAssessments(1)), QStringList{QStringLiteral("t-1")});
}

TEST_F(DashboardScreenTest, DeletingFromACardReportsAndReloadsOnlyOnSuccess) {
  own("s-roof", {{"name", "Roof leak"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  own("s-fence", {{"name", "Fence"}, {"category", "GENERALWORKASSESSMENT"}, {"status", "DRAFT"}});
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  watchToasts();
  // Looks the card up afresh for each deletion, since a reload may have replaced it. Hidden cards
  // are passed over, as they may belong to a page that was already rebuilt.
  const auto cardOf = [&](const QString& id) -> AssessmentCard* {
    for (auto* card : screen->findChildren<AssessmentCard*>()) {
      if (card->assessment()->id == id && card->isVisibleTo(screen)) return card;
    }
    return nullptr;
  };
  // Picks delete on the card and confirms it. An ASSERT in a lambda leaves only the lambda, so
  // after a failure here the test goes on and fails at its wait for a toast.
  const auto confirmDelete = [&](const QString& id) {
    AssessmentCard* card = cardOf(id);
    ASSERT_TRUE(card);
    card->choose(QStringLiteral("delete"));
    settle();
    ConfirmationDialog* confirm = nullptr;
    // The dialog may be a window of its own or a child of the shell, so both places are searched.
    // Among the top-level widgets only a visible one is taken, which skips a dialog already closed
    // by the earlier deletion.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QStringLiteral("deleteConfirmation") && w->isVisible()) confirm = qobject_cast<ConfirmationDialog*>(w);
    }
    if (!confirm) confirm = window().findChild<ConfirmationDialog*>(QStringLiteral("deleteConfirmation"));
    ASSERT_TRUE(confirm);
    confirm->confirmButton()->click();
  };

  // The assessment controller loads its own state when a delete first reaches it; that load and the
  // lists still loading from the opening are not a reload caused by the delete. A holder's load
  // ends only after its request has reached the stand-in, so once none of the holders that fetch
  // the list is loading, every such request sent so far has been counted.
  container().notifier(assessmentControllerProvider);
  const auto listRequestsOnceLoaded = [&] {
    const auto loaded = [&](const auto& provider) {
      // A provider that is not alive counts as loaded: it has no fetch running that could add to
      // the number of requests.
      return !container().isAlive(provider) || !container().read(provider).isLoading();
    };
    EXPECT_TRUE(waitUntil([&] {
      settle();
      return loaded(allAssessmentsProvider) && loaded(assessmentControllerProvider) && loaded(assessmentTotalCountProvider);
    }));
    return requests("POST", "/go-api/assessments").size();
  };
  const size_t listsBefore = listRequestsOnceLoaded();
  standin().injectStatus("DELETE", "/go-api/assessments/s-fence", 403, R"({"error":"locked"})");
  confirmDelete(QStringLiteral("s-fence"));
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_TRUE(toasts.front().startsWith(QStringLiteral("Failed to delete assessment: "))) << toasts.front().toStdString();
  // A reload would start after the toast, so several rounds of events are run before the requests
  // are counted again. Comparing at once could pass merely because the request had not been sent
  // yet.
  for (int i = 0; i < 4; ++i) settle();
  EXPECT_EQ(listRequestsOnceLoaded(), listsBefore);

  toasts.clear();
  confirmDelete(QStringLiteral("s-roof"));
  ASSERT_TRUE(waitUntil([&] { return !toasts.isEmpty(); }));
  EXPECT_EQ(toasts.front(), QStringLiteral("Assessment deleted successfully"));
  ASSERT_TRUE(waitUntil([&] { return ids(screen->visibleAssessments(0)) == QStringList{"s-fence"}; }));
}

// With no records stored the screen shows its first-assessment view. The test starts the creation
// flow, tries to start it twice, cancels it, and then checks that the button can be used again for
// another entry.
TEST_F(DashboardScreenTest, NewMenuIsBusyWhileItsFlowRunsAndACancelledDialogClearsIt) {
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  watchToasts();
  NewMenuButton* button = nullptr;
  ASSERT_TRUE(waitUntil([&] { return find<NewMenuButton>(QStringLiteral("newMenuButton")) != nullptr; }));
  settle();
  for (auto* b : window().findChildren<NewMenuButton*>()) {
    if (b->isVisibleTo(&window())) button = b;
  }
  ASSERT_TRUE(button);
  // The screen may rebuild its controls while the flow runs. The guarded pointer lets the wait
  // further down end when the button is gone, instead of reading a deleted one.
  QPointer<NewMenuButton> alive(button);
  EXPECT_TRUE(shows(QStringLiteral("firstAssessmentView")));
  button->newAssessmentAction()->trigger();
  // The busy state has to be set before trigger returns; the dialog appears only later, and a
  // second choice in between must find the entry disabled.
  EXPECT_TRUE(button->isBusy());
  EXPECT_FALSE(button->newAssessmentAction()->isEnabled());
  QDialog* dialog = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->objectName() == QStringLiteral("assessmentCreationDialog") && w->isVisible()) dialog = qobject_cast<QDialog*>(w);
    }
    return dialog != nullptr;
  }));
  // A second choice while the first flow runs starts nothing.
  button->newAssessmentAction()->trigger();
  settle();
  // The dialogs are counted after settling, so that a second one opened by the repeated choice
  // would have had time to appear.
  int dialogs = 0;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (w->objectName() == QStringLiteral("assessmentCreationDialog") && w->isVisible()) ++dialogs;
  }
  EXPECT_EQ(dialogs, 1);
  bool finished = false;
  // The signal is sent while reject is running, so the flag can be checked right after it. The
  // lambda refers to local variables, which are still alive at that point.
  QObject::connect(dialog, &QDialog::finished, [&] { finished = true; });
  dialog->reject();
  EXPECT_TRUE(finished);
  ASSERT_TRUE(waitUntil([&] { return !alive || !button->isBusy(); }));
  ASSERT_TRUE(alive);
  EXPECT_TRUE(button->newAssessmentAction()->isEnabled());
  settle();
  // Cancelling is not an error: it shows no toast and sends no create request.
  EXPECT_TRUE(toasts.isEmpty()) << toasts.join('|').toStdString();
  EXPECT_TRUE(requests("POST", "/go-api/assessments/create").empty());

  button->voiceRecordingAction()->trigger();
  EXPECT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/voice-recording"); }));
}

TEST_F(DashboardScreenTest, WhatsNewShowsOnceAfterAnUpdate) {
  const Changelog latest = getLatestChanges();
  ASSERT_FALSE(latest.empty());
  // The newest entry of the changelog serves as the installed version, so the test keeps working
  // when entries are added.
  const QString installed = latest.front().first;
  container().set(installedVersionSourceProvider, std::make_shared<FixedInstalledVersion>(installed));

  struct Case {
    std::optional<QString> stored;
    bool shown;
    std::optional<QString> storedAfter;
  };
  const Case cases[] = {
      {std::nullopt, false, installed},                      // first start: remembered, nothing shown
      {QStringLiteral("0.0.1"), true, installed},            // an update: shown once
      {installed, false, installed},                         // already seen
      {QStringLiteral("not.a.version"), false, QStringLiteral("not.a.version")},  // a failure changes nothing
  };
  for (const Case& c : cases) {
    if (c.stored) {
      prefs_->setString(QStringLiteral("last_seen_version"), *c.stored);
    } else {
      // Removing the key differs from storing an empty text: it stands for a user who has no
      // remembered version at all.
      prefs_->remove(QStringLiteral("last_seen_version"));
    }
    int entries = -1;
    int shownCount = 0;
    // A timer keeps firing inside the event loop that a modal dialog runs, so it can read and
    // accept the dialog even while the test is held up by it. Every dialog found adds one to the
    // count, so a second showing would give 2.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
      if (auto* dialog = qobject_cast<WhatsNewDialog*>(QApplication::activeModalWidget())) {
        ++shownCount;
        entries = dialog->entryCount();
        dialog->accept();
      }
    });
    watcher.start(20);
    // Each case gets its own screen, because the check belongs to the opening of a screen. It has
    // no parent and is therefore deleted by hand at the end of the round.
    auto* screen = new DashboardScreen(container(), ShellRouting{});
    screen->resize(1200, 800);
    screen->show();
    // The repeated settling matters most for the cases that expect no dialog: it gives an unwanted
    // one time to appear.
    for (int i = 0; i < 20; ++i) settle();
    watcher.stop();
    const std::string label = c.stored ? c.stored->toStdString() : "(none)";
    EXPECT_EQ(shownCount, c.shown ? 1 : 0) << label;
    if (c.shown) {
      // Coming from 0.0.1, the dialog is expected to list the entries of every version that
      // getLatestChanges returned, so their sizes are added up.
      int expectedEntries = 0;
      for (const auto& version : latest) expectedEntries += int(version.second.size());
      EXPECT_EQ(entries, expectedEntries) << label;
    }
    EXPECT_EQ(prefs_->getString(QStringLiteral("last_seen_version")), c.storedAfter) << label;
    delete screen;
  }
}

TEST_F(DashboardScreenTest, TheVersionArrivingAfterTheCardsFillsTheLineInPlace) {
  for (int i = 0; i < 3; ++i) {
    own("v-" + std::to_string(i), {{"name", "Job " + std::to_string(i)}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  }
  auto source = std::make_shared<HeldInstalledVersion>(QStringLiteral("9.9.9"));
  container().set(installedVersionSourceProvider, source);
  // The remembered version equals the installed one, so the dialog about new changes stays away
  // and cannot interfere with the page.
  prefs_->setString(QStringLiteral("last_seen_version"), QStringLiteral("9.9.9"));
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("ownCards")); }));
  EXPECT_FALSE(shows(QStringLiteral("dashboardVersion")));
  // A guarded pointer to the container of the cards. It shows later whether the page was kept, and
  // it turns null if the container is deleted.
  const QPointer<QWidget> cards = shown(QStringLiteral("ownCards"));
  const QList<AssessmentCard*> made = cards->findChildren<AssessmentCard*>();
  ASSERT_EQ(made.size(), 3);

  source->release();
  ASSERT_TRUE(waitUntil([&] { return shows(QStringLiteral("dashboardVersion")); }));
  EXPECT_EQ(shown<QLabel>(QStringLiteral("dashboardVersion"))->text(), QStringLiteral("Version 9.9.9"));
  EXPECT_EQ(screen->appVersion(), QStringLiteral("9.9.9"));
  settle();
  // Checked before the pointer is used below, since a rebuild would have left it null.
  ASSERT_TRUE(cards);
  EXPECT_EQ(shown(QStringLiteral("ownCards")), cards.data()) << "the page was built again for the version";
  EXPECT_EQ(cards->findChildren<AssessmentCard*>(), made);

  // A page built later carries the known version.
  screen->setSearchText(QStringLiteral("Job 1"));
  // Two conditions, because between two pages there can be a moment with no container on show;
  // being different from the old one is not enough then.
  ASSERT_TRUE(waitUntil([&] { return shown(QStringLiteral("ownCards")) != cards.data() && shows(QStringLiteral("ownCards")); }));
  ASSERT_TRUE(shows(QStringLiteral("dashboardVersion")));
  EXPECT_EQ(shown<QLabel>(QStringLiteral("dashboardVersion"))->text(), QStringLiteral("Version 9.9.9"));
}

// The filter boxes of the wide controls row make their lists when first opened, and a choice
// from the list filters the page.
TEST_F(DashboardScreenTest, TheFilterBoxesMakeTheirListsWhenFirstOpenedAndFilterFromThem) {
  own("s-roof", {{"name", "Roof leak"}, {"category", "DAMAGEASSESSMENT"}, {"status", "DRAFT"}});
  own("s-quote", {{"name", "Kitchen quote"}, {"category", "TENDERASSESSMENT"}, {"status", "SUCCEEDED"}});
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  auto* types = shown<brenk::LazyPopupComboBox>(QStringLiteral("dashboardTypeFilter"));
  auto* statuses = shown<brenk::LazyPopupComboBox>(QStringLiteral("dashboardStatusFilter"));
  ASSERT_TRUE(types && statuses);
  EXPECT_FALSE(types->popupMade());
  EXPECT_FALSE(statuses->popupMade());

  types->showPopup();
  ASSERT_TRUE(waitUntil([&] { return types->view()->isVisible(); }));
  // The row is looked up by its stored value and not by its label or position. Making it current
  // and pressing Return takes the path of a user's choice, so the combo box's own signals set the
  // filter.
  types->view()->setCurrentIndex(types->model()->index(types->findData(QStringLiteral("tender")), 0));
  QTest::keyClick(types->view(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return !types->view()->isVisible(); }));
  settle();
  EXPECT_EQ(ids(screen->visibleAssessments(0)).join(',').toStdString(), "s-quote");
  // Opening one box must not make the list of the other.
  EXPECT_FALSE(statuses->popupMade());
}

TEST_F(DashboardScreenTest, LaysOutByWidthWithTheTeamTabAndTheFloatingMenu) {
  for (int i = 0; i < 8; ++i) {
    const std::string id = "w-" + std::to_string(i);
    own(id, {{"name", "Storm damage " + std::to_string(i)},
             {"category", i % 2 ? "GENERALWORKASSESSMENT" : "DAMAGEASSESSMENT"},
             {"status", i % 3 ? "IN_PROGRESS" : "DRAFT"},
             {"description", "Roof and gutter inspection after the storm"}});
  }
  answerTeam(Json::array({Json{{"id", "t-1"}, {"name", "Neighbour's shed"}, {"category", "TENDERASSESSMENT"}}}));
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  // The team list and the counters are fetched only after the own list, so the opening helper does
  // not cover them; the layout is checked once both are there.
  ASSERT_TRUE(waitUntil([&] { return screen->tabCount() == 2 && screen->counters()->cards().size() == 4; }));
  struct Width {
    int width;
    bool fab;
    bool compactCounters;
  };
  // The three widths lie on different sides of two limits: at 900 the floating menu is there but
  // the counters keep their full form, and at 700 the counters are compact as well.
  for (const Width& w : {Width{1300, false, false}, Width{900, true, false}, Width{700, true, true}}) {
    for (const auto mode : {AssessmentsViewMode::grid, AssessmentsViewMode::list}) {
      container().set(assessmentsViewModeProvider, mode);
      resizeTo(w.width);
      settle();
      // The screen may have no floating menu at all or merely a hidden one; both count as not
      // shown.
      EXPECT_EQ(screen->fabMenu() && screen->fabMenu()->isVisible(), w.fab) << w.width;
      EXPECT_EQ(screen->counters()->cards().front()->isCompact(), w.compactCounters) << w.width;
      EXPECT_TRUE(shows(QStringLiteral("tabTeam"))) << w.width;
      const char* form = mode == AssessmentsViewMode::grid ? "grid" : "list";
      screenshot(QStringLiteral("dashboard_%1_%2").arg(w.width).arg(QLatin1String(form)));
    }
  }
  // The loop ended at width 700, where the floating menu was found visible, so it can be used here
  // without a further check.
  screen->fabMenu()->toggle();
  ASSERT_TRUE(waitUntil([&] { return screen->fabMenu()->progress() == 1.0; }));
  EXPECT_TRUE(screen->fabMenu()->isOpen());
  EXPECT_DOUBLE_EQ(screen->fabMenu()->progress(), 1.0);
  screenshot(QStringLiteral("dashboard_700_fab_open"));
}

TEST_F(DashboardScreenTest, TheGridKeepsItsColumnsAfterARoundTripThroughAnotherPage) {
  for (int i = 0; i < 8; ++i) own("g-" + std::to_string(i), {{"name", "Hail damage " + std::to_string(i)}});
  container().set(assessmentsViewModeProvider, AssessmentsViewMode::grid);
  window().resize(1280, 800);
  ASSERT_TRUE(openDashboard());
  // The number of columns the shown cards stand in.
  const auto columns = [&] {
    QSet<int> lefts;
    for (AssessmentCard* card : window().findChildren<AssessmentCard*>()) {
      if (card->isVisibleTo(&window())) lefts.insert(card->mapTo(&window(), QPoint(0, 0)).x());
    }
    return int(lefts.size());
  };
  // Before the layout has run, the cards can all stand at the same left edge and count as one
  // column. Waiting for more than one makes sure that the number remembered below is that of a
  // finished grid.
  ASSERT_TRUE(waitUntil([&] { return columns() > 1; })) << columns();
  const int before = columns();

  router().go(QStringLiteral("/claims"));
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/claims"); }));
  settle();
  router().go(QStringLiteral("/dashboard"));
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/dashboard"); }));
  // The page is fetched from the router again, as coming back may have created another screen
  // object.
  auto* screen = qobject_cast<DashboardScreen*>(window().routerView()->currentPage());
  ASSERT_TRUE(screen);
  // The list and the columns are awaited together, because a correct column count could also come
  // from a page that does not have all eight cards in its list yet.
  EXPECT_TRUE(waitUntil([&] { return screen->visibleAssessments(0).size() == 8 && columns() == before; })) << columns();
}

TEST_F(DashboardScreenTest, TheViewToggleShowsTheChosenMode) {
  own("v-1", {{"name", "Flood"}});
  DashboardScreen* screen = openDashboard();
  ASSERT_TRUE(screen);
  // Goes to the list, to the grid and back, so each button is clicked and the change is seen in
  // both directions.
  for (const auto mode : {AssessmentsViewMode::list, AssessmentsViewMode::grid, AssessmentsViewMode::list}) {
    auto* button = shown<QToolButton>(mode == AssessmentsViewMode::list ? QStringLiteral("viewModeList") : QStringLiteral("viewModeGrid"));
    ASSERT_TRUE(button);
    button->click();
    settle();
    // Both buttons are looked up again, since the click may have rebuilt the controls. Both are
    // then checked, because exactly one of them must be marked.
    auto* list = shown<QToolButton>(QStringLiteral("viewModeList"));
    auto* grid = shown<QToolButton>(QStringLiteral("viewModeGrid"));
    ASSERT_TRUE(list && grid);
    EXPECT_EQ(list->isChecked(), mode == AssessmentsViewMode::list);
    EXPECT_EQ(grid->isChecked(), mode == AssessmentsViewMode::grid);
  }
}
