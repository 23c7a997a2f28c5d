/*
 * Shows the rows of myTasksProvider as a hierarchy or as a filtered timeline. Provider states go
 * through showValue(), which puts up a loading or error body or calls showLoaded() to build the
 * view of the current mode. For the timeline, buildFlow() creates the widgets and refreshFlow()
 * fills them from the rows, the filters and the selection. The setters and selection methods
 * change that state first and then call refreshFlow(), so the widgets never have to be changed one
 * by one. Batch actions act on selectedIssues() and end the selection once they have run.
 */
#include "vorta/screens/my_tasks_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/task_list_providers.h"
#include "vorta/utils/flow_filters.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_selection_bar.h"
#include "vorta/widgets/task_timeline.h"
#include "vorta/widgets/vorta_app_bar.h"

namespace vorta {

namespace {

constexpr char16_t kMyTasksTimelineGlyph = 0xE922;  // timeline
constexpr char16_t kMyTasksTreeGlyph = 0xE97A;      // account_tree
constexpr char16_t kMyTasksTaskGlyph = 0xF075;      // task

// After a batch change: the issue list of each project, and Today's Tasks, which the batch
// requests do not reach otherwise.
void invalidateIssueListsOf(brenk::ProviderContainer& container, const QStringList& projectIds) {
  for (const QString& id : projectIds) container.invalidate(issueProvider(id));
  container.invalidate(todaysTasksProvider);
}

}  // namespace

MyTasksScreen::MyTasksScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("my_tasks_screen"));
  // Set before the subscription below, because its callback reads the rows through env_.container.
  env_.container = &container;
  env_.navigation = navigation;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new VortaAppBar(QStringLiteral("My Tasks"), navigation, QStringLiteral("menu_button_my_tasks"), this);
  toggle_ = appBar_->addAction(kMyTasksTimelineGlyph, QStringLiteral("Show as timeline"), QStringLiteral("my_tasks_view_toggle"));
  connect(toggle_, &QToolButton::clicked, this, &MyTasksScreen::toggleView);
  select_ = appBar_->addAction(taskglyphs::checklist, QStringLiteral("Select tasks"), QStringLiteral("select_my_tasks"));
  // Each view has its own selection: the hierarchy is asked to start its own, the timeline uses
  // selection_. hierarchy_ is a QPointer and goes null when its view is destroyed, hence the test.
  connect(select_, &QToolButton::clicked, this, [this] {
    if (view_ == View::hierarchy) {
      if (hierarchy_) hierarchy_->enterSelectionMode();
    } else {
      startSelection();
    }
  });
  refresh_ = appBar_->addAction(taskglyphs::refresh, QStringLiteral("Refresh"), QStringLiteral("refresh_my_tasks"));
  connect(refresh_, &QToolButton::clicked, this, &MyTasksScreen::refresh);
  column->addWidget(appBar_);
  body_ = new TaskScreenBody(this);
  column->addWidget(body_, 1);
  // Needs all three buttons to exist, and gives the toggle its tooltip and icon for the starting
  // view.
  refreshActions();
  watch_ = container.listen(myTasksProvider, this, [this](const auto& value) { showValue(value); }, true);
}

// Looks the button up by object name; findChild() gives null when none matches.
QToolButton* MyTasksScreen::actionButton(const QString& key) const { return appBar_->findChild<QToolButton*>(key); }

void MyTasksScreen::refresh() { brenk::spawn(env_.container->notifier(myTasksProvider).refresh()); }

// The toggle shows the view a click leads to, not the current one. Select and refresh disappear in
// the same single case, a timeline with an active selection; the hierarchy keeps both, since
// selection_ is not its own.
void MyTasksScreen::refreshActions() {
  const bool flow = view_ == View::flow;
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  toggle_->setIcon(brenk::iconFontIcon(flow ? kMyTasksTreeGlyph : kMyTasksTimelineGlyph, scheme.onSurface, 22));
  toggle_->setToolTip(flow ? QStringLiteral("Show as hierarchy") : QStringLiteral("Show as timeline"));
  select_->setVisible(!flow || !selection_.isActive());
  refresh_->setVisible(!(flow && selection_.isActive()));
}

// Returns a copy because the pointer refers into the local value. Without loaded rows the list is
// empty, so callers can loop without a check.
MyTaskList MyTasksScreen::currentTasks() const {
  const auto value = env_.container->read(myTasksProvider);
  const MyTaskList* rows = value.valueOrNull();
  return rows ? *rows : MyTaskList();
}

// Goes by the loaded rows, not by flowTasks_, so a chosen task that a filter hides still counts,
// while an id that is no longer loaded drops out. With a, b and c chosen and a, c and d loaded,
// the result is a and c.
IssueRecords MyTasksScreen::selectedIssues() const {
  IssueRecords out;
  for (const MyTask& task : currentTasks()) {
    if (task.issue && selection_.contains(task.issue->id)) out.append(task.issue);
  }
  return out;
}

QString MyTasksScreen::bodyState() const { return body_->state(); }

void MyTasksScreen::showValue(const brenk::AsyncValue<MyTaskList>& value) {
  // Tested before the value, so any state that reports loading replaces the list with the loading
  // view.
  if (value.isLoading()) {
    body_->showView(taskLoadingView(QStringLiteral("my_tasks"), body_), QStringLiteral("loading"));
    return;
  }
  if (value.hasError()) {
    // The guard lets the retry callback do nothing if it runs after the screen is gone.
    QPointer<MyTasksScreen> self(this);
    body_->showView(taskLoadErrorView(QStringLiteral("my_tasks"), value.errorText(),
                                      [self] {
                                        if (self) self->refresh();
                                      },
                                      body_),
                    QStringLiteral("error"));
    return;
  }
  // A state with neither rows, error nor loading leaves the current body as it is.
  if (!value.valueOrNull()) return;
  showLoaded();
}

// Reads the rows from the provider instead of taking them as an argument, so toggleView() can call
// it without a new provider state.
void MyTasksScreen::showLoaded() {
  const MyTaskList tasks = currentTasks();
  if (tasks.isEmpty()) {
    body_->showView(taskEmptyView(QStringLiteral("my_tasks"), kMyTasksTaskGlyph, 120,
                                  QStringLiteral("No tasks assigned to you yet."), QString(), body_),
                    QStringLiteral("empty"));
    return;
  }
  // Renewed with every non-empty load and before either view is built: the hierarchy's callbacks
  // and batchFollowUp() take copies of it.
  projects_ = TaskProjects(tasks);
  if (view_ == View::flow) {
    // The order matters: refreshFlow() returns early without the widgets that buildFlow() creates.
    body_->showView(buildFlow(), QStringLiteral("flow"));
    refreshFlow();
    return;
  }
  HierarchicalIssueView::Inputs inputs;
  inputs.issues = issuesOf(tasks);
  // The callbacks keep this copy, so a later load that replaces projects_ does not change the
  // lookup under a view built from the older rows.
  const TaskProjects projects = projects_;
  inputs.projectIdOf = [projects](const brenk::LineItem& issue) { return projects.of(issue.id); };
  // Captured in place of this, so the callbacks do not need the screen, only a container that
  // outlives them.
  brenk::ProviderContainer* container = env_.container;
  inputs.onRefresh = [container]() -> QCoro::Task<> { return container->notifier(myTasksProvider).refresh(); };
  inputs.onIssuesChanged = [projects, container](const IssueRecords& changed) {
    invalidateIssueListsOf(*container, projects.distinctOf(changed));
  };
  inputs.initialSortOrder = SortOrder::updatedAtNewest;
  inputs.hierarchicalFiltering = false;
  inputs.searchHint = QStringLiteral("Search tasks");
  auto* view = new HierarchicalIssueView(env_, std::move(inputs), body_);
  view->setObjectName(QStringLiteral("my_tasks_hierarchy"));
  body_->showView(view, QStringLiteral("hierarchy"));
  hierarchy_ = view;
}

// The selection belongs to the timeline and ends with either switch. While loading, failed or
// empty there is nothing to rebuild: only view_ changes, and the next showLoaded() follows it.
// refreshActions() is still needed, as only the timeline's path calls it by itself.
void MyTasksScreen::toggleView() {
  view_ = view_ == View::hierarchy ? View::flow : View::hierarchy;
  selection_.end();
  if (bodyState() == QLatin1String("hierarchy") || bodyState() == QLatin1String("flow")) showLoaded();
  refreshActions();
}

QWidget* MyTasksScreen::buildFlow() {
  auto* flow = new QWidget(body_);
  flow->setObjectName(QStringLiteral("my_tasks_flow"));
  auto* column = new QVBoxLayout(flow);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  QPointer<MyTasksScreen> self(this);
  TaskFilterBar::Actions actions;
  actions.onSearchChanged = [self](const QString& text) {
    if (self) self->setFlowSearch(text);
  };
  actions.onStatusesChanged = [self](const StatusSet& statuses) {
    if (self) self->setFlowStatuses(statuses);
  };
  actions.onAssigneesChanged = [self](const QSet<QString>& ids, bool unassigned) {
    if (self) self->setFlowAssignees(ids, unassigned);
  };
  actions.onSortChanged = [self](SortOrder order) {
    if (self) self->setFlowSortOrder(order);
  };
  // Starts without values; refreshFlow() supplies them, including filters kept from an earlier
  // timeline.
  filterBar_ = new TaskFilterBar({}, actions, flow);
  column->addWidget(filterBar_);
  timeline_ = new TaskTimeline(env_, flow);
  column->addWidget(timeline_, 1);

  // Shares the column with the timeline; refreshFlow() shows exactly one of the two.
  filteredEmpty_ =
      taskFilteredEmptyView(QStringLiteral("my_tasks_filtered_empty"), QStringLiteral("No tasks match the current filters."), flow);
  column->addWidget(filteredEmpty_, 1);
  flow_ = flow;
  // A bar from an earlier timeline is not carried over into the new widget.
  selectionBar_ = nullptr;
  return flow;
}

void MyTasksScreen::refreshFlow() {
  // Runs before the check below, so the buttons are right even when no timeline exists.
  refreshActions();
  if (!flow_ || !filterBar_ || !timeline_) return;
  const MyTaskList tasks = currentTasks();
  const IssueRecords issues = issuesOf(tasks);
  const QList<brenk::ProcessingStatus> statusOptions = statusOptionsFrom(issues, false);
  // Until the user picks statuses, the default is worked out anew from the loaded tasks on each
  // refresh. After that the user's choice stands, across reloads too.
  if (!statusFilterTouched_) flowFilter_.statuses = defaultStatusFilter(statusOptions);

  placeTaskSelectionBar(selectionBar_, flow_, selection_, this, &MyTasksScreen::endSelection);

  TaskFilterBar::Values values;
  values.searchQuery = flowFilter_.search;
  values.searchHint = QStringLiteral("Search tasks");
  values.statusOptions = statusOptions;
  values.selectedStatuses = flowFilter_.statuses;
  // Options come from the unfiltered issues, so narrowing the list does not take choices out of
  // the filter bar.
  values.assigneeOptions = assigneeOptionsFrom(issues, false);
  values.showUnassignedOption = true;
  values.selectedAssigneeIds = flowFilter_.assigneeIds;
  values.includeUnassigned = flowFilter_.includeUnassigned;
  values.sortOrder = flowSort_;
  values.starredOnly = false;
  filterBar_->setValues(values);

  // Filters the full list each time rather than the last result, so loosening a filter brings
  // tasks back.
  flowTasks_ = applyFlowFilters(tasks, flowFilter_, flowSort_);
  const bool none = flowTasks_.isEmpty();
  filteredEmpty_->setVisible(none);
  timeline_->setVisible(!none);
  QPointer<MyTasksScreen> self(this);
  TaskTimeline::Inputs inputs;
  inputs.tasks = none ? MyTaskList() : flowTasks_;
  inputs.selecting = selection_.isActive();
  inputs.selectedIds = selection_.ids();
  // Closes the loop: a click changes selection_, and refreshFlow() then hands the timeline the new
  // ids.
  inputs.onToggle = [self](const QString& id) {
    if (self) self->toggleSelection(id);
  };
  inputs.onEnterSelection = [self](const QString& id) {
    if (self) self->enterSelection(id);
  };
  timeline_->setInputs(std::move(inputs));
}

void MyTasksScreen::setFlowSearch(const QString& text) {
  flowFilter_.search = text;
  refreshFlow();
}

// The flag has to be set before refreshFlow(), which would otherwise overwrite the chosen statuses
// with the default.
void MyTasksScreen::setFlowStatuses(const StatusSet& statuses) {
  flowFilter_.statuses = statuses;
  statusFilterTouched_ = true;
  refreshFlow();
}

void MyTasksScreen::setFlowAssignees(const QSet<QString>& ids, bool includeUnassigned) {
  flowFilter_.assigneeIds = ids;
  flowFilter_.includeUnassigned = includeUnassigned;
  refreshFlow();
}

void MyTasksScreen::setFlowSortOrder(SortOrder order) {
  flowSort_ = order;
  refreshFlow();
}

void MyTasksScreen::startSelection() {
  // Only a shown timeline has cards to select (not while loading, failed or empty).
  if (bodyState() != QLatin1String("flow")) return;
  selection_.start();
  refreshFlow();
}

void MyTasksScreen::enterSelection(const QString& issueId) {
  selection_.enter(issueId);
  refreshFlow();
}

void MyTasksScreen::toggleSelection(const QString& issueId) {
  selection_.toggle(issueId);
  refreshFlow();
}

// Chooses from the loaded tasks, not from flowTasks_: with 10 loaded and 3 passing the filters, 10
// ids are chosen. Rows without an issue have no id and are skipped.
void MyTasksScreen::selectAll() {
  QSet<QString> all;
  for (const MyTask& task : currentTasks()) {
    if (task.issue) all.insert(task.issue->id);
  }
  selection_.chooseAll(all);
  refreshFlow();
}

void MyTasksScreen::endSelection() {
  selection_.end();
  refreshFlow();
}

// Captures the container and a copy of the projects but not the screen, so it can finish after the
// screen is closed. The project lists are invalidated first; awaiting the refresh then holds the
// caller until the task list has reloaded.
TaskBatchFollowUp MyTasksScreen::batchFollowUp() const {
  brenk::ProviderContainer* container = env_.container;
  const TaskProjects projects = projects_;
  return [container, projects](IssueRecords changed) -> QCoro::Task<> {
    invalidateIssueListsOf(*container, projects.distinctOf(changed));
    co_await container->notifier(myTasksProvider).refresh();
  };
}

// The screen can be destroyed while the coroutine is suspended, so self is checked before any
// member is used again. If the batch did not run, the selection stays for another try.
QCoro::Task<> MyTasksScreen::handleBatchDelete() {
  QPointer<MyTasksScreen> self(this);
  const bool ran = co_await deleteTasksInBatch(this, selectedIssues(), *env_.container, batchFollowUp());
  if (self && ran) self->endSelection();
}

QCoro::Task<> MyTasksScreen::handleBatchStatus(QWidget* anchor) {
  QPointer<MyTasksScreen> self(this);
  // A function instead of a list, so the selection is read when it is called and not when the
  // action starts. Once the screen is gone it gives an empty list.
  const std::function<IssueRecords()> chosen = [self] { return self ? self->selectedIssues() : IssueRecords(); };
  const bool ran = co_await setTaskStatusInBatch(this, anchor, chosen, *env_.container, batchFollowUp());
  if (self && ran) self->endSelection();
}

}  // namespace vorta
