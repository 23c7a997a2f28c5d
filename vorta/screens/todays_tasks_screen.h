#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/models/my_task.h"
#include "vorta/models/task_projects.h"
#include "vorta/widgets/issue_card.h"

namespace vorta {

class HierarchicalIssueView;
class TaskScreenBody;
class VortaAppBar;

// The day's plan: the signed-in user's TODAY_ACTIVE tasks and the IN_PROGRESS ones whose dates
// span today, in the hierarchical issue view, with "Select tasks" and "Refresh" in its app bar.
class TodaysTasksScreen : public QWidget {
  Q_OBJECT
 public:
  TodaysTasksScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  HierarchicalIssueView* issueView() const { return view_; }
  VortaAppBar* appBar() const { return appBar_; }
  // Which body shows: "loading", "error", "empty" or "list".
  QString bodyState() const;

 private:
  void showValue(const brenk::AsyncValue<MyTaskList>& value);
  void showBody(QWidget* body, const QString& state);
  void refresh();

  TaskViewEnv env_;
  VortaAppBar* appBar_ = nullptr;
  TaskScreenBody* body_ = nullptr;
  HierarchicalIssueView* view_ = nullptr;
  TaskProjects projects_;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
