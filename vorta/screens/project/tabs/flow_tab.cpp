/*
 * Feeds a project's issues to a FlowTimeline inside a filtered view. A scoped tab shows its given
 * issues once and returns without subscribing; otherwise the provider's values reach showIssues or
 * one of body_'s loading and error views.
 */
#include "vorta/screens/project/tabs/flow_tab.h"

#include <QVBoxLayout>

#include "vorta/providers/issue_providers.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/flow_timeline.h"
#include "vorta/widgets/issue_card.h"

namespace vorta {

FlowTab::FlowTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
                 QWidget* parent, std::optional<IssueRecords> scoped)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      projectId_(std::move(projectId)),
      body_(*this) {
  setObjectName(QStringLiteral("flow_tab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (scoped) {
    // Set before showIssues, which copies the flag into its builder.
    topLevelOnly_ = false;
    showIssues(*scoped);
    return;
  }
  watch_ = container.listen(
      issueProvider(projectId_), this,
      [this](const brenk::AsyncValue<IssueRecords>& value) {
        // Data is tested before loading, so a reload that still carries issues keeps the timeline
        // up; an error hides even data that came with it.
        if (const IssueRecords* issues = value.valueOrNull(); issues && !value.hasError()) {
          showIssues(*issues);
        } else if (value.hasError()) {
          body_.showError(QStringLiteral("Failed to load timeline: ") + value.errorText(), QStringLiteral("flow_tab_error"));
        } else if (value.isLoading()) {
          body_.showLoading();
        }
      },
      true);
}

FilteredIssuesView* FlowTab::filteredView() const { return body_.filtered(); }

FlowTimeline* FlowTab::timeline() const {
  FilteredIssuesView* filtered = body_.filtered();
  return filtered ? qobject_cast<FlowTimeline*>(filtered->body()) : nullptr;
}

void FlowTab::showIssues(const IssueRecords& issues) {
  TaskViewEnv env;
  env.container = &container_;
  env.navigation = navigation_;
  const QString project = projectId_;
  const bool topLevelOnly = topLevelOnly_;
  // The builder holds copies rather than this or references to locals, so it can run again after
  // showIssues returns. Its env still points at the container, which has to outlive the view.
  body_.showFilteredIssues(
      issues,
      [env, project, topLevelOnly](QWidget* context, const IssueRecords& filtered) -> QWidget* {
        auto* timeline = new FlowTimeline(env, project, context);
        timeline->setIssues(filtered, topLevelOnly);
        return timeline;
      },
      QStringLiteral("flow"));
}

void installFlowTab() {
  setProjectTabFactory(QStringLiteral("tab_flow"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    // c.scopedIssues chooses the mode by being set, not by its size: a set but empty list still
    // gives a tab that does not watch the project.
    return new FlowTab(*c.container, c.navigation, c.projectId, parent, c.scopedIssues);
  });
}

}  // namespace vorta
