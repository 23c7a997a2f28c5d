/*
 * Checks the rules that turn a list of issues into a board: the column for a status, the ancestor
 * that heads a group, the order and counts of groups, and the folding of groups in a column. The
 * records yield an id map and a list of leaves; the leaves are placed into columns by status, and
 * a column's leaves are grouped under their nearest ancestor of the types the mode asks for. The
 * last test runs these steps into BoardColumnModel while Qt's model tester watches it.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>

#include "vorta/models/board_column_model.h"
#include "vorta/utils/board_rules.h"

using brenk::LineItem;
using brenk::LineItemType;
using brenk::ProcessingStatus;
using namespace vorta;

namespace {

// An issue of a type under a parent reference (id only, or with the parent's type as a filtered-
// out parent's reference carries it).
std::shared_ptr<LineItem> boardIssue(const char* id, const char* type, const char* parent = nullptr,
                                     const char* parentRefType = nullptr,
                                     std::optional<ProcessingStatus> status = ProcessingStatus::inProgress) {
  auto issue = std::make_shared<LineItem>(QString::fromLatin1(id));
  issue->name = QStringLiteral("Name ") + QString::fromLatin1(id);
  issue->lineItemType = QString::fromLatin1(type);
  issue->status = status;
  if (parent) {
    // The parent is a separate object that shares only the id with the record in the list.
    // Climbing further than one step therefore needs the id map, as this reference has no parent
    // of its own.
    issue->parentLineItem = std::make_shared<LineItem>(QString::fromLatin1(parent));
    if (parentRefType) issue->parentLineItem->lineItemType = QString::fromLatin1(parentRefType);
  }
  return issue;
}

QString idOrNone(const std::shared_ptr<LineItem>& issue) { return issue ? issue->id : QStringLiteral("none"); }

TEST(BoardRules, StatusesFallIntoTheirColumnsAndOthersIntoBacklog) {
  struct Case {
    std::optional<ProcessingStatus> status;
    const char* column;
  };
  for (const Case& c : {Case{ProcessingStatus::expired, "Backlog"}, Case{std::nullopt, "Backlog"},
                        Case{ProcessingStatus::draft, "Backlog"}, Case{ProcessingStatus::todayActive, "Today"},
                        Case{ProcessingStatus::queued, "In Progress"}, Case{ProcessingStatus::submitted, "Review"},
                        Case{ProcessingStatus::approved, "Done"}, Case{ProcessingStatus::errored, "Closed"},
                        Case{ProcessingStatus::published, "Backlog"}}) {
    // Errored, for example, leads to Closed, which must then refuse the card it already holds. A
    // status that Backlog takes in without listing it is still accepted there.
    const BoardColumnDef& column = boardColumns().at(boardColumnIndexFor(c.status));
    EXPECT_EQ(column.title, QString::fromLatin1(c.column)) << (c.status ? brenk::toWire(*c.status).toStdString() : "none");
    // A card is never accepted by the column that holds it; the first column takes the strays.
    EXPECT_EQ(column.canAccept(c.status), column.title == QLatin1String("Backlog") &&
                                              !(c.status && column.statuses.contains(*c.status)));
  }
  QStringList drops;
  // Several statuses can share a column, but a column has one drop status: queued and inProgress
  // both sit under In Progress, whose drop status is IN_PROGRESS. Comparing the whole list also
  // fixes the order and the number of columns at six.
  for (const BoardColumnDef& column : boardColumns()) drops << brenk::toWire(column.dropStatus());
  EXPECT_EQ(drops, (QStringList{"BACKLOG", "TODAY_ACTIVE", "IN_PROGRESS", "UNDER_REVIEW", "SUCCEEDED", "CANCELLED"}));
}

TEST(BoardRules, NearestAncestorFollowsRecordsReferencesAndStopsAtALoop) {
  const IssueRecords issues{
      boardIssue("epic", "EPIC"),
      boardIssue("feature", "FEATURE", "epic"),
      boardIssue("story", "STORY", "feature"),
      boardIssue("deep", "TASK", "story"),
      boardIssue("sprint", "SPRINT"),
      boardIssue("in_sprint", "TASK", "sprint"),
      // Parents the filter hid: only their references are at hand.
      boardIssue("hidden_typed", "TASK", "gone_sprint", "SPRINT"),
      boardIssue("hidden_untyped", "BUG", "gone_other"),
      boardIssue("loop_a", "STORY", "loop_b"),
      boardIssue("loop_b", "STORY", "loop_a"),
      boardIssue("in_loop", "TASK", "loop_a"),
  };
  const IssueIdMap ids = issueIdMapOf(issues);
  const auto epicTypes = boardAncestorTypes(BoardGroupMode::statusByEpic);
  const auto sprintTypes = boardAncestorTypes(BoardGroupMode::statusBySprint);
  struct Case {
    const char* issue;
    QList<LineItemType> types;
    const char* ancestor;
  };
  // From deep the climb passes story, which is not among the epic mode's types, and stops at
  // feature without going on to epic. The reference in hidden_typed names its type, so the
  // reference itself is the answer; hidden_untyped has only an id, which proves nothing. From
  // in_loop the way leads to loop_a, loop_b and back to loop_a, and has to end with no ancestor
  // instead of running for ever.
  for (const Case& c : {Case{"deep", epicTypes, "feature"}, Case{"in_sprint", epicTypes, "none"},
                        Case{"in_sprint", sprintTypes, "sprint"}, Case{"hidden_typed", sprintTypes, "gone_sprint"},
                        Case{"hidden_untyped", sprintTypes, "none"}, Case{"in_loop", epicTypes, "none"},
                        Case{"deep", sprintTypes, "none"}}) {
    EXPECT_EQ(idOrNone(nearestBoardAncestor(*ids.value(QString::fromLatin1(c.issue)), c.types, ids)),
              QString::fromLatin1(c.ancestor))
        << c.issue;
  }
  // Only the leaves are cards, in list order.
  QStringList leaves;
  // A leaf is an issue that no record names as its parent. Epic, feature, story, sprint and both
  // loop records are named, so five of the eleven remain.
  for (const auto& leaf : boardLeaves(issues)) leaves << leaf->id;
  EXPECT_EQ(leaves, (QStringList{"deep", "in_sprint", "hidden_typed", "hidden_untyped", "in_loop"}));
}

TEST(BoardRules, GroupsFollowFirstCardOrderAndCountOnlyTasksAndBugs) {
  const IssueRecords issues{
      boardIssue("e1", "EPIC"),
      boardIssue("e2", "EPIC"),
      boardIssue("a", "TASK", "e2", nullptr, ProcessingStatus::approved),
      boardIssue("b", "MATERIAL", "e1"),
      boardIssue("c", "BUG", "e2", nullptr, ProcessingStatus::inProgress),
      boardIssue("d", "TASK"),
  };
  const IssueIdMap ids = issueIdMapOf(issues);
  // The leaves are a, b, c and d. First a opens the group of e2, b opens that of e1, c joins e2,
  // and d, having no parent, opens the "none" group, so e2 comes before e1 although e1 is listed
  // first. The column title only goes into the keys: c is in progress and is grouped all the same.
  const QList<BoardCardGroup> groups =
      groupBoardCards(QStringLiteral("Done"), boardLeaves(issues), boardAncestorTypes(BoardGroupMode::statusByEpic), ids);
  ASSERT_EQ(groups.size(), 3);
  EXPECT_EQ(groups[0].key, QStringLiteral("anc_Done_e2"));
  EXPECT_EQ(groups[1].key, QStringLiteral("anc_Done_e1"));
  EXPECT_EQ(groups[2].key, QStringLiteral("anc_Done_none"));
  EXPECT_FALSE(groups[2].ancestor);
  // The e2 group holds a, approved, and c, in progress: two cards counted, one of each, give {2,
  // 1, 1}.
  EXPECT_EQ(rollupFromColumnLeaves(groups[0].cards), (IssueRollup{2, 1, 1}));
  // A group of only other types shows the chip's empty form.
  EXPECT_TRUE(rollupFromColumnLeaves(groups[1].cards).isEmpty());
}

TEST(BoardRules, CollapsedGroupsArePerColumnAndClearedByAModeChange) {
  const IssueRecords issues{boardIssue("e", "EPIC"), boardIssue("done", "TASK", "e", nullptr, ProcessingStatus::approved),
                            boardIssue("doing", "TASK", "e", nullptr, ProcessingStatus::inProgress)};
  const IssueIdMap ids = issueIdMapOf(issues);
  // The result is indexed like boardColumns(): the approved issue lands at 4, Done, and the one in
  // progress at 2, In Progress. The models below must be given matching indexes.
  const QList<IssueRecords> placed = placeBoardLeaves(boardLeaves(issues));
  BoardColumnModel done(boardColumns().at(4));
  BoardColumnModel doing(boardColumns().at(2));
  // In Fatal mode a breach of the item model contract ends the run at once, so each reset and fold
  // below is also checked for consistent rows and signals.
  QAbstractItemModelTester doneTester(&done, QAbstractItemModelTester::FailureReportingMode::Fatal);
  QAbstractItemModelTester doingTester(&doing, QAbstractItemModelTester::FailureReportingMode::Fatal);
  done.setCards(placed[4], BoardGroupMode::statusByEpic, ids);
  doing.setCards(placed[2], BoardGroupMode::statusByEpic, ids);
  ASSERT_EQ(done.rowCount(), 2);  // the epic's header and its card
  // The key contains the column title, so this folds the epic only in Done. Its header stays as
  // the single row, while the same epic's group in the other column keeps two.
  done.toggleGroup(QStringLiteral("anc_Done_e"));
  EXPECT_EQ(done.rowCount(), 1);
  EXPECT_TRUE(done.rowAt(0).collapsed);
  EXPECT_EQ(doing.rowCount(), 2);
  // Flat and back: every group opens again.
  done.setCards(placed[4], BoardGroupMode::status, ids);
  EXPECT_EQ(done.rowCount(), 1);
  // A collapsed group has one row as well, so the count alone would prove nothing; the kind shows
  // that the row is the card and not a header.
  EXPECT_EQ(done.rowAt(0).kind, BoardColumnRow::Kind::card);
  done.setCards(placed[4], BoardGroupMode::statusByEpic, ids);
  EXPECT_EQ(done.rowCount(), 2);
  // The dragged card is marked for its dimmed look.
  done.setDraggedId(QStringLiteral("done"));
  // Row 0 is the epic's header and row 1 the card. The mark is matched by the issue's id and must
  // not spread to the header.
  EXPECT_TRUE(done.index(1).data(BoardColumnModel::DraggedRole).toBool());
  EXPECT_FALSE(done.index(0).data(BoardColumnModel::DraggedRole).toBool());
}

}  // namespace
