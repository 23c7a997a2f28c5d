#pragma once

#include <QCoroTask>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/models/my_task.h"
#include "vorta/models/task_projects.h"
#include "vorta/utils/task_filters.h"
#include "vorta/utils/task_selection.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/task_batch_actions.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_selection_bar.h"
#include "vorta/widgets/task_list_states.h"
#include "vorta/widgets/task_timeline.h"

class QToolButton;

namespace vorta {

class VortaAppBar;

// Every issue assigned to the signed-in user over all projects, in the hierarchical issue view
// or, with "Show as timeline", as the day timeline with the screen's own filters (they last as
// long as the screen, over reloads and view switches) and its own selection for batch status
// and delete.
class MyTasksScreen : public QWidget {
  Q_OBJECT
 public:
  enum class View { hierarchy, flow };

  MyTasksScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  View view() const { return view_; }
  void toggleView();
  // Which body shows: "loading", "error", "empty", "hierarchy" or "flow".
  QString bodyState() const;
  VortaAppBar* appBar() const { return appBar_; }
  QToolButton* actionButton(const QString& key) const;
  HierarchicalIssueView* issueView() const { return hierarchy_; }

  // The timeline's filters and selection.
  const TaskFilter& flowFilter() const { return flowFilter_; }
  SortOrder flowSortOrder() const { return flowSort_; }
  bool statusFilterTouched() const { return statusFilterTouched_; }
  void setFlowSearch(const QString& text);
  void setFlowStatuses(const StatusSet& statuses);
  void setFlowAssignees(const QSet<QString>& ids, bool includeUnassigned);
  void setFlowSortOrder(SortOrder order);
  // The tasks the timeline shows, in its order.
  const MyTaskList& flowTasks() const { return flowTasks_; }
  bool isSelecting() const { return selection_.isActive(); }
  const QSet<QString>& selectedIds() const { return selection_.ids(); }
  void startSelection();
  void enterSelection(const QString& issueId);
  void toggleSelection(const QString& issueId);
  void selectAll();
  void endSelection();
  QCoro::Task<> handleBatchDelete();
  QCoro::Task<> handleBatchStatus(QWidget* anchor);

  TaskFilterBar* flowFilterBar() const { return filterBar_; }
  TaskSelectionBar* selectionBar() const { return selectionBar_; }
  TaskTimeline* timeline() const { return timeline_; }
  QWidget* filteredEmptyView() const { return filteredEmpty_; }

 private:
  void showValue(const brenk::AsyncValue<MyTaskList>& value);
  void showLoaded();
  QWidget* buildFlow();
  void refreshFlow();
  void refreshActions();
  void refresh();
  MyTaskList currentTasks() const;
  IssueRecords selectedIssues() const;
  TaskBatchFollowUp batchFollowUp() const;

  TaskViewEnv env_;
  View view_ = View::hierarchy;
  TaskSelection selection_;
  TaskFilter flowFilter_;
  bool statusFilterTouched_ = false;
  SortOrder flowSort_ = SortOrder::defaultOrder;
  MyTaskList flowTasks_;
  TaskProjects projects_;

  VortaAppBar* appBar_ = nullptr;
  QToolButton* toggle_ = nullptr;
  QToolButton* select_ = nullptr;
  QToolButton* refresh_ = nullptr;
  TaskScreenBody* body_ = nullptr;
  QPointer<HierarchicalIssueView> hierarchy_;
  QPointer<QWidget> flow_;
  QPointer<TaskSelectionBar> selectionBar_;
  QPointer<TaskFilterBar> filterBar_;
  QPointer<TaskTimeline> timeline_;
  QPointer<QWidget> filteredEmpty_;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
