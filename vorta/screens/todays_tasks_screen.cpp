/*
 * Turns each value of todaysTasksProvider into one of four bodies under an app bar: a loading
 * view, an error view, an empty view or the issue list. Values arrive through the subscription
 * made at the end of the constructor; showValue picks the body and showBody installs it. `view_`
 * is set only while the list is the current body, so later rows go into the existing list instead
 * of a new one. Refreshing, from the bar, the list or the error view, goes to the provider's
 * notifier, and its outcome comes back as another value.
 */
#include "vorta/screens/todays_tasks_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/task_list_providers.h"
#include "vorta/utils/flow_filters.h"
#include "vorta/utils/postpone.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_list_states.h"
#include "vorta/widgets/vorta_app_bar.h"

namespace vorta {

TodaysTasksScreen::TodaysTasksScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation,
                                     QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("todays_tasks_screen"));
  env_.container = &container;
  env_.navigation = navigation;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new VortaAppBar(QStringLiteral("Today's Tasks"), navigation, QStringLiteral("menu_button_today"), this);
  QToolButton* select = appBar_->addAction(taskglyphs::checklist, QStringLiteral("Select tasks"), QStringLiteral("select_todays_tasks"));
  connect(select, &QToolButton::clicked, this, [this] {
    // `view_` is null while the loading, error or empty body shows; the button then does nothing.
    if (view_) view_->enterSelectionMode();
  });
  QToolButton* reload = appBar_->addAction(taskglyphs::refresh, QStringLiteral("Refresh"), QStringLiteral("refresh_todays_tasks"));
  connect(reload, &QToolButton::clicked, this, &TodaysTasksScreen::refresh);
  column->addWidget(appBar_);
  body_ = new TaskScreenBody(this);
  column->addWidget(body_, 1);
  // showValue needs `body_` and `env_.container`, so both are set before the subscription can
  // deliver a value.
  watch_ = container.listen(todaysTasksProvider, this, [this](const auto& value) { showValue(value); }, true);
}

void TodaysTasksScreen::refresh() { brenk::spawn(env_.container->notifier(todaysTasksProvider).refresh()); }

QString TodaysTasksScreen::bodyState() const { return body_->state(); }

void TodaysTasksScreen::showBody(QWidget* body, const QString& state) {
  // Forgets the list as soon as another body replaces it. A newly built list also differs from
  // `view_` and clears it, so the caller sets `view_` afterwards.
  if (body != view_) view_ = nullptr;
  body_->showView(body, state);
}

void TodaysTasksScreen::showValue(const brenk::AsyncValue<MyTaskList>& value) {
  const MyTaskList* rows = value.valueOrNull();
  // A reload keeps the list on screen if rows and list both exist. Reloading from the empty body
  // has rows but no `view_`, so the loading view shows.
  if (value.isLoading() && !(rows && view_)) {
    showBody(taskLoadingView(QStringLiteral("todays_tasks"), body_), QStringLiteral("loading"));
    return;
  }
  // An error replaces the list even when the value still carries rows.
  if (value.hasError()) {
    QPointer<TodaysTasksScreen> self(this);
    showBody(taskLoadErrorView(QStringLiteral("todays_tasks"), value.errorText(),
                               [self] {
                                 if (self) self->refresh();
                               },
                               body_),
             QStringLiteral("error"));
    return;
  }
  if (!rows) return;
  if (rows->isEmpty()) {
    showBody(taskEmptyView(QStringLiteral("todays_tasks"), taskglyphs::eventAvailable, 100,
                           QStringLiteral("No tasks marked for today."),
                           QStringLiteral("Set a task\u2019s status to \"Today\" to plan your day."), body_),
             QStringLiteral("empty"));
    return;
  }
  // Renewed before the list is touched: `projectIdOf` reads this member at each call, so an
  // existing list also sees the new mapping.
  projects_ = TaskProjects(*rows);
  const IssueRecords issues = issuesOf(*rows);
  if (view_) {
    if (!value.isLoading()) view_->setIssues(issues);
    return;
  }
  QPointer<TodaysTasksScreen> self(this);
  HierarchicalIssueView::Inputs inputs;
  inputs.issues = issues;
  inputs.projectIdOf = [self](const brenk::LineItem& issue) { return self ? self->projects_.of(issue.id) : QString(); };
  brenk::ProviderContainer* container = env_.container;
  // The lambda hands on the notifier's task and is no coroutine itself, so the task does not
  // depend on the lambda's captures.
  inputs.onRefresh = [container]() -> QCoro::Task<> { return container->notifier(todaysTasksProvider).refresh(); };
  inputs.onIssuesChanged = [self, container](const IssueRecords& changed) {
    if (!self) return;
    // The batch requests reach neither the projects' issue lists nor My Tasks.
    for (const QString& project : self->projects_.distinctOf(changed)) container->invalidate(issueProvider(project));
    container->invalidate(myTasksProvider);
  };
  inputs.initialSortOrder = SortOrder::updatedAtNewest;
  inputs.defaultComparator = [](const brenk::LineItem& a, const brenk::LineItem& b) { return compareTodaysTasks(a, b); };
  inputs.showUnassignedOption = true;
  inputs.hierarchicalFiltering = false;
  inputs.searchHint = QStringLiteral("Search tasks");
  auto* view = new HierarchicalIssueView(env_, std::move(inputs), body_);
  view->setObjectName(QStringLiteral("todays_tasks_view"));
  showBody(view, QStringLiteral("list"));
  view_ = view;
}

}  // namespace vorta
