#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include "tests/support/run_sync.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/issue_detail/issue_detail_body.h"
#include "vorta/screens/issue_detail/issue_detail_pane.h"
#include "vorta/screens/issue_detail/scoped_tabbed_detail_view.h"
#include "vorta/screens/issue_detail/sprint_overview_tab.h"
#include "vorta/screens/issue_detail_screen.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/flow_tab.h"
#include "vorta/screens/project/tabs/list_tab.h"
#include "vorta/screens/project_detail_screen.h"
#include "vorta/widgets/create_task_dialog.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/flow_timeline.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/issue_detail_pane_factory.h"
#include "vorta/widgets/issue_tree_view.h"
#include "vorta/widgets/selectable_issue_tile.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

// The parent is a bare record that carries just its id, separate from any record with the same id
// in the list, so links between these records can be matched by id but not by pointer. A null
// parent leaves parentLineItem unset, which makes a root.
std::shared_ptr<LineItem> scopedRecord(const char* id, const char* parent = nullptr) {
  auto out = std::make_shared<LineItem>(QString::fromLatin1(id));
  if (parent) out->parentLineItem = std::make_shared<LineItem>(QString::fromLatin1(parent));
  return out;
}

// Order and repeats are kept, so a comparison of the ids catches both a wrong order and a
// duplicate.
QStringList descendantIdsOf(const IssueRecords& issues) {
  QStringList out;
  for (const auto& issue : issues) out << issue->id;
  return out;
}

// In the first case the input lists g1 before its parent c1. The result still goes by generation:
// c1 and c2 under the scope, then g1 and g2, then gg1 under g1. The root "other" and the scope's
// own record drop out. In the last case y hangs under x, but x never reaches the scope, so the
// result is empty.
TEST(ScopedDescendants, BreadthFirstEachOnceWithoutTheScope) {
  const auto scope = scopedRecord("scope");
  const struct {
    const char* name;
    IssueRecords issues;
    QStringList expected;
  } cases[] = {
      {"three levels, generation by generation",
       {scopedRecord("g1", "c1"), scopedRecord("c1", "scope"), scopedRecord("gg1", "g1"), scopedRecord("c2", "scope"),
        scopedRecord("g2", "c2"), scopedRecord("other", nullptr), scopedRecord("scope", nullptr)},
       {"c1", "c2", "g1", "g2", "gg1"}},
      {"a duplicate is listed once", {scopedRecord("c1", "scope"), scopedRecord("c1", "scope"), scopedRecord("c2", "scope")},
       {"c1", "c2"}},
      {"a loop back to the scope is left out",
       {scopedRecord("c1", "scope"), scopedRecord("scope", "c1"), scopedRecord("g1", "c1")},
       {"c1", "g1"}},
      {"nothing under the scope", {scopedRecord("x", nullptr), scopedRecord("y", "x")}, {}},
  };
  for (const auto& c : cases) {
    // All rows share this one assertion, so the case name in the message tells which row failed.
    EXPECT_EQ(descendantIdsOf(ScopedTabbedDetailView::collectDescendants(*scope, c.issues)), c.expected) << c.name;
  }
}

class ScopedDetailTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    // Read before installFlowTab replaces the factory; read afterwards, it would save the test's
    // own factory and TearDown could not restore the earlier one.
    previousFlow_ = projectTabFactory(QStringLiteral("tab_flow"));
    installFlowTab();
    column_ = new QVBoxLayout(window_.get());
    // With no margins the view is exactly as wide as the window, which the 639 and 640 pixel
    // checks depend on.
    column_->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    // Both factories are set through free functions rather than on the window, so without this
    // reset they would carry over into the next test. The empty pane factory undoes
    // installIssueDetailPane, which the pane tests call.
    setProjectTabFactory(QStringLiteral("tab_flow"), previousFlow_);
    setIssueDetailPaneFactory({});
    TaskViewTest::TearDown();
  }
  // The tree is sprint > epic > t1 and sprint > t2, with "loose" outside it, so the sprint has
  // three descendants. Only t1 has an end date, and the flow test counts on that. Changing this
  // data changes the expected counts and ids in several tests.
  void putSprint() {
    putIssue("p1", "sprint", {{"lineItemType", "SPRINT"}, {"name", "Sprint 14"}});
    putIssue("p1", "epic", {{"lineItemType", "EPIC"}, {"name", "Roof"}, {"parentLineItem", {{"id", "sprint"}}}});
    putIssue("p1", "t1", {{"name", "Book scaffolding"}, {"parentLineItem", {{"id", "epic"}}}, {"timeEnd", "2026-12-20T01:00:00.000Z"}});
    putIssue("p1", "t2", {{"name", "Order tiles"}, {"parentLineItem", {{"id", "sprint"}}}});
    putIssue("p1", "loose", {{"name", "Elsewhere"}});
  }
  IssueDetailScreen* openScreen(const char* id, int width) {
    // The window is the parent and so owns the screen; a test that opens several in one window
    // deletes each before the next.
    auto* screen = new IssueDetailScreen(container(), navigation_.navigation(), QStringLiteral("p1"),
                                         QString::fromLatin1(id), window_.get());
    column_->addWidget(screen);
    showWindow(width, 800);
    // EXPECT rather than ASSERT, because a fatal gtest assertion can't be used in a function that
    // returns a value. The wait ends once the scoped view exists, which can be before its
    // descendants are there, so tests that need them wait again.
    EXPECT_TRUE(waitUntil([&] { return screen->scopedView() != nullptr; }));
    return screen;
  }

  vortatest::FakeNavigation navigation_;
  QVBoxLayout* column_ = nullptr;
  // The flow tab factory found at SetUp, put back in TearDown.
  ProjectTabFactory previousFlow_;
};

// Follows the scoped view through its six tabs: their order and names, the add button's
// visibility, and the scoped list and flow that replace the project-wide ones.
TEST_F(ScopedDetailTest, TheTabsShowTheDescendantsAndAddItemOnlyOnList) {
  putSprint();
  signIn(kAnn);
  IssueDetailScreen* screen = openScreen("sprint", 1200);
  ScopedTabbedDetailView* view = screen->scopedView();
  EXPECT_TRUE(qobject_cast<SprintOverviewTab*>(view->overview()));
  EXPECT_EQ(view->currentIndex(), 0);
  ASSERT_TRUE(waitUntil([&] { return view->descendants().size() == 3; })) << "the project list fills the tabs in";
  // Breadth first: epic and t2 are direct children of the sprint, t1 comes a generation later
  // under epic.
  EXPECT_EQ(descendantIdsOf(view->descendants()), (QStringList{"epic", "t2", "t1"}));

  QStringList keys;
  for (ProjectTabButton* button : view->tabButtons()) keys << button->objectName();
  EXPECT_EQ(keys, (QStringList{"tab_scoped_overview", "tab_scoped_list", "tab_scoped_board", "tab_scoped_flow",
                               "tab_scoped_gantt", "tab_scoped_files"}));
  QPushButton* add = view->addItemButton();
  EXPECT_EQ(add->objectName(), QStringLiteral("add_scoped_item_sprint"));
  // List comes up twice, the second time after the files tab, so the button must also return after
  // being hidden, and the final 0 checks that the overview hides it again.
  for (int index : {1, 2, 3, 4, 5, 1, 0}) {
    view->selectTab(index);
    QApplication::processEvents();
    EXPECT_EQ(add->isVisible(), index == 1) << index;
  }
  view->selectTab(1);
  auto* list = qobject_cast<ListTab*>(view->currentTabView());
  ASSERT_TRUE(list);
  EXPECT_EQ(list->issueView()->objectName(), QStringLiteral("issue_list_p1_scoped"));
  view->selectTab(3);
  auto* flow = qobject_cast<FlowTab*>(view->currentTabView());
  ASSERT_TRUE(flow);
  ASSERT_TRUE(waitUntil([&] { return flow->timeline() != nullptr; }));
  // The epic and t2 have no dates, so t1 is the single entry even though it lies two levels below
  // the sprint.
  ASSERT_EQ(flow->timeline()->entries().size(), 1) << "a nested dated task is charted in the scoped flow";
  EXPECT_EQ(flow->timeline()->entries()[0].issue->id, QStringLiteral("t1"));
  // Button 2 is the board. This goes through a real click, where the steps above call selectTab
  // directly.
  QTest::mouseClick(view->tabButtons()[2], Qt::LeftButton);
  EXPECT_EQ(view->currentIndex(), 2);
  EXPECT_FALSE(qobject_cast<FlowTab*>(view->currentTabView())) << "the flow goes with its tab";
}

// Tests both sides of the limit: at 639 the strip scrolls and the tabs keep their natural width,
// at 640 the six tabs share the full width.
TEST_F(ScopedDetailTest, TheTabStripScrollsBelow640) {
  putSprint();
  signIn(kAnn);
  IssueDetailScreen* screen = openScreen("sprint", 639);
  ScopedTabbedDetailView* view = screen->scopedView();
  ASSERT_TRUE(waitUntil([&] { return view->width() == 639; }));
  EXPECT_TRUE(view->tabsScroll());
  // The same pointers are read again after the resize, so the strip has to keep its buttons when
  // it changes mode.
  const QList<ProjectTabButton*> buttons = view->tabButtons();
  EXPECT_EQ(buttons[0]->width(), buttons[0]->sizeHint().width()) << "tabs at their own width, from the left";
  EXPECT_EQ(buttons[0]->x(), 0);
  window_->resize(640, 800);
  ASSERT_TRUE(waitUntil([&] { return view->width() == 640; }));
  // The view already has its new width here, but layout work still queued has to run before the
  // buttons are measured.
  QApplication::processEvents();
  EXPECT_FALSE(view->tabsScroll());
  int total = 0;
  for (ProjectTabButton* button : buttons) {
    // Integer division gives 106, and six times 106 is 636, so four pixels are left to spread. The
    // tolerance of 1 allows buttons of 107, and the total below makes sure that no pixel is lost.
    EXPECT_NEAR(button->width(), 640 / 6, 1);
    total += button->width();
  }
  EXPECT_EQ(total, 640);
}

// Adds an item from the scoped list and follows it through: the new issue is sent as a child of
// the sprint, and both the project list and the sprint's own details are fetched again.
TEST_F(ScopedDetailTest, AddItemCreatesAChildAndReloadsTheListAndTheIssue) {
  putSprint();
  signIn(kAnn);
  IssueDetailScreen* screen = openScreen("sprint", 1200);
  ScopedTabbedDetailView* view = screen->scopedView();
  view->selectTab(1);
  // Counted before the dialog opens, so that later growth can be put down to the submit and not to
  // the first load.
  const std::size_t lists = requests("GET", "/go-api/pm/projects/p1/issues").size();
  const std::size_t details = requests("GET", "/go-api/pm/issues/sprint").size();
  QTest::mouseClick(view->addItemButton(), Qt::LeftButton);
  CreateTaskDialog* dialog = nullptr;
  // The condition also assigns the pointer, so dialog is set as soon as the wait succeeds.
  ASSERT_TRUE(waitUntil([&] { return (dialog = window_->findChild<CreateTaskDialog*>()) != nullptr; }));
  ASSERT_TRUE(dialog->typeDropdown());
  EXPECT_EQ(dialog->typeDropdown()->count(), 5) << "a sprint offers epic, story, feature, task and bug";
  dialog->nameField()->setText(QStringLiteral("Check the gutters"));
  dialog->submit();
  // Waits for the sprint's details to be fetched again. The list count below is compared without a
  // wait of its own, so the list must have been requested by the time this one is seen.
  ASSERT_TRUE(waitUntil([&] { return requests("GET", "/go-api/pm/issues/sprint").size() > details; }));
  const auto created = bodies("POST", "/go-api/pm/projects/p1/issues");
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0]["parentLineItem"], (Json{{"id", "sprint"}}));
  EXPECT_GT(requests("GET", "/go-api/pm/projects/p1/issues").size(), lists);
  // The three stored descendants plus the new one, which shows that the reloaded list reached the
  // tabs.
  ASSERT_TRUE(waitUntil([&] { return view->descendants().size() == 4; }));
}

TEST_F(ScopedDetailTest, ScopedPageScreenshots) {
  putSprint();
  signIn(kAnn);
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    vortatest::applyTheme(brightness);
    for (int width : {600, 1200}) {
      IssueDetailScreen* screen = openScreen("sprint", width);
      ScopedTabbedDetailView* view = screen->scopedView();
      // The shot needs the filled list, so the descendants have to arrive first.
      ASSERT_TRUE(waitUntil([&] { return view->descendants().size() == 3; }));
      view->selectTab(1);
      vortatest::saveShot(window_.get(), QStringLiteral("scoped_page_%1_%2").arg(width).arg(vortatest::brightnessName(brightness)));
      // The next round adds another screen to the same column; with this one still there, the two
      // would share the window in the shot.
      delete screen;
    }
  }
}

// --- the pane beside the issue tree -------------------------------------------------------

class IssuePaneTest : public ScopedDetailTest {
 protected:
  // Puts a list tab in the window with the pane installed and push wrapped for recording. The
  // default width of 1400 is wide enough for the tree and the pane side by side.
  ListTab* openList(int width = 1400) {
    installIssueDetailPane();
    // Pushes are told apart from other moves: a push keeps the tree to come back to.
    brenk::ScreenNavigation navigation = navigation_.navigation();
    // The original callback is taken out before it is overwritten. The wrapper notes the path and
    // then forwards it, so navigation_.moves still receives the move.
    auto push = navigation.push;
    // A pointer to the fixture's list, so the lambda writes to that list and not to a captured
    // copy.
    QStringList* pushes = &pushes_;
    navigation.push = [push, pushes](const QString& path, const QVariant& extra) {
      *pushes << path;
      push(path, extra);
    };
    auto* tab = new ListTab(container(), navigation, QStringLiteral("p1"), window_.get());
    column_->addWidget(tab);
    showWindow(width, 800);
    EXPECT_TRUE(waitUntil([&] { return tab->issueView() != nullptr; }));
    return tab;
  }
  // Opens the pane by a direct call instead of a click. The wait checks the object name as well as
  // the state, because the pane of an earlier issue could still be showing. An error view also
  // ends the wait, so callers check which view they got.
  IssueDetailPane* paneOf(ListTab* tab, const QString& id) {
    tab->issueView()->openIssueInPane(id, QStringLiteral("p1"));
    IssueDetailPane* pane = nullptr;
    EXPECT_TRUE(waitUntil([&] {
      pane = qobject_cast<IssueDetailPane*>(tab->issueView()->pane());
      return pane && pane->objectName() == QStringLiteral("pane_") + id && pane->view() != IssueDetailPane::View::loading;
    }));
    return pane;
  }

  QStringList pushes_;
};

TEST_F(IssuePaneTest, AClickedIssueOpensBesideTheTreeAndOpenFullPagePushesItsRoute) {
  putSprint();
  signIn(kAnn);
  ListTab* tab = openList();
  HierarchicalIssueView* tree = tab->issueView();
  ASSERT_TRUE(tree->isWide());
  // Goes through the card's own open action, so the path from tile to pane is covered, unlike in
  // paneOf.
  tree->tree()->rowWidget(QStringLiteral("loose"))->tile()->card()->open();
  IssueDetailPane* pane = nullptr;
  ASSERT_TRUE(waitUntil([&] {
    pane = qobject_cast<IssueDetailPane*>(tree->pane());
    return pane && pane->view() == IssueDetailPane::View::body;
  }));
  EXPECT_EQ(pane->objectName(), QStringLiteral("pane_loose"));
  // Checked before the full page button is used, since that button adds a move.
  EXPECT_TRUE(navigation_.moves.isEmpty()) << "a wide window keeps the tree";
  EXPECT_TRUE(qobject_cast<IssueDetailBody*>(pane->issueView()));

  QTest::mouseClick(pane->findChild<QToolButton*>(QStringLiteral("open_full_page_loose")), Qt::LeftButton);
  EXPECT_EQ(navigation_.moves, (QStringList{"/projects/p1/issues/loose"}));
  // The moves list alone can't tell a push from another kind of move; this one is filled by the
  // push wrapper only.
  EXPECT_EQ(pushes_, (QStringList{"/projects/p1/issues/loose"})) << "a push, so Back returns to the tree";

  QTest::mouseClick(pane->findChild<QToolButton*>(QStringLiteral("close_pane_loose")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return tree->pane() == nullptr; }));

  // A sprint opens as its overview.
  IssueDetailPane* sprint = paneOf(tab, QStringLiteral("sprint"));
  ASSERT_TRUE(sprint);
  EXPECT_EQ(sprint->view(), IssueDetailPane::View::sprint);
  EXPECT_TRUE(qobject_cast<SprintOverviewTab*>(sprint->issueView()));
}

// A refresh must leave the shown content alone until the answer arrives, while a failed one
// switches to an error view from which the retry button recovers.
TEST_F(IssuePaneTest, RefreshKeepsTheContentAndAFailureOffersRetry) {
  putSprint();
  signIn(kAnn);
  ListTab* tab = openList();
  IssueDetailPane* pane = paneOf(tab, QStringLiteral("t2"));
  ASSERT_TRUE(pane);
  // Kept to compare identity later: the refresh must leave this very widget in place, not build an
  // equal one.
  QWidget* body = pane->issueView();
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/pm/issues/t2", 1);
  QTest::mouseClick(pane->findChild<QToolButton*>(QStringLiteral("refresh_pane_t2")), Qt::LeftButton);
  // One held request proves that the refresh was sent and is still unanswered, so the two checks
  // below see the pane in the middle of it.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  EXPECT_EQ(pane->view(), IssueDetailPane::View::body);
  EXPECT_EQ(pane->issueView(), body) << "the content stays while the refresh runs";
  standin().releaseHeld();

  // With -1 the failure lasts until clearFaults, so a repeated request can't hide the error.
  standin().injectStatus("GET", "/go-api/pm/issues/t2", 500, R"({"error":"boom"})", -1);
  QTest::mouseClick(pane->findChild<QToolButton*>(QStringLiteral("refresh_pane_t2")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return pane->view() == IssueDetailPane::View::error; }));
  EXPECT_FALSE(pane->findChild<QLabel*>(QStringLiteral("pane_error_text"))->text().isEmpty());
  // Must come before the retry click, or the retry would get the 500 again.
  standin().clearFaults();
  QTest::mouseClick(pane->findChild<QPushButton*>(QStringLiteral("pane_retry")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return pane->view() == IssueDetailPane::View::body; }));
}

TEST_F(IssuePaneTest, ListWithThePaneScreenshots) {
  putSprint();
  signIn(kAnn);
  for (Brightness brightness : {Brightness::light, Brightness::dark}) {
    vortatest::applyTheme(brightness);
    ListTab* tab = openList(1400);
    ASSERT_TRUE(paneOf(tab, QStringLiteral("t1")));
    vortatest::saveShot(window_.get(), QStringLiteral("list_with_pane_1400_%1").arg(vortatest::brightnessName(brightness)));
    delete tab;
    // Objects passed to deleteLater go only when their deferred delete event is handled. Sending
    // those events here clears them out before the next round builds its tab in the same window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

}  // namespace
