/*
 * Binds the shared chat assistant to one project by its id. The id goes into the parameters of a
 * new session and later selects which cached data to drop when an agent tool finishes.
 * Notifications take a separate path, with their level translated into a toast severity.
 */
#include "vorta/widgets/project_chat_adapter.h"

#include "brenk_common/providers/provider_container.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/project_providers.h"
#include "vorta/widgets/snack_bar_host.h"

namespace vorta {

namespace {

// Exact, case-sensitive match; a new task tool must be added here or its changes leave the issue
// list as it was.
bool isTaskTool(const QString& name) {
  return name == QLatin1String("pm_create_tasks") || name == QLatin1String("pm_update_tasks") ||
         name == QLatin1String("pm_delete_tasks");
}

bool isProjectTool(const QString& name) {
  return name == QLatin1String("pm_create_project") || name == QLatin1String("pm_update_project") ||
         name == QLatin1String("pm_delete_project");
}

brenk::UserNotificationSeverity toastSeverityOf(brenk::ChatNotifyLevel level) {
  switch (level) {
    case brenk::ChatNotifyLevel::info:
      return brenk::UserNotificationSeverity::info;
    case brenk::ChatNotifyLevel::success:
      return brenk::UserNotificationSeverity::success;
    case brenk::ChatNotifyLevel::warning:
      return brenk::UserNotificationSeverity::warning;
    case brenk::ChatNotifyLevel::error:
      return brenk::UserNotificationSeverity::error;
  }
  // The switch has no default, so compilers can warn about an unhandled level; a value outside the
  // enumerators ends here as info.
  return brenk::UserNotificationSeverity::info;
}

}  // namespace

brenk::ChatSessionParams ProjectChatAdapter::sessionParams() const {
  brenk::ChatSessionParams params;
  params.agentType = brenk::AgentType::build;
  params.assessmentUid = projectId_;
  return params;
}

void ProjectChatAdapter::notify(QWidget* context, brenk::ChatNotifyLevel level, const QString& message) {
  showVortaToast(context, toastSeverityOf(level), message);
}

// With project id p1, pm_update_tasks invalidates the issues of p1 alone, while pm_update_project
// invalidates the whole project list. Other tool names change nothing.
void ProjectChatAdapter::onToolCompleted(brenk::ProviderContainer& container, const QString& toolName) {
  if (isTaskTool(toolName)) {
    container.invalidate(issueProvider(projectId_));
  } else if (isProjectTool(toolName)) {
    container.invalidate(projectProvider);
  }
}

}  // namespace vorta
