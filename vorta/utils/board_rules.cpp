/*
 * Sorts issues into the board's status columns and groups a column's cards under an ancestor.
 * boardLeaves drops the containers, placeBoardLeaves spreads the rest over the columns, and
 * groupBoardCards climbs from each card through its parents with the help of the id map. The only
 * lasting data is the fixed column list, whose order defines the column indices.
 */
#include "vorta/utils/board_rules.h"

#include <QSet>

namespace vorta {

using brenk::LineItem;
using brenk::LineItemType;
using brenk::ProcessingStatus;

// A card without a status is accepted by every column, Backlog included.
bool BoardColumnDef::canAccept(std::optional<ProcessingStatus> status) const {
  return !status || !statuses.contains(*status);
}

const QList<BoardColumnDef>& boardColumns() {
  // Accents: neutral grey 6, orange 8, blue 2, amber 1, green 4.
  static const QList<BoardColumnDef> columns{
      {QStringLiteral("Backlog"), 6, {ProcessingStatus::backlog, ProcessingStatus::notStarted, ProcessingStatus::draft}},
      {QStringLiteral("Today"), 8, {ProcessingStatus::todayActive}},
      {QStringLiteral("In Progress"), 2, {ProcessingStatus::inProgress, ProcessingStatus::queued}},
      {QStringLiteral("Review"), 1, {ProcessingStatus::underReview, ProcessingStatus::submitted}},
      {QStringLiteral("Done"), 4, {ProcessingStatus::succeeded, ProcessingStatus::approved}},
      {QStringLiteral("Closed"),
       6,
       {ProcessingStatus::cancelled, ProcessingStatus::errored, ProcessingStatus::rejected, ProcessingStatus::archived}},
  };
  return columns;
}

int boardColumnIndexFor(std::optional<ProcessingStatus> status) {
  if (!status) return 0;
  const QList<BoardColumnDef>& columns = boardColumns();
  for (int i = 0; i < columns.size(); ++i) {
    if (columns[i].statuses.contains(*status)) return i;
  }
  // A status that no column lists still gets a place, so its card cannot vanish from the board.
  return 0;
}

IssueIdMap issueIdMapOf(const IssueRecords& issues) {
  IssueIdMap out;
  out.reserve(issues.size());
  for (const auto& issue : issues) {
    // When an id occurs twice, the later record replaces the earlier one.
    if (issue) out.insert(issue->id, issue);
  }
  return out;
}

namespace {
bool isBoardContainer(const std::optional<QString>& type) {
  const LineItemType read = brenk::lineItemTypeFromString(type);
  return read == LineItemType::sprint || read == LineItemType::epic || read == LineItemType::story ||
         read == LineItemType::feature;
}
}  // namespace

IssueRecords boardLeaves(const IssueRecords& issues) {
  IssueRecords out;
  out.reserve(issues.size());
  for (const auto& issue : issues) {
    if (issue && !isBoardContainer(issue->lineItemType)) out.append(issue);
  }
  return out;
}

// Expects leaves without null entries, as boardLeaves returns them, since each is dereferenced
// directly.
QList<IssueRecords> placeBoardLeaves(const IssueRecords& leaves) {
  QList<IssueRecords> out(boardColumns().size());
  for (const auto& leaf : leaves) out[boardColumnIndexFor(leaf->status)].append(leaf);
  return out;
}

std::shared_ptr<LineItem> resolveBoardParent(const LineItem& issue, const IssueIdMap& ids) {
  if (!issue.parentLineItem) return nullptr;
  const auto full = ids.constFind(issue.parentLineItem->id);
  return full != ids.constEnd() ? *full : issue.parentLineItem;
}

std::shared_ptr<LineItem> nearestBoardAncestor(const LineItem& issue, const QList<LineItemType>& types,
                                               const IssueIdMap& ids) {
  // Starts with the issue's own id, so a chain from A to B and back to A ends when A comes up
  // again instead of looping forever.
  QSet<QString> visited{issue.id};
  std::shared_ptr<LineItem> current = resolveBoardParent(issue, ids);
  while (current) {
    if (visited.contains(current->id)) return nullptr;
    visited.insert(current->id);
    // An ancestor without a type never matches, but the climb goes on to its parent.
    if (current->lineItemType && types.contains(brenk::lineItemTypeFromString(current->lineItemType))) return current;
    current = resolveBoardParent(*current, ids);
  }
  return nullptr;
}

QList<LineItemType> boardAncestorTypes(BoardGroupMode mode) {
  switch (mode) {
    case BoardGroupMode::statusByEpic: return {LineItemType::epic, LineItemType::feature};
    case BoardGroupMode::statusBySprint: return {LineItemType::sprint};
    case BoardGroupMode::status: break;
  }
  // With no types nothing can match, so groupBoardCards would put all cards into its one group
  // without an ancestor.
  return {};
}

QString boardGroupKey(const QString& columnTitle, const std::optional<QString>& ancestorId) {
  // The column title keeps the groups of one ancestor in different columns apart: id 7 gives
  // "anc_Today_7" in one and "anc_Done_7" in another.
  return QStringLiteral("anc_") + columnTitle + QLatin1Char('_') + (ancestorId ? *ancestorId : QStringLiteral("none"));
}

QList<BoardCardGroup> groupBoardCards(const QString& columnTitle, const IssueRecords& leaves,
                                      const QList<LineItemType>& types, const IssueIdMap& ids) {
  QList<BoardCardGroup> groups;
  // Holds each ancestor's position in groups. Positions stay valid while the list grows, which
  // pointers to its elements might not.
  QHash<QString, int> indexOf;
  BoardCardGroup ungrouped;
  // Four cards with the ancestors E1, none, E2 and E1 give E1 with cards 1 and 4, E2 with card 3,
  // and last the group without an ancestor with card 2.
  for (const auto& leaf : leaves) {
    const std::shared_ptr<LineItem> ancestor = nearestBoardAncestor(*leaf, types, ids);
    if (!ancestor) {
      ungrouped.cards.append(leaf);
      continue;
    }
    auto found = indexOf.constFind(ancestor->id);
    if (found == indexOf.constEnd()) {
      found = indexOf.insert(ancestor->id, static_cast<int>(groups.size()));
      groups.append(BoardCardGroup{ancestor, boardGroupKey(columnTitle, ancestor->id), {}});
    }
    groups[*found].cards.append(leaf);
  }
  if (!ungrouped.cards.isEmpty()) {
    ungrouped.key = boardGroupKey(columnTitle, std::nullopt);
    groups.append(std::move(ungrouped));
  }
  return groups;
}

// Statuses outside the two branches raise only the total. Three tasks that are succeeded, queued
// and without a status give total 3, done 1 and inProgress 0.
IssueRollup rollupFromColumnLeaves(const IssueRecords& cards) {
  IssueRollup out;
  for (const auto& card : cards) {
    const LineItemType type = brenk::lineItemTypeFromString(card->lineItemType);
    if (type != LineItemType::task && type != LineItemType::bug) continue;
    ++out.total;
    const ProcessingStatus status = card->status.value_or(ProcessingStatus::notStarted);
    if (status == ProcessingStatus::succeeded || status == ProcessingStatus::approved) {
      ++out.done;
    } else if (status == ProcessingStatus::todayActive || status == ProcessingStatus::inProgress) {
      ++out.inProgress;
    }
  }
  return out;
}

}  // namespace vorta
