/*
 * Shows a project's issues in a HierarchicalIssueView and switches between loading, error and list
 * bodies. Without a scoped list the tab listens to the issue provider and each value picks the
 * body; "Retry" only asks for a refresh, and its outcome comes back through that listener. A
 * scoped tab shows its list once and does not listen.
 */
#include "vorta/screens/project/tabs/list_tab.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/screens/project/tabs/tab_body.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/issue_card.h"
#include "vorta/widgets/project_glyphs.h"
#include "vorta/widgets/task_view_parts.h"

namespace vorta {

ListTab::ListTab(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
                 QWidget* parent, std::optional<IssueRecords> scoped)
    : QWidget(parent),
      container_(container),
      navigation_(std::move(navigation)),
      projectId_(std::move(projectId)),
      body_(*this) {
  setObjectName(QStringLiteral("list_tab"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  if (scoped) {
    // Set before showIssues(), which reads it for the view's object name.
    scoped_ = true;
    showIssues(*scoped);
    return;
  }
  watch_ = container.listen(
      issueProvider(projectId_), this,
      [this](const brenk::AsyncValue<IssueRecords>& value) {
        // Loading is tested first, so a reload replaces the list even if the value still holds
        // issues.
        if (value.isLoading()) {
          body_.showLoading();
        } else if (value.hasError()) {
          body_.show(errorView(), QStringLiteral("error"));
        } else if (const IssueRecords* issues = value.valueOrNull()) {
          showIssues(*issues);
        }
      },
      true);
}

HierarchicalIssueView* ListTab::issueView() const { return view_.data(); }

// The refresh runs on its own and its result is not read here.
void ListTab::retry() { brenk::spawn(container_.notifier(issueProvider(projectId_)).refresh()); }

void ListTab::showIssues(const IssueRecords& issues) {
  // A view already on show takes the new list in place. The inputs below, such as the initial sort
  // order, therefore apply only when a view is created.
  if (body_.isShowing(view_)) {
    view_->setIssues(issues);
    return;
  }
  TaskViewEnv env;
  env.container = &container_;
  env.navigation = navigation_;
  HierarchicalIssueView::Inputs inputs;
  inputs.issues = issues;
  const QString project = projectId_;
  // The item is ignored because one project id serves the whole view. The callbacks copy the id
  // and the container pointer and do not capture this.
  inputs.projectIdOf = [project](const brenk::LineItem&) { return project; };
  brenk::ProviderContainer* holders = &container_;
  // Hands back the refresh task instead of awaiting it, so the view can wait for the reload. As
  // the lambda is not a coroutine itself, its captures need only last for the call.
  inputs.onRefresh = [holders, project]() -> QCoro::Task<> { return holders->notifier(issueProvider(project)).refresh(); };
  inputs.initialSortOrder = SortOrder::updatedAtNewest;
  inputs.hierarchicalFiltering = true;
  inputs.showUnassignedOption = true;
  inputs.searchHint = QStringLiteral("Search tasks");
  auto* view = new HierarchicalIssueView(env, std::move(inputs), this);
  // Project p1 gives "issue_list_p1", or "issue_list_p1_scoped" for a scoped tab.
  view->setObjectName(QStringLiteral("issue_list_") + projectId_ + (scoped_ ? QStringLiteral("_scoped") : QString()));
  body_.show(view, QStringLiteral("list"));
  // A guarded pointer, so it turns null when the view is destroyed.
  view_ = view;
}

QWidget* ListTab::errorView() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* view = new QWidget(this);
  view->setObjectName(QStringLiteral("list_tab_error"));
  auto* column = new QVBoxLayout(view);
  column->setSpacing(0);
  // This stretch and the equal one at the end keep the content centred vertically.
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(projectglyphs::error, scheme.error, 48, view), 0, Qt::AlignHCenter);
  column->addSpacing(12);
  auto* title = new QLabel(QStringLiteral("Failed to load issues"), view);
  title->setFont(taskFont(view, 16, QFont::Medium));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addSpacing(16);
  auto* retryButton = new QPushButton(QStringLiteral("Retry"), view);
  retryButton->setObjectName(QStringLiteral("list_tab_retry"));
  retryButton->setProperty("buttonKind", QStringLiteral("filled"));
  connect(retryButton, &QPushButton::clicked, this, &ListTab::retry);
  column->addWidget(retryButton, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

}  // namespace vorta
