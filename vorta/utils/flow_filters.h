#pragma once

#include <QList>

#include "brenk_common/models/user.h"
#include "vorta/models/my_task.h"
#include "vorta/utils/task_filters.h"

namespace vorta {

// The filters of the flat task lists: My Tasks' timeline (tasks with their projects) and the
// filtered view above a project's board, flow and Gantt tabs (issues).

// Sorts for a flat list: "Updated (newest first)" by "updatedAt", newest first and undated
// last; names A→Z or Z→A by lower-cased name ("" for none), compared by character code
// ("Starred first" is Z→A: issues carry no star); "Default order" keeps the list's own order.
void sortIssuesForList(IssueRecords& issues, SortOrder order);
void sortTasksForList(MyTaskList& tasks, SortOrder order);

// The tasks whose issue or project name contains the trimmed, lower-cased search and whose
// issue passes the status and assignee tests, in list order, then sorted by `order`.
MyTaskList applyFlowFilters(const MyTaskList& tasks, const TaskFilter& filter, SortOrder order);
// The issues of the tasks, in order.
IssueRecords issuesOf(const MyTaskList& tasks);

// Whether the filtered issues view filters at all: a search, a status, an assignee, the
// unassigned option or an order other than the list's own.
bool anyIssueFilterActive(const TaskFilter& filter, SortOrder order);
// The filtered issues view's list: with no filter active the given list itself (the same list
// object); else the issues whose name matches and that pass the status and assignee tests,
// sorted by `order`.
IssueRecords filterIssuesForView(const IssueRecords& issues, const TaskFilter& filter, SortOrder order);

}  // namespace vorta
