/*
 * Tallies progress by walking an issue's children depth first, with one visited set and one result
 * shared by the whole walk.
 */
#include "vorta/utils/issue_rollup.h"

#include <QSet>

namespace vorta {

namespace {

void addToRollup(const brenk::LineItem& issue, QSet<QString>& visited, IssueRollup& rollup) {
  // Marking an id before the descent also ends loops in the child links.
  if (visited.contains(issue.id)) return;
  visited.insert(issue.id);
  // An issue with children adds nothing itself: a task with two bugs gives a total of 2, not 3.
  if (!issue.childLineItems.isEmpty()) {
    for (const auto& child : issue.childLineItems) {
      if (child) addToRollup(*child, visited, rollup);
    }
    return;
  }
  const brenk::LineItemType type = brenk::lineItemTypeFromString(issue.lineItemType);
  if (type != brenk::LineItemType::task && type != brenk::LineItemType::bug) return;
  ++rollup.total;
  // A leaf without a status raises only the total.
  const brenk::ProcessingStatus status = issue.status.value_or(brenk::ProcessingStatus::notStarted);
  if (status == brenk::ProcessingStatus::succeeded || status == brenk::ProcessingStatus::approved) {
    ++rollup.done;
  } else if (status == brenk::ProcessingStatus::todayActive || status == brenk::ProcessingStatus::inProgress) {
    ++rollup.inProgress;
  }
}

}  // namespace

IssueRollup IssueRollup::of(const brenk::LineItem& issue) {
  IssueRollup rollup;
  QSet<QString> visited;
  addToRollup(issue, visited, rollup);
  return rollup;
}

}  // namespace vorta
