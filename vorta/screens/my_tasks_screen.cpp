#include "vorta/screens/my_tasks_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/progress_ring.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/task_list_providers.h"
#include "vorta/services/task_batch_requests.h"
#include "vorta/utils/flow_filters.h"
#include "vorta/widgets/hierarchical_issue_view.h"
#include "vorta/widgets/issue_pickers.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_selection_bar.h"
#include "vorta/widgets/task_timeline.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_app_bar.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

constexpr char16_t kMyTasksTimelineGlyph = 0xE922;  // timeline
constexpr char16_t kMyTasksTreeGlyph = 0xE97A;      // account_tree
constexpr char16_t kMyTasksTaskGlyph = 0xF075;      // task

// After a batch change: the issue list of each project once, in the given (first-seen) order,
// and Today's Tasks, which the batch requests do not reach otherwise.
void invalidateIssueListsOf(brenk::ProviderContainer& container, const QStringList& projectIds) {
  QSet<QString> done;
  for (const QString& id : projectIds) {
    if (id.isEmpty() || done.contains(id)) continue;
    done.insert(id);
    container.invalidate(issueProvider(id));
  }
  container.invalidate(todaysTasksProvider);
}

QStringList projectIdsOf(const MyTaskList& tasks) {
  QStringList ids;
  for (const MyTask& task : tasks) ids.append(task.project ? task.project->id : QString());
  return ids;
}

QString countedTasks(const QString& verb, qsizetype count) {
  return verb + QLatin1Char(' ') + QString::number(count) + QStringLiteral(" tasks");
}

}  // namespace

MyTasksScreen::MyTasksScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("my_tasks_screen"));
  env_.container = &container;
  env_.navigation = navigation;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  appBar_ = new VortaAppBar(QStringLiteral("My Tasks"), navigation, QStringLiteral("menu_button_my_tasks"), this);
  toggle_ = appBar_->addAction(kMyTasksTimelineGlyph, QStringLiteral("Show as timeline"), QStringLiteral("my_tasks_view_toggle"));
  connect(toggle_, &QToolButton::clicked, this, &MyTasksScreen::toggleView);
  select_ = appBar_->addAction(taskglyphs::checklist, QStringLiteral("Select tasks"), QStringLiteral("select_my_tasks"));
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
  body_ = new QWidget(this);
  auto* bodyLayout = new QVBoxLayout(body_);
  bodyLayout->setContentsMargins(0, 0, 0, 0);
  bodyLayout->setSpacing(0);
  column->addWidget(body_, 1);
  refreshActions();
  watch_ = container.listen(myTasksProvider, this, [this](const auto& value) { showValue(value); }, true);
}

QToolButton* MyTasksScreen::actionButton(const QString& key) const { return appBar_->findChild<QToolButton*>(key); }

void MyTasksScreen::refresh() { brenk::spawn(env_.container->notifier(myTasksProvider).refresh()); }

void MyTasksScreen::refreshActions() {
  const bool flow = view_ == View::flow;
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  toggle_->setIcon(brenk::iconFontIcon(flow ? kMyTasksTreeGlyph : kMyTasksTimelineGlyph, scheme.onSurface, 22));
  toggle_->setToolTip(flow ? QStringLiteral("Show as hierarchy") : QStringLiteral("Show as timeline"));
  select_->setVisible(!flow || !selecting_);
  refresh_->setVisible(!(flow && selecting_));
}

MyTaskList MyTasksScreen::currentTasks() const {
  const auto value = env_.container->read(myTasksProvider);
  const MyTaskList* rows = value.valueOrNull();
  return rows ? *rows : MyTaskList();
}

MyTaskList MyTasksScreen::selectedTasks() const {
  MyTaskList out;
  for (const MyTask& task : currentTasks()) {
    if (task.issue && selectedIds_.contains(task.issue->id)) out.append(task);
  }
  return out;
}

void MyTasksScreen::showBody(QWidget* body, const QString& state) {
  if (current_) {
    body_->layout()->removeWidget(current_);
    current_->hide();
    current_->deleteLater();
  }
  current_ = body;
  body_->layout()->addWidget(body);
  body->show();
  bodyState_ = state;
}

void MyTasksScreen::showValue(const brenk::AsyncValue<MyTaskList>& value) {
  if (value.isLoading()) {
    auto* holder = new QWidget(body_);
    holder->setObjectName(QStringLiteral("my_tasks_loading"));
    auto* layout = new QVBoxLayout(holder);
    layout->addWidget(new brenk::ProgressRing(32, 3, brenk::themeFor(this).colorScheme.primary, holder), 0, Qt::AlignCenter);
    showBody(holder, QStringLiteral("loading"));
    return;
  }
  if (value.hasError()) {
    showBody(errorView(value.errorText()), QStringLiteral("error"));
    return;
  }
  if (!value.valueOrNull()) return;
  showLoaded();
}

void MyTasksScreen::showLoaded() {
  const MyTaskList tasks = currentTasks();
  if (tasks.isEmpty()) {
    showBody(emptyView(), QStringLiteral("empty"));
    return;
  }
  projectOfIssue_.clear();
  projectOfIssue_.reserve(tasks.size());
  for (const MyTask& task : tasks) {
    if (task.issue) projectOfIssue_.insert(task.issue->id, task.project ? task.project->id : QString());
  }
  fallbackProject_ = tasks.first().project ? tasks.first().project->id : QString();
  if (view_ == View::flow) {
    showBody(buildFlow(), QStringLiteral("flow"));
    refreshFlow();
    return;
  }
  HierarchicalIssueView::Inputs inputs;
  inputs.issues = issuesOf(tasks);
  const QHash<QString, QString> projectOf = projectOfIssue_;
  const QString fallback = fallbackProject_;
  inputs.projectIdOf = [projectOf, fallback](const brenk::LineItem& issue) { return projectOf.value(issue.id, fallback); };
  brenk::ProviderContainer* container = env_.container;
  inputs.onRefresh = [container]() -> QCoro::Task<> { return container->notifier(myTasksProvider).refresh(); };
  inputs.onIssuesChanged = [projectOf, container](const IssueRecords& changed) {
    QStringList projects;
    for (const auto& issue : changed) {
      const auto it = projectOf.constFind(issue->id);
      if (it != projectOf.constEnd()) projects.append(*it);
    }
    invalidateIssueListsOf(*container, projects);
  };
  inputs.initialSortOrder = SortOrder::updatedAtNewest;
  inputs.hierarchicalFiltering = false;
  inputs.searchHint = QStringLiteral("Search tasks");
  auto* view = new HierarchicalIssueView(env_, std::move(inputs), body_);
  view->setObjectName(QStringLiteral("my_tasks_hierarchy"));
  showBody(view, QStringLiteral("hierarchy"));
  hierarchy_ = view;
}

void MyTasksScreen::toggleView() {
  view_ = view_ == View::hierarchy ? View::flow : View::hierarchy;
  selecting_ = false;
  selectedIds_.clear();
  if (bodyState_ == QLatin1String("hierarchy") || bodyState_ == QLatin1String("flow")) showLoaded();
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
  filterBar_ = new TaskFilterBar({}, actions, flow);
  column->addWidget(filterBar_);
  timeline_ = new TaskTimeline(env_, flow);
  column->addWidget(timeline_, 1);

  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  filteredEmpty_ = new QWidget(flow);
  filteredEmpty_->setObjectName(QStringLiteral("my_tasks_filtered_empty"));
  auto* emptyColumn = new QVBoxLayout(filteredEmpty_);
  emptyColumn->addStretch(1);
  emptyColumn->addWidget(taskGlyphLabel(taskglyphs::filterAlt, withAlpha255(scheme.onSurface, 120), 40, filteredEmpty_), 0,
                         Qt::AlignHCenter);
  auto* text = new QLabel(QStringLiteral("No tasks match the current filters."), filteredEmpty_);
  text->setAlignment(Qt::AlignCenter);
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, withAlpha255(scheme.onSurface, 160));
  text->setPalette(palette);
  emptyColumn->addWidget(text);
  emptyColumn->addStretch(1);
  column->addWidget(filteredEmpty_, 1);
  flow_ = flow;
  selectionBar_ = nullptr;
  return flow;
}

void MyTasksScreen::refreshFlow() {
  refreshActions();
  if (!flow_ || !filterBar_ || !timeline_) return;
  const MyTaskList tasks = currentTasks();
  const IssueRecords issues = issuesOf(tasks);
  const QList<brenk::ProcessingStatus> statusOptions = statusOptionsFrom(issues, false);
  if (!statusFilterTouched_) flowFilter_.statuses = defaultStatusFilter(statusOptions);

  if (selecting_ && !selectionBar_) {
    QPointer<MyTasksScreen> self(this);
    TaskSelectionBar::Actions actions;
    actions.onCancel = [self] {
      if (self) self->endSelection();
    };
    actions.onSelectAll = [self] {
      if (self) self->selectAll();
    };
    actions.onSetStatus = [self](QWidget* anchor) {
      if (self) brenk::spawn(self->handleBatchStatus(anchor));
    };
    actions.onDelete = [self] {
      if (self) brenk::spawn(self->handleBatchDelete());
    };
    selectionBar_ = new TaskSelectionBar(0, actions, flow_);
    static_cast<QVBoxLayout*>(flow_->layout())->insertWidget(0, selectionBar_);
  } else if (!selecting_ && selectionBar_) {
    flow_->layout()->removeWidget(selectionBar_);
    selectionBar_->hide();
    selectionBar_->deleteLater();
    selectionBar_ = nullptr;
  }
  if (selectionBar_) selectionBar_->setSelectedCount(static_cast<int>(selectedIds_.size()));

  TaskFilterBar::Values values;
  values.searchQuery = flowFilter_.search;
  values.searchHint = QStringLiteral("Search tasks");
  values.statusOptions = statusOptions;
  values.selectedStatuses = flowFilter_.statuses;
  values.assigneeOptions = assigneeOptionsFrom(issues, false);
  values.showUnassignedOption = true;
  values.selectedAssigneeIds = flowFilter_.assigneeIds;
  values.includeUnassigned = flowFilter_.includeUnassigned;
  values.sortOrder = flowSort_;
  values.starredOnly = false;
  filterBar_->setValues(values);

  flowTasks_ = applyFlowFilters(tasks, flowFilter_, flowSort_);
  const bool none = flowTasks_.isEmpty();
  filteredEmpty_->setVisible(none);
  timeline_->setVisible(!none);
  QPointer<MyTasksScreen> self(this);
  TaskTimeline::Inputs inputs;
  inputs.tasks = none ? MyTaskList() : flowTasks_;
  inputs.selecting = selecting_;
  inputs.selectedIds = selectedIds_;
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
  if (bodyState_ != QLatin1String("flow")) return;
  selecting_ = true;
  selectedIds_.clear();
  refreshFlow();
}

void MyTasksScreen::enterSelection(const QString& issueId) {
  selecting_ = true;
  selectedIds_.insert(issueId);
  refreshFlow();
}

void MyTasksScreen::toggleSelection(const QString& issueId) {
  if (selectedIds_.contains(issueId)) {
    selectedIds_.remove(issueId);
  } else {
    selectedIds_.insert(issueId);
  }
  if (selectedIds_.isEmpty()) selecting_ = false;
  refreshFlow();
}

void MyTasksScreen::selectAll() {
  selectedIds_.clear();
  for (const MyTask& task : currentTasks()) {
    if (task.issue) selectedIds_.insert(task.issue->id);
  }
  refreshFlow();
}

void MyTasksScreen::endSelection() {
  selecting_ = false;
  selectedIds_.clear();
  refreshFlow();
}

QCoro::Task<> MyTasksScreen::handleBatchDelete() {
  const MyTaskList tasks = selectedTasks();
  if (tasks.isEmpty()) co_return;
  QPointer<MyTasksScreen> self(this);
  const bool confirmed = co_await confirmBatchDelete(this, static_cast<int>(tasks.size()));
  if (!self || !confirmed) co_return;
  brenk::ProviderContainer& container = *env_.container;
  try {
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await container.future(brenk::httpClientProvider);
    co_await batchDeleteTasks(issuesOf(tasks), http);
    invalidateIssueListsOf(container, projectIdsOf(tasks));
    co_await container.notifier(myTasksProvider).refresh();
    if (self) showTaskMessage(self, countedTasks(QStringLiteral("Deleted"), tasks.size()));
  } catch (...) {
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Batch delete failed: ") + error);
    if (self) showTaskMessage(self, QStringLiteral("Failed to delete tasks: ") + error);
  }
  if (self) self->endSelection();
}

QCoro::Task<> MyTasksScreen::handleBatchStatus(QWidget* anchor) {
  QPointer<MyTasksScreen> self(this);
  const std::optional<brenk::ProcessingStatus> picked = co_await showStatusPicker(anchor ? anchor : this, std::nullopt);
  if (!self || !picked) co_return;
  const MyTaskList tasks = selectedTasks();
  if (tasks.isEmpty()) co_return;
  brenk::ProviderContainer& container = *env_.container;
  try {
    const std::shared_ptr<brenk::HttpClientWrapper> http = co_await container.future(brenk::httpClientProvider);
    co_await batchUpdateTaskStatus(issuesOf(tasks), *picked, http);
    invalidateIssueListsOf(container, projectIdsOf(tasks));
    co_await container.notifier(myTasksProvider).refresh();
    if (self) showTaskMessage(self, countedTasks(QStringLiteral("Updated"), tasks.size()));
  } catch (...) {
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Batch status update failed: ") + error);
    if (self) showTaskMessage(self, QStringLiteral("Failed to update tasks: ") + error);
  }
  if (self) self->endSelection();
}

QWidget* MyTasksScreen::errorView(const QString& text) {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* view = new QWidget(body_);
  view->setObjectName(QStringLiteral("my_tasks_error"));
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(taskglyphs::error, scheme.error, 48, view), 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("Failed to load tasks"), view);
  title->setFont(taskFont(this, 16, QFont::Medium));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  auto* detail = new QLabel(text, view);
  detail->setObjectName(QStringLiteral("my_tasks_error_text"));
  detail->setWordWrap(true);
  detail->setAlignment(Qt::AlignCenter);
  detail->setFont(taskFont(this, 12));
  column->addWidget(detail);
  auto* retry = new QPushButton(QStringLiteral("Retry"), view);
  retry->setObjectName(QStringLiteral("my_tasks_retry"));
  retry->setProperty("buttonKind", QStringLiteral("filled"));
  connect(retry, &QPushButton::clicked, this, &MyTasksScreen::refresh);
  column->addWidget(retry, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return view;
}

QWidget* MyTasksScreen::emptyView() {
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  auto* view = new QWidget(body_);
  view->setObjectName(QStringLiteral("my_tasks_empty"));
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(kMyTasksTaskGlyph, withAlpha255(scheme.onSurface, 120), 48, view), 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("No tasks assigned to you yet."), view);
  title->setObjectName(QStringLiteral("my_tasks_empty_title"));
  title->setAlignment(Qt::AlignCenter);
  column->addWidget(title);
  column->addStretch(1);
  return view;
}

}  // namespace vorta
