#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <set>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user.h"

namespace vorta {

using IssueRecords = QList<std::shared_ptr<brenk::LineItem>>;
using StatusSet = std::set<brenk::ProcessingStatus>;

// The orders of the module's lists; what each does is up to the list that applies it.
enum class SortOrder { updatedAtNewest, defaultOrder, nameAZ, nameZA, starredFirst };

// SUCCEEDED, CANCELLED, REJECTED and ARCHIVED.
bool isClosedStatus(brenk::ProcessingStatus status);

// The filters of a task list: a name search, statuses, assignees (with or without the
// unassigned ones). Neutral values filter nothing.
struct TaskFilter {
  QString search;
  StatusSet statuses;
  QSet<QString> assigneeIds;
  bool includeUnassigned = false;
  // An issue without a status passes the status test too: a default status filter hides the
  // closed issues only, not the ones nobody has given a status yet.
  bool passesWithoutStatus = false;

  bool isNeutral() const;
  // All three tests: the name contains the trimmed, lower-cased search; the status is among the
  // statuses; an unassigned issue passes with `includeUnassigned`, an assigned one when one of
  // its assignees is selected (both tests pass when neither is set).
  bool matches(const brenk::LineItem& issue) const;
  // The status and assignee tests alone (for lists that search more than the name).
  bool matchesStatusAndAssignees(const brenk::LineItem& issue) const;
};

// The issues that pass, in list order. Neutral filters give `issues` itself (the same list,
// shared). Hierarchical filtering keeps every issue that matches or has a kept issue among its
// nested children (at any depth).
IssueRecords applyTaskFilters(const IssueRecords& issues, const TaskFilter& filter, bool hierarchical);

// The distinct statuses of the issues (and, hierarchical, of their nested children), in the
// declared order of the statuses.
QList<brenk::ProcessingStatus> statusOptionsFrom(const IssueRecords& issues, bool hierarchical);
// The distinct assignees by id (a later record of an id wins), by lower-cased display name.
QList<brenk::User> assigneeOptionsFrom(const IssueRecords& issues, bool hierarchical);
// First and last name trimmed, else the e-mail, else empty.
QString filterDisplayName(const brenk::User& user);

// Some issue's parent is itself in the list.
bool hasFlatHierarchy(const IssueRecords& issues);
// Some issue has nested children.
bool hasNestedChildren(const IssueRecords& issues);

// The default status filter: the options less the closed statuses.
StatusSet defaultStatusFilter(const QList<brenk::ProcessingStatus>& options);
// Widens a default filter for new options: an empty filter becomes the default of the options;
// otherwise every open option not yet in it joins. True when the filter changed.
bool widenDefaultStatusFilter(StatusSet& filter, const QList<brenk::ProcessingStatus>& options);

}  // namespace vorta
