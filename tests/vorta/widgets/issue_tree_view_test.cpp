#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

#include "brenk_common/utils/spawn_for.h"
#include "tests/vorta/widgets/task_view_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/issue_tree_view.h"
#include "vorta/widgets/selectable_issue_tile.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/task_selection_bar.h"
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include "brenk_common/utils/spawn.h"

using namespace vorta;
using brenk::Json;
using testsupport::waitUntil;

namespace {

// Sends a drag of `dragged` into the row and over it at height y (the enter makes the row the
// drag's target), then the drop when asked, else nothing more: the row keeps its marker.
void dragOver(QWidget* row, const QString& dragged, double y, bool drop) {
  QMimeData mime;
  mime.setData(QString::fromLatin1(kIssueMimeType), dragged.toUtf8());
  const QPointF at(row->width() / 2.0, y);
  QDragEnterEvent enter(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(row, &enter);
  QDragMoveEvent move(at.toPoint(), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(row, &move);
  if (drop) {
    QDropEvent release(at, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(row, &release);
  }
}
// Ends a drag over the row.
void leave(QWidget* row) {
  QDragLeaveEvent event;
  QApplication::sendEvent(row, &event);
}

// The shared tree has three top-level issues ordered by key, story (1000), bug (2000) and other
// (3000), with task as the only child, under story. The drop, collapse and count checks below
// depend on exactly this shape.
class IssueTreeTest : public vortatest::TaskViewTest {
 protected:
  // The issues are put in place before the provider is watched and read, so its first list already
  // holds all four.
  void SetUp() override {
    TaskViewTest::SetUp();
    putIssue("p1", "story", {{"lineItemType", "STORY"}, {"name", "Roof story"}, {"orderKey", 1000}});
    putIssue("p1", "bug", {{"lineItemType", "BUG"}, {"name", "Leak bug"}, {"orderKey", 2000}});
    putIssue("p1", "task", {{"name", "Tile task"}, {"parentLineItem", {{"id", "story"}}}, {"orderKey", 1000}});
    putIssue("p1", "other", {{"lineItemType", "STORY"}, {"name", "Other story"}, {"orderKey", 3000}});
    signIn(kAnn);
    watch(issueProvider(QStringLiteral("p1")));
    issues_ = dataOf(issueProvider(QStringLiteral("p1")));
  }
  // Without a projectOf, each issue is reported as belonging to p1. The window is the view's Qt
  // parent and deletes it, so callers must not.
  HierarchicalIssueView* build(IssueRecords issues, std::function<QString(const brenk::LineItem&)> projectOf = {}) {
    HierarchicalIssueView::Inputs inputs;
    inputs.issues = std::move(issues);
    inputs.projectIdOf = projectOf ? projectOf : [](const brenk::LineItem&) { return QStringLiteral("p1"); };
    inputs.initialSortOrder = SortOrder::defaultOrder;
    auto* view = new HierarchicalIssueView(TaskViewEnv{&container(), {}}, inputs, window_.get());
    view->setGeometry(0, 0, 800, 700);
    showWindow(800, 700);
    return view;
  }
  // Reads the provider afresh on each call instead of issues_, so a waiting test sees a move as
  // soon as the list holds it. Gives null for an unknown id.
  std::shared_ptr<brenk::LineItem> byId(const char* id) {
    for (const auto& i : dataOf(issueProvider(QStringLiteral("p1")))) {
      if (i->id == QLatin1String(id)) return i;
    }
    return nullptr;
  }
  // The bodies of the PUT requests recorded for one issue of p1, empty until the first has been
  // sent.
  std::vector<Json> updates(const char* id) { return bodies("PUT", std::string("/go-api/pm/projects/p1/issues/") + id); }

  // A snapshot from SetUp that does not follow the provider; a test that changes issues must read
  // it again.
  IssueList issues_;
};

TEST_F(IssueTreeTest, RowsAcceptOnlyTheMovesTheRulesAllow) {
  HierarchicalIssueView* view = build(issues_);
  // Checks the model's consistency at each change while the test runs, and in Fatal mode a
  // violation aborts the run.
  QAbstractItemModelTester tester(view->tree()->rowsModel(), QAbstractItemModelTester::FailureReportingMode::Fatal);
  IssueTreeView* tree = view->tree();
  // Four rows, task included, because the tree starts expanded.
  ASSERT_EQ(tree->rowsModel()->rows().size(), 4);
  DraggableIssueRow* bugRow = tree->rowWidget(QStringLiteral("bug"));
  DraggableIssueRow* taskRow = tree->rowWidget(QStringLiteral("task"));
  DraggableIssueRow* storyRow = tree->rowWidget(QStringLiteral("story"));
  ASSERT_TRUE(bugRow && taskRow && storyRow);
  // Measured on the bug row but used for the task and story rows too, so the cases need rows of
  // nearly equal height.
  const double mid = bugRow->height() / 2.0;
  // An empty intent has two meanings that refused tells apart: the row offers no drop there, or it
  // shows the error frame for a forbidden move.
  struct Case {
    DraggableIssueRow* row;
    const char* dragged;
    double y;
    std::optional<IssueDropIntent> intent;
    bool refused;
  };
  // The height picks the intent: the middle asks to become a child, 2 pixels from the top edge
  // asks for above and 2 pixels from the bottom for below. A story may therefore go beside a bug
  // but not into it, while over its own child it is refused at the edge as well as in the middle.
  for (const Case& c : {Case{bugRow, "story", mid, std::nullopt, false},  // a bug takes only tasks
                        Case{bugRow, "story", 2, IssueDropIntent::above, false},
                        Case{bugRow, "story", bugRow->height() - 2.0, IssueDropIntent::below, false},
                        Case{taskRow, "story", mid, std::nullopt, true},  // its own child: error frame
                        Case{taskRow, "story", 2, std::nullopt, true},
                        Case{storyRow, "task", mid, std::nullopt, false},  // its present parent's middle
                        Case{storyRow, "task", 2, IssueDropIntent::above, false}}) {
    dragOver(c.row, QString::fromLatin1(c.dragged), c.y, false);
    EXPECT_EQ(c.row->dropIntent(), c.intent) << c.dragged << " over " << c.row->issue()->id.toStdString() << " at " << c.y;
    EXPECT_EQ(c.row->showsRefusal(), c.refused) << c.dragged << " over " << c.row->issue()->id.toStdString();
    vortatest::saveShot(window_.get(), QStringLiteral("drag_") + QString::fromLatin1(c.dragged) + QStringLiteral("_") +
                                           c.row->issue()->id + QStringLiteral("_") + QString::number(qRound(c.y)));
    // The next case may use the same row, so this drag has to end first.
    leave(c.row);
  }
  // A forbidden drop must send nothing. Events are processed after the drop so that a request
  // started from the event queue would still raise the count.
  const std::size_t before = standin().requests().size();
  dragOver(taskRow, QStringLiteral("story"), mid, true);
  QApplication::processEvents();
  EXPECT_EQ(standin().requests().size(), before);
}

TEST_F(IssueTreeTest, AcceptedDropsSendTheirRequests) {
  HierarchicalIssueView* view = build(issues_);
  IssueTreeView* tree = view->tree();
  // Below the story (1000) and above the bug (2000): the other story gets 1500.
  dragOver(tree->rowWidget(QStringLiteral("story")), QStringLiteral("other"), tree->rowWidget(QStringLiteral("story"))->height() - 2.0, true);
  ASSERT_TRUE(waitUntil([&] { return !updates("other").empty(); }));
  // Both issues are top-level, so the body carries the new key alone and no parent change.
  EXPECT_EQ(updates("other").front(), (Json{{"set", {{"orderKey", 1500}}}}));

  // The move has come back and the list holds it before the next drag (the rows are rebuilt
  // when it does).
  ASSERT_TRUE(waitUntil([&] {
    const auto moved = byId("other");
    return moved && moved->orderKey == 1500;
  }));
  // Carries out pending deleteLater calls now, so that replaced widgets are gone before a row is
  // looked up again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The middle of another story makes the task its child.
  issues_ = dataOf(issueProvider(QStringLiteral("p1")));
  // The row pointer is fetched only after the new list is set, because rows fetched earlier may
  // have been rebuilt.
  view->setIssues(issues_);
  DraggableIssueRow* otherRow = tree->rowWidget(QStringLiteral("other"));
  ASSERT_TRUE(otherRow);
  dragOver(otherRow, QStringLiteral("task"), otherRow->height() / 2.0, true);
  ASSERT_TRUE(waitUntil([&] { return !updates("task").empty(); }));
  // Changing the parent takes both halves in one request: set names the new parent and remove
  // names the old one.
  EXPECT_EQ(updates("task").back(), (Json{{"set", {{"parentLineItem", {{"id", "other"}}}}},
                                          {"remove", {{"parentLineItem", {{"id", "story"}}}}}}));
  // The move's answer is handled before the test ends (it refreshes the task lists).
  ASSERT_TRUE(waitUntil([&] {
    const auto moved = byId("task");
    return moved && moved->parentLineItem && moved->parentLineItem->id == QLatin1String("other");
  }));
}

TEST_F(IssueTreeTest, ARefusedMoveShowsAsAFailedMove) {
  HierarchicalIssueView* view = build(issues_);
  // Set before the drop, so the move's own PUT is the request that gets the 400.
  standin().injectStatus("PUT", "/go-api/pm/projects/p1/issues/task", 400, R"({"message":"not allowed"})");
  DraggableIssueRow* otherRow = view->tree()->rowWidget(QStringLiteral("other"));
  dragOver(otherRow, QStringLiteral("task"), otherRow->height() / 2.0, true);
  ASSERT_TRUE(waitUntil([&] { return !SnackBarHost::of(view)->text().isEmpty(); }));
  // Only the prefix is compared; the text after it depends on how the error is worded.
  EXPECT_TRUE(SnackBarHost::of(view)->text().startsWith(QStringLiteral("Failed to move task: ")));
}

TEST_F(IssueTreeTest, FiltersSelectionAndExpansion) {
  HierarchicalIssueView* view = build(issues_);
  EXPECT_TRUE(view->expandBar()->isVisible());
  view->tree()->collapseAll();
  // Collapsing hides just the task, the one issue with a parent: 4 rows become 3.
  EXPECT_EQ(view->tree()->rowsModel()->rows().size(), 3);
  view->tree()->expandAll();
  EXPECT_EQ(view->tree()->rowsModel()->rows().size(), 4);
  // A flat search lists the task on its own card.
  view->setSearch(QStringLiteral("  TILE "));
  // The search text is trimmed and matched without regard to case, so "  TILE " finds "Tile task"
  // alone.
  ASSERT_EQ(view->tree()->rowsModel()->rows().size(), 1);
  EXPECT_EQ(view->tree()->rowsModel()->rows().front().depth, 0);
  EXPECT_FALSE(view->expandBar()->isVisible());
  // "Select all" takes the hidden issues too.
  view->enterSelectionMode();
  EXPECT_EQ(view->selectionBar()->countText(), QStringLiteral("0 selected"));
  view->selectAll();
  // The search is still active and shows one row, yet the count covers all four issues of the
  // view.
  EXPECT_EQ(view->selectionBar()->countText(), QStringLiteral("4 selected"));
  EXPECT_FALSE(view->tree()->rowWidget(QStringLiteral("task"))->dragHandle()->isVisible());
  vortatest::saveShot(window_.get(), QStringLiteral("selection_800_light"));
  view->exitSelection();
  // Leaving selection mode removes the bar, so the accessor gives null.
  EXPECT_FALSE(view->selectionBar());
}

TEST_F(IssueTreeTest, IssuesWithoutAStatusShowUntilTheUserFiltersByStatus) {
  using S = brenk::ProcessingStatus;
  putIssue("p1", "fresh", {{"name", "Fresh task"}, {"status", nullptr}});
  putIssue("p1", "done", {{"name", "Done task"}, {"status", "SUCCEEDED"}});
  // SetUp has already loaded the list, so the two issues added here appear only after a refresh.
  run(container().notifier(issueProvider(QStringLiteral("p1"))).refresh());
  HierarchicalIssueView* view = build(dataOf(issueProvider(QStringLiteral("p1"))));
  // Sorted by id, so the comparisons do not depend on the tree's order.
  auto shown = [&] {
    QStringList ids;
    for (const auto& issue : view->filteredIssues()) ids << issue->id;
    ids.sort();
    return ids;
  };
  ASSERT_TRUE(view->usingDefaultStatusFilter());
  EXPECT_EQ(view->filter().statuses, StatusSet{S::backlog});
  EXPECT_EQ(shown(), (QStringList{"bug", "fresh", "other", "story", "task"})) << "the default hides closed issues only";
  // The same set as the default, but now chosen explicitly: fresh, whose status is null, drops
  // out. What differs is who set the filter, not its value.
  view->setStatuses({S::backlog});
  EXPECT_EQ(shown(), (QStringList{"bug", "other", "story", "task"})) << "a status chosen by the user";
  view->setStatuses({});
  // The four fixture issues plus fresh and done.
  EXPECT_EQ(shown().size(), 6) << "no status filter: every issue";
}

TEST_F(IssueTreeTest, BatchDeleteDeletesEveryChosenIssueAndReports) {
  HierarchicalIssueView* view = build(issues_);
  // Entering with an id selects that issue, so one toggle brings the selection to two.
  view->enterSelection(QStringLiteral("bug"));
  view->toggleSelection(QStringLiteral("other"));
  // Deleting waits for the user's confirmation, so it is spawned; running it to its end here would
  // leave nobody to click the button.
  brenk::spawn(view->handleBatchDelete());
  QPushButton* confirm = nullptr;
  // The assignment inside the condition is intended: it keeps the button found and ends the wait
  // once it is not null.
  ASSERT_TRUE(waitUntil([&] { return (confirm = window_->findChild<QPushButton*>(QStringLiteral("selection_delete_confirm"))); }));
  EXPECT_EQ(window_->findChild<QLabel*>(QStringLiteral("batch_delete_title"))->text(), QStringLiteral("Delete 2 tasks?"));
  confirm->click();
  ASSERT_TRUE(waitUntil([&] { return !view->isSelectionMode(); }));
  EXPECT_EQ(sent("DELETE", "/go-api/pm/issues/bug"), 1u);
  EXPECT_EQ(sent("DELETE", "/go-api/pm/issues/other"), 1u);
  EXPECT_EQ(SnackBarHost::of(view)->text(), QStringLiteral("Deleted 2 tasks"));
}

TEST_F(IssueTreeTest, TenThousandIssuesKeepFewRowWidgets) {
  IssueRecords many;
  for (int i = 0; i < 10000; ++i) {
    auto item = std::make_shared<brenk::LineItem>(QStringLiteral("n%1").arg(i));
    item->name = QStringLiteral("Generated %1").arg(i);
    item->lineItemType = QStringLiteral("TASK");
    // An open status, so the default filter, which hides closed issues, lets all the items
    // through.
    item->status = brenk::ProcessingStatus::inProgress;
    // Every tenth item is a root and the nine after it are its children: for i = 37 the parent is
    // n30. The parent object is a stub carrying only the id.
    if (i % 10) item->parentLineItem = std::make_shared<brenk::LineItem>(QStringLiteral("n%1").arg(i - i % 10));
    many.append(item);
  }
  HierarchicalIssueView* view = build(many);
  IssueTreeView* tree = view->tree();
  EXPECT_EQ(tree->rowsModel()->rows().size(), 10000);
  // The model holds all 10000 rows, but widgets may exist only for a small part of them in the 700
  // pixel high view.
  EXPECT_LT(tree->rowWidgets().size(), 60);
  tree->verticalScrollBar()->setValue(tree->verticalScrollBar()->maximum() / 2);
  QApplication::processEvents();
  EXPECT_LT(tree->rowWidgets().size(), 60);
  // The lower bound catches a view that drops its old rows on scrolling without making new ones.
  EXPECT_GT(tree->rowWidgets().size(), 3);
}

// A chip is as wide as its whole label up to 140 pixels of text; only a longer label is cut,
// whatever fractional advance the font gives the text.
TEST(FilterChipButtonTest, ShowsItsWholeLabelUpTo140Pixels) {
  vortatest::applyTheme(brenk::Brightness::light);
  QWidget window;
  window.resize(1280, 60);
  auto* row = new QHBoxLayout(&window);
  QList<vorta::FilterChipButton*> chips;
  const QStringList labels{QStringLiteral("Assignee"), QStringLiteral("Unassigned"), QStringLiteral("In Progress"),
                           QStringLiteral("2 assignees"), QStringLiteral("Status"), QStringLiteral("Updated"),
                           QStringLiteral("Created (oldest first)"), QStringLiteral("Willowbrook Renovations Team Lead")};
  for (const QString& label : labels) {
    auto* chip = new vorta::FilterChipButton(0xE7FD, QStringLiteral("chip"), &window);
    chip->setState(label, false, true);
    row->addWidget(chip);
    chips.append(chip);
  }
  // The stretch takes the spare width of the row, so the chips keep the size they ask for.
  row->addStretch(1);
  window.show();
  QApplication::processEvents();
  for (vorta::FilterChipButton* chip : chips) {
    SCOPED_TRACE(chip->label().toStdString());
    EXPECT_EQ(chip->width(), chip->sizeHint().width());
    // The label is measured in the chip's own font, so the expected branch follows the fonts of
    // the machine running the test.
    if (QFontMetricsF(vorta::taskFont(chip, 11, QFont::DemiBold)).horizontalAdvance(chip->label()) <=
        vorta::FilterChipButton::kMaxLabelWidth) {
      EXPECT_EQ(chip->shownLabel(), chip->label());
    } else {
      EXPECT_TRUE(chip->shownLabel().endsWith(QChar(0x2026))) << chip->shownLabel().toStdString();
    }
  }
}

TEST(TaskFilterBarLabelsTest, ChipLabels) {
  using S = brenk::ProcessingStatus;
  // No status gives the plain title, one gives its name and several give their count.
  EXPECT_EQ(TaskFilterBar::statusChipLabel({}), QStringLiteral("Status"));
  EXPECT_EQ(TaskFilterBar::statusChipLabel({S::inProgress}), QStringLiteral("In Progress"));
  EXPECT_EQ(TaskFilterBar::statusChipLabel({S::inProgress, S::backlog, S::todayActive}), QStringLiteral("3 statuses"));
  brenk::User ann(QStringLiteral("ann"));
  ann.firstName = QStringLiteral("Ann");
  EXPECT_EQ(TaskFilterBar::assigneeChipLabel({ann}, {}, true), QStringLiteral("Unassigned"));
  // The last argument adds "Unassigned" as a choice of its own, so Ann and unassigned make two.
  EXPECT_EQ(TaskFilterBar::assigneeChipLabel({ann}, {QStringLiteral("ann")}, true), QStringLiteral("2 assignees"));
  EXPECT_EQ(TaskFilterBar::assigneeChipLabel({ann}, {QStringLiteral("ann")}, false), QStringLiteral("Ann"));
  EXPECT_EQ(TaskFilterBar::sortChipLabel(SortOrder::defaultOrder), QStringLiteral("Sort"));
  EXPECT_EQ(TaskFilterBar::sortChipLabel(SortOrder::updatedAtNewest), QStringLiteral("Updated"));
  EXPECT_DOUBLE_EQ(HierarchicalIssueView::clampDetailPaneWidth(480, 1000), 480);
  // The pane leaves 374 pixels of the total free, 1000 - 374 = 626 and 700 - 374 = 326, but never
  // goes below 320: for 600 the difference would be 226.
  EXPECT_DOUBLE_EQ(HierarchicalIssueView::clampDetailPaneWidth(900, 1000), 626);
  EXPECT_DOUBLE_EQ(HierarchicalIssueView::clampDetailPaneWidth(480, 700), 326);
  EXPECT_DOUBLE_EQ(HierarchicalIssueView::clampDetailPaneWidth(480, 600), 320);
}

}  // namespace
