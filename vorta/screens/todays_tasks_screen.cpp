#include "vorta/screens/todays_tasks_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/task_list_providers.h"
#include "vorta/utils/postpone.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_app_bar.h"
#include "vorta/widgets/vorta_colors.h"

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
    if (view_) view_->enterSelectionMode();
  });
  QToolButton* reload = appBar_->addAction(taskglyphs::refresh, QStringLiteral("Refresh"), QStringLiteral("refresh_todays_tasks"));
  connect(reload, &QToolButton::clicked, this, &TodaysTasksScreen::refresh);
  column->addWidget(appBar_);
  body_ = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  column->addWidget(body_, 1);
  watch_ = container.listen(todaysTasksProvider, this, [this](const auto& value) { showValue(value); }, true);
}

void TodaysTasksScreen::refresh() { brenk::spawn(env_.container->notifier(todaysTasksProvider).refresh()); }

void TodaysTasksScreen::showBody(QWidget* body, const QString& state) {
  if (current_) current_->deleteLater();
  current_ = body;
  if (body != view_) view_ = nullptr;
  body_->layout()->addWidget(body);
  body->show();
  bodyState_ = state;
}

void TodaysTasksScreen::showValue(const brenk::AsyncValue<MyTaskList>& value) {
  const MyTaskList* rows = value.valueOrNull();
  if (value.isLoading() && !(rows && view_)) {
    auto* holder = new QWidget(body_);
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(new brenk::ProgressRing(32, 3, brenk::themeFor(this).colorScheme.primary, holder), 0, Qt::AlignCenter);
    showBody(holder, QStringLiteral("loading"));
    return;
  }
  if (value.hasError()) {
    showBody(errorView(value.errorText()), QStringLiteral("error"));
    return;
  }
  if (!rows) return;
  if (rows->isEmpty()) {
    showBody(emptyView(), QStringLiteral("empty"));
    return;
  }
  IssueRecords issues;
  issues.reserve(rows->size());
  projectOfIssue_.clear();
  for (const MyTask& row : *rows) {
    if (!row.issue) continue;
    issues.append(row.issue);
    projectOfIssue_.insert(row.issue->id, row.project ? row.project->id : QString());
  }
  fallbackProject_ = rows->first().project ? rows->first().project->id : QString();
  if (view_) {
    if (!value.isLoading()) view_->setIssues(issues);
    return;
  }
  QPointer<TodaysTasksScreen> self(this);
  HierarchicalIssueView::Inputs inputs;
  inputs.issues = issues;
  inputs.projectIdOf = [self](const brenk::LineItem& issue) {
    if (!self) return QString();
    return self->projectOfIssue_.value(issue.id, self->fallbackProject_);
  };
  brenk::ProviderContainer* container = env_.container;
  inputs.onRefresh = [container]() -> QCoro::Task<> { return container->notifier(todaysTasksProvider).refresh(); };
  inputs.onIssuesChanged = [self, container](const IssueRecords& changed) {
    if (!self) return;
    QSet<QString> projects;
    for (const auto& issue : changed) {
      const auto it = self->projectOfIssue_.constFind(issue->id);
      if (it != self->projectOfIssue_.constEnd()) projects.insert(*it);
    }
    for (const QString& project : projects) container->invalidate(issueProvider(project));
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

QWidget* TodaysTasksScreen::errorView(const QString& text) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* view = new QWidget(body_);
  view->setObjectName(QStringLiteral("todays_tasks_error"));
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(taskglyphs::error, scheme.error, 48, view), 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Failed to load tasks"), view);
  title->setFont(taskFont(this, 16, QFont::Medium));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* detail = new QLabel(text, view);
  detail->setWordWrap(true);
  detail->setAlignment(Qt::AlignCenter);
  detail->setFont(taskFont(this, 12));
  column->addWidget(detail);
  auto* retry = new QPushButton(QStringLiteral("Retry"), view);
  retry->setObjectName(QStringLiteral("todays_tasks_retry"));
  retry->setProperty("buttonKind", QStringLiteral("filled"));
  connect(retry, &QPushButton::clicked, this, &TodaysTasksScreen::refresh);
  column->addWidget(retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

QWidget* TodaysTasksScreen::emptyView() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* view = new QWidget(body_);
  view->setObjectName(QStringLiteral("todays_tasks_empty"));
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(taskglyphs::eventAvailable, withAlpha255(scheme.onSurface, 100), 48, view), 0,
                    Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("No tasks marked for today."), view);
  title->setObjectName(QStringLiteral("todays_tasks_empty_title"));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* hint = new QLabel(QStringLiteral("Set a task\u2019s status to \"Today\" to plan your day."), view);
  hint->setObjectName(QStringLiteral("todays_tasks_empty_hint"));
  hint->setAlignment(Qt::AlignCenter);
  hint->setFont(taskFont(this, 11, QFont::Medium));
  column->addWidget(hint);
  column->addStretch(1);
  return view;
}

}  // namespace vorta
