#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <QToolButton>

#include "brenk_common/utils/clock.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/task_list_providers.h"
#include "vorta/screens/todays_tasks_screen.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/issue_detail_pane_factory.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/issue_tree_view.h"
#include "vorta/widgets/selectable_issue_tile.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_selection_bar.h"
#include "vorta/widgets/vorta_app_bar.h"

using namespace vorta;
using testsupport::waitUntil;

namespace {

// Counts from the real current date, so the data fits whichever day the test runs on. An offset of
// -3 gives noon three days ago, written as UTC.
std::string dayText(int offset) {
  const QDate day = QDate::currentDate().addDays(offset);
  return brenk::DateTime::fromParts(day.year(), day.month(), day.day(), 12).toUtc().toIso8601().toStdString();
}

// Reads the rows from the tree's model, so it also covers rows that are scrolled out of view.
QStringList shownOrder(TodaysTasksScreen* screen) {
  QStringList out;
  for (const auto& row : screen->issueView()->tree()->rowsModel()->rows()) out << row.issue->id;
  return out;
}

class TodaysTasksTest : public vortatest::TaskViewTest {
 protected:
  void TearDown() override {
    // The factory is global and would otherwise stay in place for the next test.
    setIssueDetailPaneFactory({});
    TaskViewTest::TearDown();
  }
  // Covers the ways an issue can belong to today: by status without dates, by an end date of today
  // while merely in progress, and as a story with a child. "later" fits none of them and must stay
  // out. The update times differ by whole days, which makes the order by last update unambiguous.
  void putToday() {
    putIssue("p1", "undated", {{"status", "TODAY_ACTIVE"}, {"name", "Call the roofer"}, {"updatedAt", dayText(-3)}});
    putIssue("p1", "due-today", {{"status", "IN_PROGRESS"}, {"name", "Dry the floor"}, {"timeStart", dayText(-1)},
                                 {"timeEnd", dayText(0)}, {"updatedAt", dayText(-1)}});
    putIssue("p1", "story", {{"status", "TODAY_ACTIVE"}, {"lineItemType", "STORY"}, {"name", "Kitchen ceiling"},
                             {"updatedAt", dayText(-2)}});
    putIssue("p1", "child", {{"status", "TODAY_ACTIVE"}, {"name", "Log readings"}, {"parentLineItem", {{"id", "story"}}},
                             {"updatedAt", dayText(-4)}});
    putIssue("p1", "later", {{"status", "BACKLOG"}, {"name", "Not today"}});
  }
  TodaysTasksScreen* open(int width) {
    auto* screen = new TodaysTasksScreen(container(), brenk::ScreenNavigation{}, window_.get());
    screen->setGeometry(0, 0, width, 760);
    showWindow(width, 760);
    screen->setGeometry(0, 0, width, 760);
    // Needed from the second screen on: the window is then already visible, and a new child stays
    // hidden until it is shown.
    screen->show();
    // EXPECT rather than ASSERT, since ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(waitUntil([&] { return screen->bodyState() == QLatin1String("list") || screen->bodyState() == QLatin1String("empty"); }));
    return screen;
  }
};

TEST_F(TodaysTasksTest, DefaultOrderPutsTodayFirstAndRefreshResetsTheView) {
  putToday();
  signIn(kAnn);
  TodaysTasksScreen* screen = open(1000);
  ASSERT_EQ(screen->bodyState(), QStringLiteral("list"));
  // Updated first: the task due today, the story with its child, the undated task.
  EXPECT_EQ(shownOrder(screen), (QStringList{"due-today", "story", "child", "undated"}));
  screen->issueView()->setSortOrder(SortOrder::defaultOrder);
  // The issues with the status for today now lead, and due-today, which is there because of its
  // date alone, comes last.
  EXPECT_EQ(shownOrder(screen), (QStringList{"undated", "story", "child", "due-today"}));
  // Together with the changed order, this gives the refresh below something to reset.
  screen->issueView()->setSearch(QStringLiteral("roof"));
  EXPECT_EQ(screen->issueView()->filterBar()->sortChip()->label(), QStringLiteral("Sort"));

  QTest::mouseClick(screen->appBar()->findChild<QToolButton*>(QStringLiteral("refresh_todays_tasks")), Qt::LeftButton);
  // The view is fetched anew on each try and checked for null, since it may be missing while the
  // screen reloads.
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == QLatin1String("list") && screen->issueView() &&
                                     screen->issueView()->filter().search.isEmpty(); }));
  EXPECT_EQ(screen->issueView()->sortOrder(), SortOrder::updatedAtNewest);
  EXPECT_TRUE(screen->issueView()->usingDefaultStatusFilter());

  QTest::mouseClick(screen->appBar()->findChild<QToolButton*>(QStringLiteral("select_todays_tasks")), Qt::LeftButton);
  EXPECT_TRUE(screen->issueView()->isSelectionMode());
}

TEST_F(TodaysTasksTest, NothingForTodayShowsTheHint) {
  // The service does hold an issue, but a backlog one without dates, so the empty state comes from
  // the selection of today's tasks and not from an empty project.
  putIssue("p1", "later", {{"status", "BACKLOG"}});
  signIn(kAnn);
  TodaysTasksScreen* screen = open(1000);
  EXPECT_EQ(screen->bodyState(), QStringLiteral("empty"));
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("todays_tasks_empty_title"))->text(),
            QStringLiteral("No tasks marked for today."));
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("todays_tasks_empty_hint"))->text(),
            QString::fromUtf8("Set a task\u2019s status to \"Today\" to plan your day."));
}

TEST_F(TodaysTasksTest, WideWindowsOpenTheClickedIssueInThePane) {
  putToday();
  signIn(kAnn);
  // A label stands in for the real detail pane, so the test covers how the screen handles a pane
  // and not what the pane contains.
  setIssueDetailPaneFactory([](const TaskViewEnv&, const QString& issueId, const QString&, std::function<void()>,
                               QWidget* parent) -> QWidget* { return new QLabel(QStringLiteral("Details of ") + issueId, parent); });
  TodaysTasksScreen* screen = open(1000);
  HierarchicalIssueView* view = screen->issueView();
  ASSERT_TRUE(view->isWide());
  view->tree()->rowWidget(QStringLiteral("story"))->tile()->card()->open();
  ASSERT_TRUE(view->pane());
  EXPECT_EQ(view->pane()->objectName(), QStringLiteral("pane_story"));
  EXPECT_EQ(view->pane()->width(), 480);
  // Selection hides the pane and brings it back with the same issue.
  view->enterSelectionMode();
  // pane() is still set here: selection mode hides the pane and does not delete it, which is why
  // the same issue can come back.
  EXPECT_FALSE(view->pane()->isVisible());
  view->exitSelection();
  EXPECT_TRUE(view->pane()->isVisible());
  view->resizeDetailPane(50);
  // A positive amount makes the pane narrower: 480 - 50 = 430.
  EXPECT_EQ(view->detailPaneWidth(), 430);
}

// My Tasks holds its own records of the same issues: a batch change made here reaches it.
TEST_F(TodaysTasksTest, ABatchStatusChangeReachesMyTasks) {
  putToday();
  signIn(kAnn);
  watch(myTasksProvider);
  // Gives nothing both while the list has no data and when the issue is not in it. An empty
  // optional equals no status, so the waits below simply keep trying.
  const auto myStatusOf = [&](const QString& id) -> std::optional<brenk::ProcessingStatus> {
    const auto value = container().read(myTasksProvider);
    if (!value.valueOrNull()) return std::nullopt;
    for (const MyTask& task : *value.valueOrNull()) {
      if (task.issue && task.issue->id == id) return task.issue->status;
    }
    return std::nullopt;
  };
  // My Tasks must first hold the old status; otherwise a first load after the change could pass
  // for an update.
  ASSERT_TRUE(waitUntil([&] { return myStatusOf(QStringLiteral("undated")) == brenk::ProcessingStatus::todayActive; }));
  TodaysTasksScreen* screen = open(1000);
  HierarchicalIssueView* view = screen->issueView();
  view->enterSelection(QStringLiteral("undated"));
  QToolButton* setStatus = view->selectionBar()->button(QStringLiteral("selection_set_status"));
  // The click goes to the centre of the button, so the selection bar has to be visible and laid
  // out first.
  ASSERT_TRUE(waitUntil([&] { return setStatus->isVisible() && !setStatus->size().isEmpty(); }));
  QTest::mouseClick(setStatus, Qt::LeftButton);
  PickerRow* done = nullptr;
  // The assignment inside the condition is intended: the picker appears some time after the click,
  // and the row found is kept for the next one.
  ASSERT_TRUE(waitUntil([&] { return (done = window_->findChild<PickerRow*>(QStringLiteral("status_option_SUCCEEDED"))); }));
  QTest::mouseClick(done, Qt::LeftButton);
  // The batch of one issue must send exactly one update.
  ASSERT_TRUE(waitUntil([&] { return bodies("PUT", "/go-api/pm/issues/undated").size() == 1u; }));
  EXPECT_TRUE(waitUntil([&] { return myStatusOf(QStringLiteral("undated")) == brenk::ProcessingStatus::succeeded; }));
}

// Today's Tasks at three widths, light and dark, with selection on and with the test pane.
TEST_F(TodaysTasksTest, Screenshots) {
  putToday();
  signIn(kAnn);
  setIssueDetailPaneFactory([](const TaskViewEnv&, const QString& issueId, const QString&, std::function<void()>,
                               QWidget* parent) -> QWidget* {
    auto* pane = new QLabel(QStringLiteral("Test pane: ") + issueId, parent);
    pane->setAlignment(Qt::AlignCenter);
    return pane;
  });
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    for (int width : {700, 1000, 1400}) {
      TodaysTasksScreen* screen = open(width);
      // open() also returns for the empty state, so the view is checked before it is used.
      ASSERT_TRUE(screen->issueView());
      // Just the middle width is shown with the pane open, so the pictures cover the layout both
      // with and without it.
      if (width == 1000) screen->issueView()->openIssueInPane(QStringLiteral("story"), QStringLiteral("p1"));
      const QString name = QStringLiteral("todays_tasks_%1_%2").arg(width).arg(vortatest::brightnessName(brightness));
      vortatest::saveShot(window_.get(), name);
      screen->issueView()->enterSelection(QStringLiteral("child"));
      vortatest::saveShot(window_.get(), name + QStringLiteral("_selection"));
      // The window would otherwise keep this screen until TearDown, and the next one would be
      // opened on top of it.
      delete screen;
    }
  }
}

}  // namespace
