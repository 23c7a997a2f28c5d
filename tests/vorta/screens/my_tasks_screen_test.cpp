#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/spawn.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/task_list_providers.h"
#include "vorta/screens/my_tasks_screen.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/popover.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_selection_bar.h"
#include "vorta/widgets/task_timeline.h"
#include "vorta/widgets/vorta_app_bar.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// "Today" is Thursday 5 March 2026 in Berlin for every test here.
const brenk::DateTime kNow = brenk::DateTime::fromParts(2026, 3, 5, 10, 0, 0, 0, 0, true);

// Berlin is one hour ahead of UTC in early March, so marchUtc(6, 9) is 10:00 there on the 6th.
// Hours near midnight UTC would land on the next local day.
std::string marchUtc(int day, int hour) {
  return brenk::DateTime::fromParts(2026, 3, day, hour, 0, 0, 0, 0, true).toIso8601().toStdString();
}

// The ids in filter and sort order, before the timeline groups them by day.
QStringList timelineIdsOf(MyTasksScreen* screen) {
  QStringList out;
  for (const MyTask& task : screen->flowTasks()) out << task.issue->id;
  return out;
}

class MyTasksScreenTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    // Set before a page is opened, so that the page's "today" is the fixed one.
    brenk::Clock::setGlobal(clock_);
  }
  void TearDown() override {
    TaskViewTest::TearDown();
    // Taken back so that later tests in the same program do not run on this fixed time.
    brenk::Clock::setGlobal(nullptr);
  }
  MyTasksScreen* open(int width = 1000) {
    auto* screen = new MyTasksScreen(container(), navigation_.navigation(), window_.get());
    screen->setGeometry(0, 0, width, 760);
    showWindow(width, 760);
    screen->setGeometry(0, 0, width, 760);
    screen->show();
    // Each settled state ends the wait, empty and error included; the test then asserts the one it
    // expects. A page that is still loading matches none of them.
    EXPECT_TRUE(waitUntil([&] {
      const QString state = screen->bodyState();
      return state == QLatin1String("hierarchy") || state == QLatin1String("flow") || state == QLatin1String("empty") ||
             state == QLatin1String("error");
    }));
    return screen;
  }
  // Needs a page with tasks in the hierarchy view: without tasks the state stays "empty" after the
  // switch and the check fails.
  void toFlow(MyTasksScreen* screen) {
    QTest::mouseClick(screen->actionButton(QStringLiteral("my_tasks_view_toggle")), Qt::LeftButton);
    ASSERT_EQ(screen->bodyState(), QStringLiteral("flow"));
  }
  // The delete confirmation's title once it shows.
  QString confirmationTitle() {
    QLabel* title = nullptr;
    // The condition also stores the label it finds, so after a timeout title is still null and an
    // empty string is returned.
    EXPECT_TRUE(waitUntil([&] { return (title = window_->findChild<QLabel*>(QStringLiteral("batch_delete_title"))); }));
    return title ? title->text() : QString();
  }
  void cancelConfirmation() {
    // The button is found by its text, and the visibility check skips a "Cancel" that belongs to
    // something hidden. Waiting for the title to vanish matters, because the next
    // confirmationTitle() could otherwise read the old dialog.
    for (QPushButton* button : window_->findChildren<QPushButton*>()) {
      if (button->text() == QLatin1String("Cancel") && button->isVisible()) {
        button->click();
        break;
      }
    }
    EXPECT_TRUE(waitUntil([&] { return !find<QLabel>(QStringLiteral("batch_delete_title")); }));
  }
  // One task due tomorrow, one on Monday in another project and one without a date, all with open
  // statuses. This gives three timeline groups and a project name to search for.
  void putThree() {
    putProject("p2", {{"name", "Harbour Cottage"}});
    putIssue("p1", "t1", {{"name", "Fix gutter"}, {"status", "IN_PROGRESS"}, {"timeEnd", marchUtc(6, 9)}});
    putIssue("p2", "t2", {{"name", "Paint fence"}, {"status", "BACKLOG"}, {"timeEnd", marchUtc(9, 9)}});
    putIssue("p1", "t3", {{"name", "Order tiles"}, {"status", "NOT_STARTED"}});
  }

  testsupport::ScopedTimeZone zone_{"Europe/Berlin"};
  std::shared_ptr<testsupport::FakeClock> clock_ = std::make_shared<testsupport::FakeClock>(kNow);
  vortatest::FakeNavigation navigation_;
};

TEST_F(MyTasksScreenTest, NoAssignedTasksShowTheEmptyViewInBothViews) {
  // The project has an issue, but it is assigned to someone else, so Ann's page has to stay empty.
  putIssue("p1", "bobs", {{"assignedUser", {{{"id", "bob"}}}}});
  signIn(kAnn);
  MyTasksScreen* screen = open();
  EXPECT_EQ(screen->bodyState(), QStringLiteral("empty"));
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("my_tasks_empty_title"))->text(),
            QStringLiteral("No tasks assigned to you yet."));
  // Clicked directly because toFlow() expects the state to become "flow", while an empty page
  // switches its view and keeps the state.
  QTest::mouseClick(screen->actionButton(QStringLiteral("my_tasks_view_toggle")), Qt::LeftButton);
  EXPECT_EQ(screen->view(), MyTasksScreen::View::flow);
  EXPECT_EQ(screen->bodyState(), QStringLiteral("empty"));
  EXPECT_FALSE(screen->findChild<TaskFilterBar*>()) << "no filter bar without tasks";
  QTest::mouseClick(screen->actionButton(QStringLiteral("select_my_tasks")), Qt::LeftButton);
  EXPECT_FALSE(screen->isSelecting()) << "nothing to select";
  EXPECT_TRUE(screen->actionButton(QStringLiteral("refresh_my_tasks"))->isVisibleTo(screen));
}

TEST_F(MyTasksScreenTest, HierarchyByDefaultThenTheTimelineWithItsOwnFiltersAcrossSwitchesAndReloads) {
  putThree();
  // Closed and starting today: hidden by the default status filter, and the source of a "Today"
  // group once that filter is cleared.
  putIssue("p2", "done", {{"name", "Old job"}, {"status", "SUCCEEDED"}, {"timeStart", marchUtc(5, 8)}});
  signIn(kAnn);
  MyTasksScreen* screen = open();
  ASSERT_EQ(screen->bodyState(), QStringLiteral("hierarchy"));
  ASSERT_TRUE(screen->issueView());
  EXPECT_EQ(screen->issueView()->sortOrder(), SortOrder::updatedAtNewest);
  QToolButton* toggle = screen->actionButton(QStringLiteral("my_tasks_view_toggle"));
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show as timeline"));
  QTest::mouseClick(screen->actionButton(QStringLiteral("select_my_tasks")), Qt::LeftButton);
  EXPECT_TRUE(screen->issueView()->isSelectionMode());

  toFlow(screen);
  EXPECT_EQ(toggle->toolTip(), QStringLiteral("Show as hierarchy"));
  // The closed task stays out until the user sets the status filter; days ascend, undated last.
  EXPECT_EQ(timelineIdsOf(screen), (QStringList{"t1", "t2", "t3"}));
  TaskTimelineModel* model = screen->timeline()->model();
  // One group each for 6 March, 9 March and the undated task.
  ASSERT_EQ(model->groups().size(), 3);
  EXPECT_EQ(model->primaryLabel(0), QStringLiteral("Tomorrow")) << "only a due date, tomorrow";
  EXPECT_EQ(model->secondaryLabel(0), QStringLiteral("Mar 6, 2026"));
  EXPECT_EQ(model->primaryLabel(1), QStringLiteral("Monday"));
  EXPECT_EQ(model->primaryLabel(2), QStringLiteral("Unscheduled"));
  EXPECT_FALSE(model->secondaryLabel(2));

  // A search found only in a project's name lists that project's tasks.
  screen->setFlowSearch(QStringLiteral("harbour"));
  // No task name contains "harbour"; t2 is found through its project, Harbour Cottage.
  EXPECT_EQ(timelineIdsOf(screen), QStringList{"t2"});
  screen->setFlowSearch(QStringLiteral("nothing like it"));
  // Tasks exist but the search hides them, so this notice appears in place of the timeline, not
  // the page's general empty view.
  EXPECT_TRUE(screen->filteredEmptyView()->isVisible());
  EXPECT_FALSE(screen->timeline()->isVisible());
  screen->setFlowSearch(QString());
  screen->setFlowStatuses({});
  // This list follows the sort order and not the days: "done" comes last here, although its group,
  // Today, is the first in the timeline.
  EXPECT_EQ(timelineIdsOf(screen), (QStringList{"t1", "t2", "t3", "done"})) << "a cleared status filter shows all";
  EXPECT_EQ(screen->timeline()->model()->primaryLabel(0), QStringLiteral("Today"));
  screen->setFlowSortOrder(SortOrder::nameAZ);

  // The flow filters survive a switch and a reload; the selection does not survive a switch.
  screen->startSelection();
  screen->toggleView();
  EXPECT_EQ(screen->bodyState(), QStringLiteral("hierarchy"));
  QTest::mouseClick(screen->actionButton(QStringLiteral("refresh_my_tasks")), Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == QLatin1String("hierarchy"); }));
  screen->toggleView();
  EXPECT_FALSE(screen->isSelecting());
  EXPECT_TRUE(screen->statusFilterTouched());
  EXPECT_EQ(screen->flowSortOrder(), SortOrder::nameAZ);
  // By name: Fix gutter, Old job, Order tiles, Paint fence. The closed task is still listed, so
  // the cleared status filter has survived as well.
  EXPECT_EQ(timelineIdsOf(screen), (QStringList{"t1", "done", "t3", "t2"}));
}

TEST_F(MyTasksScreenTest, FlowSelectionCountsHiddenTasksAndKeepsItWhenCancelled) {
  putThree();
  signIn(kAnn);
  MyTasksScreen* screen = open();
  toFlow(screen);
  QTest::mouseClick(screen->actionButton(QStringLiteral("select_my_tasks")), Qt::LeftButton);
  ASSERT_TRUE(screen->selectionBar());
  EXPECT_EQ(screen->selectionBar()->countText(), QStringLiteral("0 selected"));
  EXPECT_FALSE(screen->selectionBar()->button(QStringLiteral("selection_delete"))->isEnabled());
  // The selection bar takes over, and the page's own select and refresh buttons are hidden
  // meanwhile.
  EXPECT_FALSE(screen->actionButton(QStringLiteral("select_my_tasks"))->isVisible());
  EXPECT_FALSE(screen->actionButton(QStringLiteral("refresh_my_tasks"))->isVisible());

  // A tap on a card toggles it; deselecting the last one ends selection.
  screen->timeline()->cardFor(QStringLiteral("t1"))->tap();
  EXPECT_EQ(screen->selectedIds(), QSet<QString>{QStringLiteral("t1")});
  EXPECT_TRUE(screen->timeline()->cardFor(QStringLiteral("t1"))->isSelected());
  screen->timeline()->cardFor(QStringLiteral("t1"))->tap();
  EXPECT_FALSE(screen->isSelecting());
  // A long press starts selection with that card already chosen.
  screen->timeline()->cardFor(QStringLiteral("t3"))->longPress();
  EXPECT_TRUE(screen->isSelecting());
  EXPECT_EQ(screen->selectedIds(), QSet<QString>{QStringLiteral("t3")});

  // Spawned and not awaited: the delete is suspended until its dialog is answered, and the answer
  // comes from the lines below.
  brenk::spawn(screen->handleBatchDelete());
  EXPECT_EQ(confirmationTitle(), QStringLiteral("Delete 1 task?"));
  cancelConfirmation();
  EXPECT_TRUE(screen->isSelecting()) << "cancelling keeps the selection";

  // The search leaves only t1 in sight, yet selecting all takes all three tasks, and the
  // confirmation names the full number, so the user learns that hidden tasks would go too.
  screen->setFlowSearch(QStringLiteral("gutter"));
  QTest::mouseClick(screen->selectionBar()->button(QStringLiteral("selection_select_all")), Qt::LeftButton);
  EXPECT_EQ(screen->selectionBar()->countText(), QStringLiteral("3 selected"));
  brenk::spawn(screen->handleBatchDelete());
  EXPECT_EQ(confirmationTitle(), QStringLiteral("Delete 3 tasks?"));
  cancelConfirmation();
  EXPECT_EQ(screen->selectedIds().size(), 3);
  EXPECT_EQ(sentMatching("DELETE", "/go-api/pm/issues/.*"), 0u);
}

TEST_F(MyTasksScreenTest, ADeleteWithOneFailureReportsItAfterAllEndAndKeepsTheOthersDeleted) {
  putThree();
  signIn(kAnn);
  MyTasksScreen* screen = open();
  toFlow(screen);
  screen->startSelection();
  screen->selectAll();
  // Copied before the delete. The entries point to the issue objects the page works with, so the
  // deletedAt marks can be read from them at the end.
  MyTaskList chosen;
  for (const MyTask& task : container().read(myTasksProvider).value()) chosen.append(task);
  standin().injectStatus("DELETE", "/go-api/pm/issues/t2", 500, R"({"message":"disk full"})", -1);
  // The pattern covers t1 and t3 and holds both answers, while t2 runs into its error at once.
  // This puts the failure before the successes.
  standin().injectFault(standin::FaultKind::Hold, "DELETE", "/go-api/pm/issues/t[13]", 2);
  const std::size_t listsBefore = sent("GET", "/go-api/pm/projects/p1/issues");

  brenk::spawn(screen->handleBatchDelete());
  confirmationTitle();
  window_->findChild<QPushButton*>(QStringLiteral("selection_delete_confirm"))->click();
  // All three are out before any answer: two held, the failing one tried to the end.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 2 && sent("DELETE", "/go-api/pm/issues/t2") == 3; }));
  QApplication::processEvents();
  // t2 has used up its attempts by now, but the batch waits for the two held deletes before it
  // reports anything or ends the selection.
  EXPECT_TRUE(screen->isSelecting()) << "nothing is reported while requests run";
  EXPECT_TRUE(SnackBarHost::of(screen)->text().isEmpty());
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return !screen->isSelecting(); }));
  EXPECT_TRUE(SnackBarHost::of(screen)->text().startsWith(QStringLiteral("Failed to delete tasks: ")))
      << SnackBarHost::of(screen)->text().toStdString();
  for (const MyTask& task : chosen) {
    // t1 and t3 must carry a deletion time, t2 must not: one failure does not undo the others.
    EXPECT_EQ(task.issue->deletedAt.has_value(), task.issue->id != QLatin1String("t2")) << task.issue->id.toStdString();
  }
  EXPECT_EQ(sent("GET", "/go-api/pm/projects/p1/issues"), listsBefore) << "a failed batch reloads nothing";
}

TEST_F(MyTasksScreenTest, SetStatusSendsTheChosenStatusForEachAndReportsIt) {
  putThree();
  signIn(kAnn);
  MyTasksScreen* screen = open();
  toFlow(screen);
  screen->startSelection();
  screen->selectAll();
  // Dismissing the picker keeps the selection.
  QToolButton* setStatus = screen->selectionBar()->button(QStringLiteral("selection_set_status"));
  // A click aims at the middle of the button, so the button must be visible and have a size first.
  ASSERT_TRUE(waitUntil([&] { return setStatus->isVisible() && !setStatus->size().isEmpty(); }));
  QTest::mouseClick(setStatus, Qt::LeftButton);
  PopoverHost* host = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (host = window_->findChild<PopoverHost*>()); }));
  // A point near the bottom left corner of the 1000 by 760 window, away from the picker's rows, so
  // the click falls on the host and dismisses it.
  QTest::mouseClick(host, Qt::LeftButton, {}, QPoint(5, 750));
  ASSERT_TRUE(waitUntil([&] { return !find<PopoverHost>(); }));
  EXPECT_EQ(screen->selectedIds().size(), 3);
  EXPECT_EQ(sentMatching("PUT", "/go-api/pm/issues/.*"), 0u);

  QTest::mouseClick(screen->selectionBar()->button(QStringLiteral("selection_set_status")), Qt::LeftButton);
  PickerRow* today = nullptr;
  ASSERT_TRUE(waitUntil([&] { return (today = window_->findChild<PickerRow*>(QStringLiteral("status_option_TODAY_ACTIVE"))); }));
  QTest::mouseClick(today, Qt::LeftButton);
  ASSERT_TRUE(waitUntil([&] { return SnackBarHost::of(screen)->text() == QLatin1String("Updated 3 tasks"); }));
  for (const char* id : {"t1", "t2", "t3"}) {
    // Exactly one PUT for each task, carrying the status and no other field.
    EXPECT_EQ(bodies("PUT", std::string("/go-api/pm/issues/") + id),
              (std::vector<Json>{{{"set", {{"status", "TODAY_ACTIVE"}}}}}))
        << id;
  }
  EXPECT_FALSE(screen->isSelecting());
  // My Tasks fetched again and shows the new statuses; Today's Tasks reads them too.
  ASSERT_TRUE(waitUntil([&] { return screen->bodyState() == QLatin1String("flow") && !screen->flowTasks().isEmpty(); }));
  EXPECT_EQ(screen->flowTasks().first().issue->status, brenk::ProcessingStatus::todayActive);
  watch(todaysTasksProvider);
  EXPECT_EQ(dataOf(todaysTasksProvider).size(), 3);
}

// My Tasks at 700 and 1280, light and dark, in both views and with the timeline's selection on.
TEST_F(MyTasksScreenTest, Screenshots) {
  putThree();
  // A name long enough to show how a card copes with it in the narrow window.
  putIssue("p1", "story", {{"name", "Kitchen ceiling repairs after the leak from the bathroom upstairs"},
                           {"lineItemType", "STORY"}, {"status", "TODAY_ACTIVE"}, {"timeStart", marchUtc(5, 7)}});
  // Runs from 5 to 8 March and depends on t1, so the pictures include a task that spans several
  // days and has a link.
  putIssue("p2", "dep", {{"name", "Replace the skirting boards"}, {"status", "IN_PROGRESS"}, {"timeStart", marchUtc(5, 8)},
                         {"timeEnd", marchUtc(8, 16)}, {"dependencyLineItems", {{{"id", "t1"}, {"name", "Fix gutter"}}}}});
  signIn(kAnn);
  for (brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    for (int width : {700, 1280}) {
      MyTasksScreen* screen = open(width);
      const QString name = QStringLiteral("my_tasks_%1_%2").arg(width).arg(vortatest::brightnessName(brightness));
      vortatest::saveShot(window_.get(), name + QStringLiteral("_hierarchy"));
      screen->toggleView();
      vortatest::saveShot(window_.get(), name + QStringLiteral("_timeline"));
      // Enters selection with this task already chosen, so the picture shows a selected card and
      // the bar.
      screen->enterSelection(QStringLiteral("dep"));
      vortatest::saveShot(window_.get(), name + QStringLiteral("_timeline_selection"));
      // The next width or theme starts from a fresh page in the hierarchy view, without this one's
      // selection.
      delete screen;
    }
  }
}

}  // namespace
