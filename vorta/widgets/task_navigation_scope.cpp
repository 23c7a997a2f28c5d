/*
 * Passes requests to open an issue on to the owner's callback and holds the selected issue's id.
 * Descendants reach the scope by walking up their parents.
 */
#include "vorta/widgets/task_navigation_scope.h"

namespace vorta {

TaskNavigationScope::TaskNavigationScope(OpenIssue onOpenIssue, QWidget* parent)
    : QWidget(parent), onOpenIssue_(std::move(onOpenIssue)) {
  setObjectName(QStringLiteral("task_navigation_scope"));
}

TaskNavigationScope* TaskNavigationScope::of(const QWidget* widget) {
  for (const QWidget* at = widget; at; at = at->parentWidget()) {
    if (auto* scope = qobject_cast<const TaskNavigationScope*>(at)) return const_cast<TaskNavigationScope*>(scope);
  }
  return nullptr;
}

void TaskNavigationScope::openIssue(const QString& issueId, const QString& projectId) const {
  // With no callback set, the request is dropped.
  if (onOpenIssue_) onOpenIssue_(issueId, projectId);
}

void TaskNavigationScope::setSelectedIssueId(std::optional<QString> issueId) {
  // Setting the same id again emits nothing. No selection and an empty id count as different
  // values.
  if (selectedIssueId_ == issueId) return;
  selectedIssueId_ = std::move(issueId);
  emit changed();
}

void TaskNavigationScope::setOnOpenIssue(OpenIssue onOpenIssue) {
  onOpenIssue_ = std::move(onOpenIssue);
  // Function objects can't be compared, so each call emits.
  emit changed();
}

}  // namespace vorta
