#pragma once

#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>
#include <functional>

#include "vorta/utils/task_filters.h"

namespace vorta {

class TaskFilterBar;

// The task filter bar above any body made of a project's issues: the body is built from the
// issues that pass the filters (the list itself while none is active). The filters are the
// view's own and start afresh with each view; the open statuses are the default status filter
// until the user sets one (issues without a status pass it), and statuses that appear in a later
// list join it.
class FilteredIssuesView : public QWidget {
  Q_OBJECT
 public:
  // Builds the body for the filtered issues; the view takes the widget over.
  using BodyBuilder = std::function<QWidget*(QWidget* context, const IssueRecords& issues)>;

  FilteredIssuesView(IssueRecords issues, BodyBuilder builder, QWidget* parent = nullptr);

  // A new list from the owner; the same list object changes nothing.
  void setIssues(const IssueRecords& issues);

  void setSearch(const QString& text);
  // The user's status choice: from now on the default status filter is no longer applied.
  void setStatuses(const StatusSet& statuses);
  void setAssignees(const QSet<QString>& ids, bool includeUnassigned);
  void setSortOrder(SortOrder order);

  const TaskFilter& filter() const { return filter_; }
  SortOrder sortOrder() const { return sortOrder_; }
  bool usingDefaultStatusFilter() const { return usingDefaultStatusFilter_; }
  const IssueRecords& filteredIssues() const { return filtered_; }
  TaskFilterBar* filterBar() const { return filterBar_; }
  // The builder's body, or none while "No items match the current filters." shows.
  QWidget* body() const { return body_; }
  QWidget* noMatchesView() const { return noMatches_; }

 private:
  void rebuild();

  IssueRecords issues_;
  BodyBuilder builder_;
  TaskFilter filter_;
  SortOrder sortOrder_ = SortOrder::defaultOrder;
  bool usingDefaultStatusFilter_ = true;
  IssueRecords filtered_;
  TaskFilterBar* filterBar_ = nullptr;
  QPointer<QWidget> body_;
  QPointer<QWidget> noMatches_;
};

}  // namespace vorta
