/*
 * Checks that the task timeline copes with ten thousand tasks by keeping them in a model and
 * making card widgets just for the part in view, and checks what a card shows and does. Each test
 * fills an Inputs struct and passes it to setInputs; cards are then looked up by issue id and
 * operated directly. Navigation goes to a fake that records the paths. The clock and the time zone
 * are fixed, since tasks are grouped by day.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QScrollBar>

#include "brenk_common/utils/clock.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "tests/vorta/widgets/fake_navigation.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/widgets/task_timeline.h"

using namespace vorta;

namespace {

MyTask timelineTask(int i, const std::shared_ptr<brenk::Assessment>& project) {
  auto issue = std::make_shared<brenk::LineItem>(QStringLiteral("n%1").arg(i));
  issue->name = QStringLiteral("Generated task %1").arg(i);
  issue->lineItemType = QStringLiteral("TASK");
  issue->status = brenk::ProcessingStatus::inProgress;
  // Each fourth task has no start and is unscheduled; the others are spread over March. For
  // example, n5 starts on 6 March (1 + 5), while n4 has no date.
  if (i % 4) issue->timeStart = brenk::DateTime::fromParts(2026, 3, 1 + i % 28, 9, 0, 0, 0, 0, true);
  return MyTask{issue, project};
}

class TaskTimelineTest : public vortatest::TaskViewTest {
 protected:
  void SetUp() override {
    TaskViewTest::SetUp();
    // Set after the base SetUp, so that this clock is the one in force during the test.
    brenk::Clock::setGlobal(std::make_shared<testsupport::FakeClock>(brenk::DateTime::fromParts(2026, 3, 5, 10, 0, 0, 0, 0, true)));
  }
  void TearDown() override {
    // The base deletes the window first, so the views are gone before the global clock is taken
    // away.
    TaskViewTest::TearDown();
    brenk::Clock::setGlobal(nullptr);
  }
  testsupport::ScopedTimeZone zone_{"Europe/Berlin"};
  vortatest::FakeNavigation navigation_;
};

TEST_F(TaskTimelineTest, TenThousandTasksAreAModelWithFewCardWidgets) {
  auto project = std::make_shared<brenk::Assessment>(QStringLiteral("p1"));
  MyTaskList tasks;
  for (int i = 0; i < 10000; ++i) tasks.append(timelineTask(i, project));
  auto* timeline = new TaskTimeline(TaskViewEnv{&container(), navigation_.navigation()}, window_.get());
  timeline->setGeometry(0, 0, 1000, 760);
  showWindow();
  // Attached before the tasks are set, so that filling the model is checked as well. In Fatal mode
  // an inconsistent model aborts the run.
  QAbstractItemModelTester tester(timeline->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  TaskTimeline::Inputs inputs;
  inputs.tasks = tasks;
  timeline->setInputs(inputs);
  TaskTimelineModel* model = timeline->model();
  // i % 28 has 28 values, and the 7 that are multiples of 4 belong to tasks without a date, which
  // leaves 21 days.
  ASSERT_EQ(model->groups().size(), 22);  // 21 days and "Unscheduled"
  // Each group adds one header row to the rows of its tasks.
  EXPECT_EQ(model->rowCount(), 10000 + 22);
  // Row 0 is the header of the earliest day. Nothing falls on 1 March, because i % 28 == 0 implies
  // i % 4 == 0, so that day is 2 March 2026, a Monday.
  EXPECT_EQ(model->data(model->index(0, 0), TaskTimelineModel::PrimaryLabelRole).toString(), QStringLiteral("Monday"));
  // Group 21 is the last one, the unscheduled tasks: 10000 / 4 = 2500.
  EXPECT_EQ(model->countLabel(21), QStringLiteral("2500 tasks"));
  EXPECT_LT(timeline->cards().size(), 40);
  timeline->verticalScrollBar()->setValue(timeline->verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  EXPECT_LT(timeline->cards().size(), 40);
  EXPECT_GT(timeline->cards().size(), 2);

  // A tap opens the issue on top of My Tasks; a long press starts selection with it.
  QString entered;
  inputs.onEnterSelection = [&](const QString& id) { entered = id; };
  timeline->setInputs(inputs);
  // The view still stands halfway down and cards exist just around the visible rows, so n1, which
  // is near the top, has to be scrolled in before its card can be fetched.
  timeline->scrollToIssue(QStringLiteral("n1"));
  TaskTimelineCard* card = timeline->cardFor(QStringLiteral("n1"));
  ASSERT_TRUE(card);
  card->tap();
  EXPECT_EQ(navigation_.moves, QStringList{"/projects/p1/issues/n1"}) << "outside a config scope the base path is empty";
  card->longPress();
  EXPECT_EQ(entered, QStringLiteral("n1"));
}

TEST_F(TaskTimelineTest, CardsShowTheirLinesAndContainersNoDates) {
  auto project = std::make_shared<brenk::Assessment>(QStringLiteral("p1"));
  MyTask plain = timelineTask(1, project);
  plain.issue->timeEnd = brenk::DateTime::fromParts(2026, 3, 9, 9, 0, 0, 0, 0, true);
  MyTask story = timelineTask(2, project);
  story.issue->lineItemType = QStringLiteral("STORY");
  // Without a name the card must fall back to "Unnamed task"; the project, created with just an
  // id, likewise gives "Untitled project".
  story.issue->name.reset();
  auto* timeline = new TaskTimeline(TaskViewEnv{&container(), navigation_.navigation()}, window_.get());
  timeline->setGeometry(0, 0, 1000, 760);
  showWindow();
  TaskTimeline::Inputs inputs;
  inputs.tasks = {plain, story};
  inputs.selecting = true;
  inputs.selectedIds = {story.issue->id};
  QStringList toggled;
  inputs.onToggle = [&](const QString& id) { toggled << id; };
  timeline->setInputs(inputs);
  TaskTimelineCard* first = timeline->cardFor(plain.issue->id);
  TaskTimelineCard* second = timeline->cardFor(story.issue->id);
  ASSERT_TRUE(first && second);
  // Task 1 starts on day 1 + 1 = 2 March, and the end was set to 9 March above.
  EXPECT_EQ(first->datesText(), QString::fromUtf8("Mar 2 \u2192 Mar 9"));
  EXPECT_EQ(first->projectText(), QStringLiteral("Untitled project"));
  EXPECT_EQ(second->datesText(), QString()) << "a story shows no date line";
  EXPECT_EQ(second->nameText(), QStringLiteral("Unnamed task"));
  EXPECT_TRUE(second->isSelected());
  ASSERT_TRUE(first->checkBox());
  first->checkBox()->click();
  EXPECT_EQ(toggled, QStringList{plain.issue->id});
  EXPECT_TRUE(navigation_.moves.isEmpty()) << "a tap while selecting opens nothing";
}

}  // namespace
