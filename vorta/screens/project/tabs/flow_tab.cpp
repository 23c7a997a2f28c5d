#include "vorta/screens/project/tabs/flow_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/project/project_tabs.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/widgets/filtered_issues_view.h"
#include "vorta/widgets/flow_timeline.h"
#include "vorta/widgets/issue_card.h"

namespace vorta {

FlowTab::FlowTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
                 QWidget* parent, std::optional<IssueRecords> scoped)
    : QWidget(parent), container_(container), navigation_(std::move(navigation)), projectId_(std::move(projectId)) {
  setObjectName(QStringLiteral("flow_tab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (scoped) {
    topLevelOnly_ = false;
    showIssues(*scoped);
    return;
  }
  watch_ = container.listen(
      issueProvider(projectId_), this,
      [this](const brenk::AsyncValue<IssueRecords>& value) {
        if (const IssueRecords* issues = value.valueOrNull(); issues && !value.hasError()) {
          showIssues(*issues);
        } else if (value.hasError()) {
          auto* label = new QLabel(QStringLiteral("Failed to load timeline: ") + value.errorText(), this);
          label->setObjectName(QStringLiteral("flow_tab_error"));
          label->setAlignment(Qt::AlignCenter);
          label->setWordWrap(true);
          showBody(label, QStringLiteral("error"));
        } else if (value.isLoading()) {
          auto* holder = new QWidget(this);
          auto* layout = new QVBoxLayout(holder);
          layout->addWidget(new brenk::ProgressRing(32, 3, brenk::themeFor(this).colorScheme.primary, holder), 0,
                            Qt::AlignCenter);
          showBody(holder, QStringLiteral("loading"));
        }
      },
      true);
}

FilteredIssuesView* FlowTab::filteredView() const { return filtered_.data(); }

FlowTimeline* FlowTab::timeline() const {
  return filtered_ ? qobject_cast<FlowTimeline*>(filtered_->body()) : nullptr;
}

void FlowTab::showBody(QWidget* body, const QString& state) {
  switchTabBody(*this, current_, body);
  bodyState_ = state;
}

void FlowTab::showIssues(const IssueRecords& issues) {
  if (filtered_ && current_ == filtered_) {
    filtered_->setIssues(issues);
    return;
  }
  TaskViewEnv env;
  env.container = &container_;
  env.navigation = navigation_;
  const QString project = projectId_;
  const bool topLevelOnly = topLevelOnly_;
  auto* view = new FilteredIssuesView(
      issues,
      [env, project, topLevelOnly](QWidget* context, const IssueRecords& filtered) -> QWidget* {
        auto* timeline = new FlowTimeline(env, project, context);
        timeline->setIssues(filtered, topLevelOnly);
        return timeline;
      },
      this);
  filtered_ = view;
  showBody(view, QStringLiteral("flow"));
}

void installFlowTab() {
  setProjectTabFactory(QStringLiteral("tab_flow"), [](const ProjectTabContext& c, QWidget* parent) -> QWidget* {
    return new FlowTab(*c.container, c.navigation, c.projectId, parent, c.scopedIssues);
  });
}

}  // namespace vorta
