#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/line_item_type.h"
#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item.h"
#include "vorta/utils/issue_rollup.h"
#include "vorta/utils/task_filters.h"

namespace vorta {

// How the board's columns group their cards: flat, under the nearest epic or feature, or under
// the nearest sprint.
enum class BoardGroupMode { status, statusByEpic, statusBySprint };

// One status column: its title, the semantic colour entry of its accent and the statuses it
// holds; the first status is the one a card dropped on the column gets.
struct BoardColumnDef {
  QString title;
  int accentEntry = 6;
  QList<brenk::ProcessingStatus> statuses;

  brenk::ProcessingStatus dropStatus() const { return statuses.first(); }
  // Whether a card of this status may be dropped here: only from another column.
  bool canAccept(std::optional<brenk::ProcessingStatus> status) const;
};

// "Backlog", "Today", "In Progress", "Review", "Done" and "Closed", in this order.
const QList<BoardColumnDef>& boardColumns();
// The column a status stands in: the first that lists it, else "Backlog" (index 0).
int boardColumnIndexFor(std::optional<brenk::ProcessingStatus> status);

using IssueIdMap = QHash<QString, std::shared_ptr<brenk::LineItem>>;
IssueIdMap issueIdMapOf(const IssueRecords& issues);

// The issues that are cards: every issue not of a container type (sprint, epic, story, feature),
// in list order.
IssueRecords boardLeaves(const IssueRecords& issues);
// The leaves of each column in list order, one list per column of `boardColumns()`.
QList<IssueRecords> placeBoardLeaves(const IssueRecords& leaves);

// The parent of an issue: its full record from the map, else the reference itself; none without
// a parent reference.
std::shared_ptr<brenk::LineItem> resolveBoardParent(const brenk::LineItem& issue, const IssueIdMap& ids);
// The nearest ancestor whose type is one of `types`, following full records where the map has
// them; none when there is no such ancestor or the chain comes back to an id already seen.
std::shared_ptr<brenk::LineItem> nearestBoardAncestor(const brenk::LineItem& issue,
                                                      const QList<brenk::LineItemType>& types, const IssueIdMap& ids);
// The ancestor types of a grouped mode (none for the flat one).
QList<brenk::LineItemType> boardAncestorTypes(BoardGroupMode mode);

// One group of a column's cards under an ancestor (none: the cards without one).
struct BoardCardGroup {
  std::shared_ptr<brenk::LineItem> ancestor;
  QString key;
  IssueRecords cards;
};
// The groups of one column, ordered by the first card that joined each, followed by the group of
// cards without an ancestor when there are any.
QList<BoardCardGroup> groupBoardCards(const QString& columnTitle, const IssueRecords& leaves,
                                      const QList<brenk::LineItemType>& types, const IssueIdMap& ids);
// "anc_" + column title + "_" + the ancestor's id, or "_none" for the cards without one.
QString boardGroupKey(const QString& columnTitle, const std::optional<QString>& ancestorId);

// The progress of a group's cards: only TASK and BUG cards count.
IssueRollup rollupFromColumnLeaves(const IssueRecords& cards);

}  // namespace vorta
