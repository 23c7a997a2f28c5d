/*
 * Filters and sorts the flat lists of tasks and issues. Both list types share one sorting
 * template, which reaches the issue of an element through the issueOfElement overloads.
 * applyFlowFilters does its own search over issue and project names, while filterIssuesForView
 * leaves filtering to applyTaskFilters; both sort last, on what was kept.
 */
#include "vorta/utils/flow_filters.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace vorta {

using brenk::LineItem;

namespace {

// Neither overload checks for null, so a list that is really sorted must hold an issue in each
// element.
const LineItem& issueOfElement(const std::shared_ptr<LineItem>& issue) { return *issue; }
const LineItem& issueOfElement(const MyTask& task) { return *task.issue; }

// Sorts by a key computed once per element (lower-casing a name in every comparison would cost
// more than the sort itself).
template <typename Element>
void sortByListOrder(QList<Element>& list, SortOrder order) {
  if (order == SortOrder::defaultOrder || list.size() < 2) return;
  // The sort permutes positions rather than elements, so the keys stay addressable by original
  // index; the list is rebuilt from the permutation at the end.
  std::vector<int> index(list.size());
  std::iota(index.begin(), index.end(), 0);
  if (order == SortOrder::updatedAtNewest) {
    std::vector<qint64> stamp(list.size());
    std::vector<bool> dated(list.size());
    for (int i = 0; i < list.size(); ++i) {
      const auto& updated = issueOfElement(list[i]).updatedAt;
      dated[i] = updated.has_value();
      // The 0 for an undated issue is a filler: the comparator settles undated pairs before it
      // reads a stamp.
      stamp[i] = updated ? updated->microsecondsSinceEpoch() : 0;
    }
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
      // A dated issue goes before an undated one; two undated ones compare as equal and keep their
      // order.
      if (!dated[a] || !dated[b]) return dated[a] && !dated[b];
      return stamp[a] > stamp[b];
    });
  } else {
    std::vector<QString> names(list.size());
    for (int i = 0; i < list.size(); ++i) names[i] = issueOfElement(list[i]).name.value_or(QString()).toLower();
    const bool ascending = order == SortOrder::nameAZ;
    std::stable_sort(index.begin(), index.end(), [&](int a, int b) {
      // Z to A swaps the operands instead of negating the result, so equal names still compare as
      // equal, as a strict ordering requires.
      return ascending ? names[a] < names[b] : names[b] < names[a];
    });
  }
  QList<Element> sorted;
  sorted.reserve(list.size());
  for (int i : index) sorted.append(list[i]);
  list = std::move(sorted);
}

}  // namespace

void sortIssuesForList(IssueRecords& issues, SortOrder order) { sortByListOrder(issues, order); }
void sortTasksForList(MyTaskList& tasks, SortOrder order) { sortByListOrder(tasks, order); }

MyTaskList applyFlowFilters(const MyTaskList& tasks, const TaskFilter& filter, SortOrder order) {
  const QString query = filter.search.trimmed().toLower();
  MyTaskList kept;
  kept.reserve(tasks.size());
  for (const MyTask& task : tasks) {
    // Dropping tasks without an issue also meets the precondition of the sort below.
    if (!task.issue) continue;
    // A task fails the search only when neither its issue's name nor its project's name contains
    // the query; a blank query lets all through.
    if (!query.isEmpty() && !task.issue->name.value_or(QString()).toLower().contains(query) &&
        !(task.project && task.project->name.value_or(QString()).toLower().contains(query))) {
      continue;
    }
    if (filter.matchesStatusAndAssignees(*task.issue)) kept.append(task);
  }
  sortTasksForList(kept, order);
  return kept;
}

IssueRecords issuesOf(const MyTaskList& tasks) {
  IssueRecords out;
  out.reserve(tasks.size());
  for (const MyTask& task : tasks) {
    if (task.issue) out.append(task.issue);
  }
  return out;
}

bool anyIssueFilterActive(const TaskFilter& filter, SortOrder order) {
  return !filter.isNeutral() || order != SortOrder::defaultOrder;
}

IssueRecords filterIssuesForView(const IssueRecords& issues, const TaskFilter& filter, SortOrder order) {
  if (!anyIssueFilterActive(filter, order)) return issues;
  IssueRecords out = applyTaskFilters(issues, filter, false);
  if (order == SortOrder::defaultOrder) return out;
  sortIssuesForList(out, order);
  return out;
}

}  // namespace vorta
