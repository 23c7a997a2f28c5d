/*
 * Covers the rules of the task views: where a dragged row would land, which drops are allowed, how
 * a flat issue list becomes a tree, how filters narrow it, how far postponing moves dates and how
 * today's tasks are ranked. Issues link to their parent by a small record that holds its id, and
 * IssueChildrenMap turns a flat list of them into the tree that the drop and row rules read. The
 * filter and date rules work without that map.
 */
#include <gtest/gtest.h>

#include "vorta/utils/issue_tree.h"
#include "vorta/utils/postpone.h"
#include "vorta/utils/task_filters.h"

using namespace vorta;
using brenk::LineItem;
using brenk::ProcessingStatus;

namespace {

// The parent is a new record with nothing but the id, not the object that is in the list. Code
// that builds the tree has to match parents by id; comparing pointers would find none.
std::shared_ptr<LineItem> issueOfType(const char* id, const char* type = "TASK", const char* parent = nullptr) {
  auto out = std::make_shared<LineItem>(QString::fromLatin1(id));
  out->name = QStringLiteral("Issue ") + QString::fromLatin1(id);
  out->lineItemType = QString::fromLatin1(type);
  if (parent) out->parentLineItem = std::make_shared<LineItem>(QString::fromLatin1(parent));
  return out;
}

QStringList ids(const IssueRecords& issues) {
  QStringList out;
  for (const auto& i : issues) out << i->id;
  return out;
}

std::shared_ptr<brenk::User> user(const char* id) { return std::make_shared<brenk::User>(QString::fromLatin1(id)); }

TEST(DropIntentTest, BandsFollowTheRowHeight) {
  struct Case {
    double height, y;
    IssueDropIntent intent;
  };
  // The results fit a quarter of the row height, kept between 24 and 44: 100 gives 25, 200 would
  // give 50 and is cut to 44, and 40 would give 10 and is raised to 24.
  EXPECT_EQ(dropEdgeBand(100), 25);
  EXPECT_EQ(dropEdgeBand(200), 44);
  EXPECT_EQ(dropEdgeBand(40), 24);
  // Both bands include their edge: for height 200, 44 is still above and 156, which is 200 - 44,
  // is already below. In a row of 40 the bands overlap, so no middle is left and the upper one is
  // tested first: 24 is above, 25 below. A row without height has no bands and always means a
  // subtask.
  for (const Case& c : {Case{100, 20, IssueDropIntent::above}, Case{100, 25, IssueDropIntent::above},
                        Case{100, 50, IssueDropIntent::makeSubtask}, Case{100, 75, IssueDropIntent::below},
                        Case{100, 80, IssueDropIntent::below}, Case{200, 44, IssueDropIntent::above},
                        Case{200, 45, IssueDropIntent::makeSubtask}, Case{200, 156, IssueDropIntent::below},
                        Case{40, 24, IssueDropIntent::above}, Case{40, 25, IssueDropIntent::below},
                        Case{0, 10, IssueDropIntent::makeSubtask}}) {
    EXPECT_EQ(dropIntentForOffset(c.height, c.y), c.intent) << c.height << " at " << c.y;
  }
}

TEST(DropRulesTest, TypesSubtreesParentsAndProjects) {
  auto story = issueOfType("story", "STORY");
  auto bug = issueOfType("bug", "BUG");
  auto child = issueOfType("child", "TASK", "story");
  auto grandchild = issueOfType("grand", "TASK", "child");
  auto other = issueOfType("other", "STORY");
  // A card whose listed parent chain is cut: its nested parent record names the story.
  auto detached = issueOfType("detached", "TASK", "missing");
  // Its direct parent is not in the list, so a walk through the map alone ends there. Only the
  // nested records show that it belongs under the story, and dropping the story on it would close
  // a loop.
  detached->parentLineItem->parentLineItem = std::make_shared<LineItem>(QStringLiteral("story"));
  const IssueRecords list{story, bug, child, grandchild, other, detached};
  const auto map = IssueChildrenMap::build(list, SortOrder::nameAZ, {});
  struct Case {
    std::shared_ptr<LineItem> dragged, target;
    QString draggedProject, targetProject;
    bool reorder, reparent;
  };
  const QString p = QStringLiteral("p1");
  // Reordering and reparenting are judged apart. A move beside a row needs both to be in the same
  // project, so p1 to p2 fails there while the new parent is still allowed. Making an issue a
  // child of the parent it already has is refused because it would change nothing.
  for (const Case& c : {Case{story, bug, p, p, true, false},           // a bug takes only tasks
                        Case{story, grandchild, p, p, false, false},   // its own descendant
                        Case{story, detached, p, p, false, false},     // descendant by the nested chain
                        Case{child, story, p, p, true, false},         // the middle of its present parent
                        Case{child, other, p, p, true, true},          // under another story
                        Case{child, other, p, QStringLiteral("p2"), false, true},
                        Case{story, story, p, p, false, false}}) {
    EXPECT_EQ(canReorderIssue(*c.dragged, *c.target, map, c.draggedProject, c.targetProject), c.reorder)
        << c.dragged->id.toStdString() << " over " << c.target->id.toStdString();
    EXPECT_EQ(canReparentIssue(*c.dragged, *c.target, map), c.reparent)
        << c.dragged->id.toStdString() << " into " << c.target->id.toStdString();
  }
}

TEST(ChildrenMapTest, OrphansAreTopLevelAndGroupsSort) {
  auto a = issueOfType("a");
  auto b = issueOfType("b", "TASK", "a");
  auto c = issueOfType("c", "TASK", "a");
  auto d = issueOfType("d", "TASK", "gone");
  b->orderKey = 2000;
  a->orderKey = 1000;
  // The parent of d is not in the list. It is raised to the top level so that it stays reachable,
  // and having no order key it follows a.
  const auto byKey = IssueChildrenMap::build({a, b, c, d}, SortOrder::defaultOrder, {});
  EXPECT_EQ(ids(byKey.topLevel()), (QStringList{"a", "d"}));
  c->orderKey = 1000;
  auto e = issueOfType("e", "TASK", "a");
  // The list is given as b, e, c, so the expected order can only come from the keys: 1000, then
  // 2000, then the issue without one.
  const auto keyed = IssueChildrenMap::build({a, b, e, c}, SortOrder::defaultOrder, {});
  EXPECT_EQ(ids(keyed.childrenOf(QStringLiteral("a"))), (QStringList{"c", "b", "e"}));
  // "beta" and "Beta" are equal when case is ignored. From A to Z they then keep the order they
  // were given in, b before c.
  b->name = QStringLiteral("beta");
  c->name = QStringLiteral("Beta");
  e->name = QStringLiteral("alpha");
  EXPECT_EQ(ids(IssueChildrenMap::build({a, b, c, e}, SortOrder::nameZA, {}).childrenOf(QStringLiteral("a"))),
            ids(IssueChildrenMap::build({a, b, c, e}, SortOrder::starredFirst, {}).childrenOf(QStringLiteral("a"))));
  EXPECT_EQ(ids(IssueChildrenMap::build({a, b, c, e}, SortOrder::nameAZ, {}).childrenOf(QStringLiteral("a"))),
            (QStringList{"e", "b", "c"}));
  // Only b and c get an update time. The newer c leads, and e, without one, goes last.
  b->updatedAt = brenk::DateTime::fromParts(2031, 1, 2);
  c->updatedAt = brenk::DateTime::fromParts(2031, 1, 3);
  EXPECT_EQ(ids(IssueChildrenMap::build({a, b, c, e}, SortOrder::updatedAtNewest, {}).childrenOf(QStringLiteral("a"))),
            (QStringList{"c", "b", "e"}));
  // Rows: collapsed parents hide their children.
  const auto map = IssueChildrenMap::build({a, b, c, d}, SortOrder::nameAZ, {});
  // The second argument holds the ids of the expanded parents. With a open there are rows for a,
  // b, c and d; with nothing open only the top level, a and d, remains.
  EXPECT_EQ(visibleTreeRows(map, {QStringLiteral("a")}).size(), 4);
  EXPECT_EQ(visibleTreeRows(map, {}).size(), 2);
}

TEST(TaskFilterTest, SearchStatusAndAssignees) {
  auto story = issueOfType("s", "STORY");
  story->name = QStringLiteral("Roof");
  auto task = issueOfType("t", "TASK", "s");
  task->name = QStringLiteral("Order TILES");
  task->description = QStringLiteral("roof");
  story->childLineItems = {task};
  const IssueRecords list{story, task};
  TaskFilter search;
  search.search = QStringLiteral("  tiles ");
  EXPECT_EQ(ids(applyTaskFilters(list, search, false)), QStringList{"t"});
  // The last argument keeps a parent whose child matches. The story's own name lacks "tiles", but
  // without its row the matching task would have no place in the tree.
  EXPECT_EQ(ids(applyTaskFilters(list, search, true)), (QStringList{"s", "t"}));
  search.search = QStringLiteral("roof");
  EXPECT_EQ(ids(applyTaskFilters(list, search, false)), QStringList{"s"});  // not by description
  // Neutral filters hand the same list on.
  EXPECT_TRUE(applyTaskFilters(list, TaskFilter{}, false).isSharedWith(list));

  auto ann = issueOfType("ann"), bob = issueOfType("bob"), nobody = issueOfType("nobody");
  ann->assignedUser = {user("u-ann")};
  bob->assignedUser = {user("u-bob")};
  const IssueRecords people{ann, bob, nobody};
  TaskFilter unassigned;
  // Alone, the flag keeps only issues without an assignee. Adding ids widens the result instead of
  // narrowing it: ann joins nobody, and bob stays out.
  unassigned.includeUnassigned = true;
  EXPECT_EQ(ids(applyTaskFilters(people, unassigned, false)), QStringList{"nobody"});
  unassigned.assigneeIds = {QStringLiteral("u-ann")};
  EXPECT_EQ(ids(applyTaskFilters(people, unassigned, false)), (QStringList{"ann", "nobody"}));
}

TEST(TaskFilterTest, TheDefaultStatusFilterLeavesClosedOutAndGrowsUntilTheUserSetsIt) {
  using S = ProcessingStatus;
  StatusSet filter = defaultStatusFilter({S::inProgress, S::succeeded, S::backlog});
  EXPECT_EQ(filter, (StatusSet{S::inProgress, S::backlog}));
  // The result tells whether anything was added. The newly seen underReview joins because it is
  // open, while succeeded stays out as it did in the default.
  EXPECT_TRUE(widenDefaultStatusFilter(filter, {S::inProgress, S::succeeded, S::underReview, S::backlog}));
  EXPECT_EQ(filter, (StatusSet{S::inProgress, S::underReview, S::backlog}));
  // Options that lack a status already in the filter count as no change, so the filter does not
  // shrink when the list does. The function sees only the two sets; whether the user has made a
  // choice is for the caller to know.
  EXPECT_FALSE(widenDefaultStatusFilter(filter, {S::inProgress}));
  EXPECT_TRUE(defaultStatusFilter({S::succeeded, S::cancelled}).empty());
}

TEST(PostponeTest, FromTodayOrFromTheDueDay) {
  const auto now = brenk::DateTime::fromParts(2031, 3, 10, 15, 30);
  const auto today = brenk::DateTime::fromParts(2031, 3, 10);
  const auto day = [](int d) { return brenk::DateTime::fromParts(2031, 3, d); };
  const auto utc = [](const brenk::DateTime& t) { return t.toUtc().toIso8601().toStdString(); };
  struct Case {
    std::optional<brenk::DateTime> start, due;
    brenk::DateTime newDue;
    bool startMoves;
  };
  // The seven days run from today, the 10th, or from the due day if that is later: due on the 7th
  // gives the 17th, due on the 15th gives the 22nd. The time of day is dropped, so 18:00 becomes
  // midnight. A start on the 20th would fall after the new due day, the 19th, and is pulled back
  // to it; a start on the 19th itself may stay.
  for (const Case& c : {Case{std::nullopt, brenk::DateTime::fromParts(2031, 3, 7, 9), day(17), false},   // 3 days ago
                        Case{std::nullopt, brenk::DateTime::fromParts(2031, 3, 15, 18), day(22), false},  // in 5 days
                        Case{std::nullopt, std::nullopt, day(17), false},
                        Case{day(20), day(12), day(19), true},
                        Case{day(19), day(12), day(19), false}}) {
    const PostponeChange change = postponeBy(c.start, c.due, 7, now);
    EXPECT_EQ(change.due, c.newDue);
    // The change carries the date as UTC text, while the days above are local midnights, so the
    // expected value is converted in the same way.
    EXPECT_EQ(change.set["timeEnd"], utc(c.newDue));
    // A start that does not move must be missing from the change, not repeated in it, so that
    // applying the change leaves the stored start alone.
    EXPECT_EQ(change.set.contains("timeStart"), c.startMoves);
    if (c.startMoves) {
      EXPECT_EQ(change.set["timeStart"], utc(c.newDue));
    }
  }
  (void)today;
}

TEST(TodaysOrderTest, TodayFirstThenByDueDate) {
  auto active = issueOfType("a");
  active->status = ProcessingStatus::todayActive;
  auto working = issueOfType("w");
  working->status = ProcessingStatus::inProgress;
  working->timeEnd = brenk::DateTime::fromParts(2031, 3, 10);
  // A negative result sorts the first task earlier. The status outweighs the date: the task in
  // progress has a due day and the active one has none, yet the active one comes first.
  EXPECT_LT(compareTodaysTasks(*active, *working), 0);
  auto dated = issueOfType("d");
  dated->status = ProcessingStatus::todayActive;
  dated->timeEnd = brenk::DateTime::fromParts(2031, 3, 12);
  // Between two tasks of the same status, the one with a due date goes before the one without.
  EXPECT_LT(compareTodaysTasks(*dated, *active), 0);
  // A task compared with itself must give 0; a comparison that put it before itself would break
  // sorting.
  EXPECT_EQ(compareTodaysTasks(*active, *active), 0);
}

}  // namespace
