/*
 * Filters lists of issues and derives the choices such a filter can offer. TaskFilter judges a
 * single issue, and applyTaskFilters runs it over a flat list or over issues with nested children.
 * The option functions gather statuses and assignees through one shared walk, and the status
 * options then feed the default filter and its widening. Null records in a list are skipped
 * wherever issues are examined.
 */
#include "vorta/utils/task_filters.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <functional>

namespace vorta {

using brenk::LineItem;
using brenk::ProcessingStatus;

bool isClosedStatus(ProcessingStatus status) {
  return status == ProcessingStatus::succeeded || status == ProcessingStatus::cancelled ||
         status == ProcessingStatus::rejected || status == ProcessingStatus::archived;
}

bool TaskFilter::isNeutral() const {
  // `passesWithoutStatus` is left out because it matters only once `statuses` is not empty.
  return search.trimmed().isEmpty() && statuses.empty() && assigneeIds.isEmpty() && !includeUnassigned;
}

bool TaskFilter::matches(const LineItem& issue) const {
  const QString query = search.trimmed().toLower();
  if (!query.isEmpty() && !issue.name.value_or(QString()).toLower().contains(query)) return false;
  return matchesStatusAndAssignees(issue);
}

bool TaskFilter::matchesStatusAndAssignees(const LineItem& issue) const {
  // An empty status set skips this test altogether.
  if (!statuses.empty() && (issue.status ? !statuses.count(*issue.status) : !passesWithoutStatus)) return false;
  if (assigneeIds.isEmpty() && !includeUnassigned) return true;
  // With `includeUnassigned` alone set, unassigned issues pass here, and an assigned one fails
  // below because no id is selected.
  if (issue.assignedUser.isEmpty()) return includeUnassigned;
  return std::any_of(issue.assignedUser.begin(), issue.assignedUser.end(),
                     [this](const auto& user) { return user && assigneeIds.contains(user->id); });
}

IssueRecords applyTaskFilters(const IssueRecords& issues, const TaskFilter& filter, bool hierarchical) {
  if (filter.isNeutral()) return issues;
  IssueRecords out;
  if (!hierarchical) {
    for (const auto& issue : issues) {
      if (issue && filter.matches(*issue)) out.append(issue);
    }
    return out;
  }
  // Verdicts of the listed records by id. When a nested child has the id of a listed issue, the
  // listed record's verdict is used, not the child's own.
  QHash<QString, bool> listed;
  listed.reserve(issues.size());
  for (const auto& issue : issues) {
    if (issue) listed.insert(issue->id, filter.matches(*issue));
  }
  QSet<QString> kept;
  QSet<QString> visited;
  // Decides each id once. With the search "logo", a parent "Launch" fails on its own, but its
  // child "Draw logo" matches, so `keep` returns true for the child and the parent is kept as
  // well.
  std::function<bool(const LineItem&)> keep = [&](const LineItem& issue) -> bool {
    if (kept.contains(issue.id)) return true;
    if (visited.contains(issue.id)) return false;
    // Marked before going down, so children that lead back to this issue end the recursion instead
    // of repeating it.
    visited.insert(issue.id);
    const auto own = listed.constFind(issue.id);
    bool result = own != listed.constEnd() ? *own : filter.matches(issue);
    for (const auto& child : issue.childLineItems) {
      if (child && keep(*child)) result = true;
    }
    if (result) kept.insert(issue.id);
    return result;
  };
  for (const auto& issue : issues) {
    if (issue) keep(*issue);
  }
  // A second pass restores list order and adds listed records only; a match found in a nested
  // child shows through its kept ancestor.
  for (const auto& issue : issues) {
    if (issue && kept.contains(issue->id)) out.append(issue);
  }
  return out;
}

namespace {

template <typename Visit>
void forEachIssue(const IssueRecords& issues, bool hierarchical, Visit visit) {
  std::function<void(const LineItem&, int)> walk = [&](const LineItem& issue, int depth) {
    visit(issue);
    // The depth limit ends the walk when children lead back to an ancestor. An issue can be
    // visited more than once, so visitors must tolerate repeats, as the collecting by status or id
    // below does.
    if (!hierarchical || depth > 64) return;
    for (const auto& child : issue.childLineItems) {
      if (child) walk(*child, depth + 1);
    }
  };
  for (const auto& issue : issues) {
    if (issue) walk(*issue, 0);
  }
}

}  // namespace

QList<ProcessingStatus> statusOptionsFrom(const IssueRecords& issues, bool hierarchical) {
  StatusSet seen;
  forEachIssue(issues, hierarchical, [&](const LineItem& issue) {
    if (issue.status) seen.insert(*issue.status);
  });
  return QList<ProcessingStatus>(seen.begin(), seen.end());
}

QString filterDisplayName(const brenk::User& user) {
  // The outer trim removes the joining space when one of the names is missing.
  const QString full = (user.firstName.value_or(QString()).trimmed() + QLatin1Char(' ') +
                        user.lastName.value_or(QString()).trimmed())
                           .trimmed();
  if (!full.isEmpty()) return full;
  return user.email.value_or(QString());
}

QList<brenk::User> assigneeOptionsFrom(const IssueRecords& issues, bool hierarchical) {
  QList<QString> order;
  QHash<QString, brenk::User> byId;
  forEachIssue(issues, hierarchical, [&](const LineItem& issue) {
    for (const auto& user : issue.assignedUser) {
      if (!user) continue;
      // `order` keeps the first sighting of an id while the insert below replaces its record; the
      // stable sort then leaves people of equal name in first-seen order.
      if (!byId.contains(user->id)) order.append(user->id);
      byId.insert(user->id, *user);
    }
  });
  QList<brenk::User> out;
  out.reserve(order.size());
  for (const QString& id : order) out.append(byId.value(id));
  std::stable_sort(out.begin(), out.end(), [](const brenk::User& a, const brenk::User& b) {
    return filterDisplayName(a).toLower() < filterDisplayName(b).toLower();
  });
  return out;
}

bool hasFlatHierarchy(const IssueRecords& issues) {
  QSet<QString> ids;
  ids.reserve(issues.size());
  for (const auto& issue : issues) {
    if (issue) ids.insert(issue->id);
  }
  return std::any_of(issues.begin(), issues.end(), [&](const auto& issue) {
    return issue && issue->parentLineItem && ids.contains(issue->parentLineItem->id);
  });
}

bool hasNestedChildren(const IssueRecords& issues) {
  return std::any_of(issues.begin(), issues.end(), [](const auto& issue) { return issue && !issue->childLineItems.isEmpty(); });
}

StatusSet defaultStatusFilter(const QList<ProcessingStatus>& options) {
  StatusSet out;
  for (ProcessingStatus status : options) {
    if (!isClosedStatus(status)) out.insert(status);
  }
  return out;
}

bool widenDefaultStatusFilter(StatusSet& filter, const QList<ProcessingStatus>& options) {
  // Without options the filter stays as it was.
  if (options.isEmpty()) return false;
  if (filter.empty()) {
    filter = defaultStatusFilter(options);
    return true;
  }
  bool added = false;
  for (ProcessingStatus status : options) {
    // `second` is true only for a status not yet in the set. A filter of queued with the options
    // queued, inProgress and archived gains inProgress alone; nothing already selected is removed.
    if (!isClosedStatus(status) && filter.insert(status).second) added = true;
  }
  return added;
}

}  // namespace vorta
