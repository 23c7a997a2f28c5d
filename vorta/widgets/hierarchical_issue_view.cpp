/*
 * Shows a list of issues with filtering, selection and drag-and-drop, and puts a resizable detail
 * pane beside it when the view is wide enough. Each change of input, filter, sort or selection
 * updates a member, reruns applyFilters when the filtered result depends on it, then calls
 * refresh, which pushes the whole state into the child widgets and ends in relayout. relayout
 * alone decides geometry, which holder carries the list, and when the pane is built or dropped.
 * Moves and batch work run as coroutines that may outlive the view, so they and the stored
 * callbacks reach it through a QPointer.
 */
#include "vorta/widgets/hierarchical_issue_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/widgets/issue_detail_pane_factory.h"
#include "vorta/widgets/issue_tree_view.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_navigation_scope.h"
#include "vorta/widgets/task_list_states.h"
#include "vorta/widgets/task_selection_bar.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

using brenk::LineItem;

namespace {

// Used both in the width limit and in the placement, so list, divider and pane add up to the full
// width.
constexpr int kDividerWidth = 14;

// Gives nullopt for an issue without a parent, which callers use to skip the refresh of a parent's
// details.
std::optional<QString> parentIdOf(const LineItem& issue) {
  if (issue.parentLineItem) return issue.parentLineItem->id;
  return std::nullopt;
}

// The strip between list and pane; reports each horizontal drag step.
class ResizablePaneDivider : public QWidget {
 public:
  ResizablePaneDivider(std::function<void(double)> onDrag, QWidget* parent) : QWidget(parent), onDrag_(std::move(onDrag)) {
    setObjectName(QStringLiteral("pane_divider"));
    setCursor(Qt::SplitHCursor);
    setAccessibleName(QStringLiteral("Resize task details panel"));
    setAttribute(Qt::WA_Hover);
    setFixedWidth(kDividerWidth);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
    const bool lit = hovered_ || dragging_;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor base = scheme.surfaceContainerHighest.isValid() ? scheme.surfaceContainerHighest : scheme.surface;
    p.fillRect(rect(), lit ? withAlpha255(scheme.primary, 18) : withAlpha255(base, 90));
    const QColor side = withAlpha255(scheme.outlineVariant, lit ? 150 : 90);
    p.fillRect(QRect(0, 0, 1, height()), side);
    p.fillRect(QRect(width() - 1, 0, 1, height()), side);
    const double gripWidth = lit ? 4 : 3;
    const QRectF grip((width() - gripWidth) / 2, (height() - 44) / 2.0, gripWidth, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(lit ? scheme.primary : scheme.outlineVariant);
    p.drawRoundedRect(grip, gripWidth / 2, gripWidth / 2);
  }
  void enterEvent(QEnterEvent*) override {
    hovered_ = true;
    update();
  }
  void leaveEvent(QEvent*) override {
    hovered_ = false;
    update();
  }
  // The last position is kept in global coordinates because the divider itself moves during the
  // drag; a position relative to the widget would shift with each relayout and distort the next
  // step.
  void mousePressEvent(QMouseEvent* event) override {
    dragging_ = true;
    lastX_ = event->globalPosition().x();
    update();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!dragging_) return;
    const double x = event->globalPosition().x();
    // Each step is measured from the previous event, not from the press: moving from 600 to 590
    // and then to 585 reports -10 and -5. Vertical movement gives 0 and is not reported.
    const double delta = x - lastX_;
    lastX_ = x;
    if (delta != 0) onDrag_(delta);
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    dragging_ = false;
    update();
  }

 private:
  std::function<void(double)> onDrag_;
  bool hovered_ = false;
  bool dragging_ = false;
  double lastX_ = 0;
};

}  // namespace

// sortOrder_ reads the member inputs_, not the parameter, which has already been moved from; this
// depends on inputs_ being declared before sortOrder_ in the class.
HierarchicalIssueView::HierarchicalIssueView(TaskViewEnv env, Inputs inputs, QWidget* parent)
    : QWidget(parent), env_(std::move(env)), inputs_(std::move(inputs)), sortOrder_(inputs_.initialSortOrder) {
  setObjectName(QStringLiteral("hierarchical_issue_view"));
  const brenk::ColorScheme& scheme = brenk::themeFor(this).colorScheme;
  noIssues_ = new QLabel(QStringLiteral("No issues yet"), this);
  noIssues_->setObjectName(QStringLiteral("no_issues"));
  noIssues_->setAlignment(Qt::AlignCenter);
  QFont italic = noIssues_->font();
  italic.setItalic(true);
  noIssues_->setFont(italic);
  QPalette palette = noIssues_->palette();
  palette.setColor(QPalette::WindowText, withAlpha255(scheme.onSurface, 140));
  noIssues_->setPalette(palette);

  // The callbacks below hold this guarded pointer instead of a plain one, so a call after the view
  // is destroyed does nothing.
  QPointer<HierarchicalIssueView> self(this);
  scope_ = new TaskNavigationScope(
      [self](const QString& issueId, const QString& projectId) {
        if (self) self->openIssueInPane(issueId, projectId);
      },
      this);
  // The list has two possible homes: the navigation scope when it can open issues beside itself,
  // and this plain widget otherwise. Both get a layout here because relayout adds the list to
  // whichever one it picks.
  plainHolder_ = new QWidget(this);
  for (QWidget* holder : {static_cast<QWidget*>(scope_), plainHolder_}) {
    auto* layout = new QVBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
  }
  listContent_ = new QWidget(plainHolder_);
  plainHolder_->layout()->addWidget(listContent_);
  auto* column = new QVBoxLayout(listContent_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  TaskFilterBar::Actions actions;
  actions.onSearchChanged = [self](const QString& text) {
    if (self) self->setSearch(text);
  };
  actions.onStatusesChanged = [self](const StatusSet& statuses) {
    if (self) self->setStatuses(statuses);
  };
  actions.onAssigneesChanged = [self](const QSet<QString>& ids, bool unassigned) {
    if (self) self->setAssignees(ids, unassigned);
  };
  actions.onSortChanged = [self](SortOrder order) {
    if (self) self->setSortOrder(order);
  };
  filterBar_ = new TaskFilterBar({}, actions, listContent_);
  column->addWidget(filterBar_);

  expandBar_ = new QWidget(listContent_);
  expandBar_->setObjectName(QStringLiteral("expand_collapse_bar"));
  auto* expandRow = new QHBoxLayout(expandBar_);
  expandRow->setContentsMargins(12, 2, 12, 2);
  expandRow->addStretch(1);
  auto* expand = new QPushButton(QStringLiteral("Expand all"), expandBar_);
  expand->setObjectName(QStringLiteral("expand_all"));
  expand->setProperty("buttonKind", QStringLiteral("text"));
  auto* collapse = new QPushButton(QStringLiteral("Collapse all"), expandBar_);
  collapse->setObjectName(QStringLiteral("collapse_all"));
  collapse->setProperty("buttonKind", QStringLiteral("text"));
  expandRow->addWidget(expand);
  expandRow->addWidget(collapse);
  column->addWidget(expandBar_);

  tree_ = new IssueTreeView(env_, listContent_);
  column->addWidget(tree_, 1);
  connect(expand, &QPushButton::clicked, tree_, &IssueTreeView::expandAll);
  connect(collapse, &QPushButton::clicked, tree_, &IssueTreeView::collapseAll);

  filteredEmpty_ =
      taskFilteredEmptyView(QStringLiteral("filtered_empty"), QStringLiteral("No issues match the current filters."), listContent_);
  column->addWidget(filteredEmpty_, 1);

  divider_ = new ResizablePaneDivider(
      [self](double delta) {
        if (self) self->resizeDetailPane(delta);
      },
      this);

  // The default statuses come from the issues present at construction. With no options the status
  // set stays as it was, and setIssues can still widen it later because the default flag remains
  // on. The filter must be complete before applyFilters, and filtered_ must be filled before
  // refresh hands it to the tree.
  const QList<brenk::ProcessingStatus> options = statusOptionsFrom(inputs_.issues, inputs_.hierarchicalFiltering);
  if (!options.isEmpty()) filter_.statuses = defaultStatusFilter(options);
  filter_.passesWithoutStatus = true;
  applyFilters();
  refresh();
}

// Without a callback from the host the project id is an empty string.
QString HierarchicalIssueView::projectOf(const LineItem& issue) const {
  return inputs_.projectIdOf ? inputs_.projectIdOf(issue) : QString();
}

// Keeps at least 360 px for the list plus the divider's 14. At 1200 available the limit is 826, so
// a width of 900 becomes 826. At 600 the limit would be 226; it is raised to 320 because
// std::clamp requires its lower bound not to exceed the upper one.
double HierarchicalIssueView::clampDetailPaneWidth(double width, double available) {
  double upper = available - 360 - kDividerWidth;
  if (upper < 320) upper = 320;
  return std::clamp(width, 320.0, upper);
}

// The pane lies to the right of the divider, so a drag to the left widens it: from 480, a delta of
// -50 gives 530. The clamped result is stored, so dragging past a limit builds up no excess that
// must be dragged back.
void HierarchicalIssueView::resizeDetailPane(double delta) {
  paneWidth_ = clampDetailPaneWidth(paneWidth_ - delta, width());
  relayout();
}

// An active selection counts as narrow at any width, which hides the pane and moves the list to
// the plain holder.
bool HierarchicalIssueView::isWide() const { return width() >= kWideFrom && !selection_.isActive(); }

void HierarchicalIssueView::setIssues(const IssueRecords& issues) {
  // Sharing the same data means the same list, so the work below is skipped and selection, filter
  // and pane stay untouched.
  if (issues.isSharedWith(inputs_.issues) && issues.size() == inputs_.issues.size()) return;
  inputs_.issues = issues;
  QSet<QString> ids;
  for (const auto& issue : issues) {
    if (issue) ids.insert(issue->id);
  }
  // Selected ids that are gone from the new list are dropped, so the selection cannot refer to
  // issues that selectedItems would no longer find.
  selection_.keepOnly(ids);
  // The statuses follow the new list only while the default filter is in use; a set chosen through
  // setStatuses is left as it is.
  if (usingDefaultStatusFilter_) {
    widenDefaultStatusFilter(filter_.statuses, statusOptionsFrom(issues, inputs_.hierarchicalFiltering));
  }
  // Closes the pane when its issue is not among the new list's entries. The two ids are cleared
  // together because relayout shows a pane only when both are set.
  if (paneIssueId_ && !ids.contains(*paneIssueId_)) {
    paneIssueId_.reset();
    paneProjectId_.reset();
  }
  applyFilters();
  refresh();
}

// Starts from the full list each time, never from the previous result, so loosening a filter
// brings issues back.
void HierarchicalIssueView::applyFilters() {
  filtered_ = applyTaskFilters(inputs_.issues, filter_, inputs_.hierarchicalFiltering);
}

void HierarchicalIssueView::setSearch(const QString& text) {
  filter_.search = text;
  applyFilters();
  refresh();
}

// An explicit choice ends the default mode for good: issues without a status no longer pass
// automatically, and later lists no longer widen the set.
void HierarchicalIssueView::setStatuses(const StatusSet& statuses) {
  filter_.statuses = statuses;
  filter_.passesWithoutStatus = false;
  usingDefaultStatusFilter_ = false;
  applyFilters();
  refresh();
}

void HierarchicalIssueView::setAssignees(const QSet<QString>& ids, bool includeUnassigned) {
  filter_.assigneeIds = ids;
  filter_.includeUnassigned = includeUnassigned;
  applyFilters();
  refresh();
}

// The order does not affect which issues pass, so the filtered list is reused and the tree
// receives the new order through refresh.
void HierarchicalIssueView::setSortOrder(SortOrder order) {
  sortOrder_ = order;
  refresh();
}

void HierarchicalIssueView::enterSelectionMode() {
  selection_.start();
  refresh();
}

void HierarchicalIssueView::enterSelection(const QString& id) {
  selection_.enter(id);
  refresh();
}

void HierarchicalIssueView::toggleSelection(const QString& id) {
  selection_.toggle(id);
  refresh();
}

// Takes the full list, so issues hidden by the current filter are selected too.
void HierarchicalIssueView::selectAll() {
  QSet<QString> all;
  for (const auto& issue : inputs_.issues) {
    if (issue) all.insert(issue->id);
  }
  selection_.chooseAll(all);
  refresh();
}

void HierarchicalIssueView::exitSelection() {
  selection_.end();
  refresh();
}

// Looks through the full list rather than the filtered one, so a selected issue stays part of a
// batch action while a filter hides it. The result follows the list's order, not the order of
// selection.
IssueRecords HierarchicalIssueView::selectedItems() const {
  IssueRecords out;
  for (const auto& issue : inputs_.issues) {
    if (issue && selection_.contains(issue->id)) out.append(issue);
  }
  return out;
}

// The ids are stored even when the view is too narrow for a pane; relayout then shows the pane
// once the view is wide enough.
void HierarchicalIssueView::openIssueInPane(const QString& issueId, const QString& projectId) {
  paneIssueId_ = issueId;
  paneProjectId_ = projectId;
  refresh();
}

void HierarchicalIssueView::closePane() {
  paneIssueId_.reset();
  paneProjectId_.reset();
  refresh();
}

// Rebuilds the input of each child from the members, so callers need only change state and call
// this. The empty label, the no-match view and the tree exclude one another: no issues at all,
// issues but none passing, or at least one passing.
void HierarchicalIssueView::refresh() {
  const bool empty = inputs_.issues.isEmpty();
  noIssues_->setVisible(empty);
  placeTaskSelectionBar(selectionBar_, listContent_, selection_, this, &HierarchicalIssueView::exitSelection);

  TaskFilterBar::Values values;
  values.searchQuery = filter_.search;
  values.searchHint = inputs_.searchHint;
  values.statusOptions = statusOptionsFrom(inputs_.issues, inputs_.hierarchicalFiltering);
  values.selectedStatuses = filter_.statuses;
  values.assigneeOptions = assigneeOptionsFrom(inputs_.issues, inputs_.hierarchicalFiltering);
  values.showUnassignedOption = inputs_.showUnassignedOption;
  values.selectedAssigneeIds = filter_.assigneeIds;
  values.includeUnassigned = filter_.includeUnassigned;
  values.sortOrder = sortOrder_;
  filterBar_->setValues(values);

  // Tests the filtered issues, so the expand bar disappears when a filter leaves no parent with
  // children. The test depends on whether the children are nested in the records or listed flat.
  const bool hierarchy = inputs_.hierarchicalFiltering ? hasNestedChildren(filtered_) : hasFlatHierarchy(filtered_);
  expandBar_->setVisible(!empty && hierarchy);
  const bool none = filtered_.isEmpty();
  filteredEmpty_->setVisible(!empty && none);
  tree_->setVisible(!empty && !none);

  IssueTreeView::Inputs tree;
  tree.issues = filtered_;
  tree.projectIdOf = inputs_.projectIdOf;
  tree.selectionMode = selection_.isActive();
  tree.selectedIds = selection_.ids();
  QPointer<HierarchicalIssueView> self(this);
  tree.onToggleSelection = [self](const QString& id) {
    if (self) self->toggleSelection(id);
  };
  tree.onEnterSelection = [self](const QString& id) {
    if (self) self->enterSelection(id);
  };
  tree.sortOrder = sortOrder_;
  // The host's comparator applies only to the default order. Two std::function objects cannot be
  // compared with each other, so a pointer that stays the same across refreshes goes along as the
  // comparator's identity.
  if (sortOrder_ == SortOrder::defaultOrder) {
    tree.defaultComparator = inputs_.defaultComparator;
    tree.comparatorIdentity = inputs_.defaultComparator ? this : nullptr;
  }
  // During selection the drop callbacks stay unset, so the tree has no handler for reordering or
  // reparenting.
  if (!selection_.isActive()) {
    // The callback is synchronous while the move is a coroutine, so the task is spawned and the
    // drop returns without waiting for it.
    tree.onReorder = [self](std::shared_ptr<LineItem> dragged, std::shared_ptr<LineItem> target, IssueDropPosition position) {
      if (self) brenk::spawn(self->handleReorder(std::move(dragged), std::move(target), position));
    };
    tree.onReparent = [self](std::shared_ptr<LineItem> dragged, std::shared_ptr<LineItem> parent) {
      if (self) brenk::spawn(self->handleReparent(std::move(dragged), std::move(parent)));
    };
  }
  tree_->setInputs(std::move(tree));
  relayout();
}

void HierarchicalIssueView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

// Can be called repeatedly with unchanged state: the list changes parent only when its holder
// differs, and the pane is built only when missing or made for another issue. Without a registered
// pane factory the view stays in its narrow form at any width.
void HierarchicalIssueView::relayout() {
  const QRect area = rect();
  noIssues_->setGeometry(area);
  const bool empty = inputs_.issues.isEmpty();
  const bool withFactory = static_cast<bool>(issueDetailPaneFactory());
  const bool wide = isWide() && withFactory;
  QWidget* holder = wide ? static_cast<QWidget*>(scope_) : plainHolder_;
  // Moving the one list widget between holders keeps the tree and filter bar objects, rather than
  // building a second set. setParent hides a widget, so it has to be shown again.
  if (listContent_->parentWidget() != holder) {
    listContent_->setParent(holder);
    holder->layout()->addWidget(listContent_);
    listContent_->show();
  }
  scope_->setVisible(!empty && wide);
  plainHolder_->setVisible(!empty && !wide);
  const bool showPane = wide && paneIssueId_ && paneProjectId_;
  scope_->setSelectedIssueId(showPane ? paneIssueId_ : std::nullopt);
  // Replaces the pane when another issue is opened. The old one goes through deleteLater because
  // the call may come from an event it is still handling.
  if (showPane && (!pane_ || paneFor_ != *paneIssueId_)) {
    if (pane_) pane_->deleteLater();
    QPointer<HierarchicalIssueView> self(this);
    pane_ = issueDetailPaneFactory()(env_, *paneIssueId_, *paneProjectId_,
                                     [self] {
                                       if (self) self->closePane();
                                     },
                                     this);
    // The factory may return null. The divider then stays hidden, the list takes the full width,
    // and the next relayout asks the factory again.
    if (pane_) pane_->setObjectName(QStringLiteral("pane_") + *paneIssueId_);
    paneFor_ = *paneIssueId_;
  }
  // Only closing the issue destroys the pane. When the view merely turns narrow or selection
  // starts, the pane is hidden below and comes back as the same widget.
  if (!paneIssueId_ && pane_) {
    pane_->deleteLater();
    pane_ = nullptr;
    paneFor_.clear();
  }
  if (pane_) pane_->setVisible(showPane);
  divider_->setVisible(showPane && pane_);
  if (showPane && pane_) {
    // The stored width is clamped for this layout but not overwritten. With 700 stored, a 900 px
    // view gives the pane 526 and the list 360; widening the view to 1200 restores 700.
    const int paneW = qRound(clampDetailPaneWidth(paneWidth_, area.width()));
    const int listW = qMax(0, area.width() - paneW - kDividerWidth);
    holder->setGeometry(0, 0, listW, area.height());
    divider_->setGeometry(listW, 0, kDividerWidth, area.height());
    pane_->setGeometry(listW + kDividerWidth, 0, paneW, area.height());
    pane_->raise();
  } else {
    holder->setGeometry(area);
  }
}

// Copies the two host callbacks instead of capturing the view, so the follow-up can still run
// after the view is destroyed. The changed issues are reported before the refresh is awaited.
TaskBatchFollowUp HierarchicalIssueView::batchFollowUp() const {
  const auto onChanged = inputs_.onIssuesChanged;
  const auto onRefresh = inputs_.onRefresh;
  return [onChanged, onRefresh](IssueRecords changed) -> QCoro::Task<> {
    if (onChanged) onChanged(changed);
    if (onRefresh) co_await onRefresh();
  };
}

// The selected issues are collected once, before the wait. Selection ends only when the batch
// reports that it ran; otherwise the choice is kept.
QCoro::Task<> HierarchicalIssueView::handleBatchDelete() {
  QPointer<HierarchicalIssueView> self(this);
  const bool ran = co_await deleteTasksInBatch(this, selectedItems(), *env_.container, batchFollowUp());
  if (self && ran) self->exitSelection();
}

QCoro::Task<> HierarchicalIssueView::handleBatchStatus(QWidget* anchor) {
  QPointer<HierarchicalIssueView> self(this);
  // Passes a function rather than a list, so the selection is read when the batch asks for it; if
  // the view is gone by then, the list is empty.
  const std::function<IssueRecords()> chosen = [self] { return self ? self->selectedItems() : IssueRecords(); };
  const bool ran = co_await setTaskStatusInBatch(this, anchor, chosen, *env_.container, batchFollowUp());
  if (self && ran) self->exitSelection();
}

// Both items must be non-null. Project, parents and container are read before the first wait, so
// the later steps need neither the view nor parent links that the move may have changed.
QCoro::Task<> HierarchicalIssueView::handleReorder(std::shared_ptr<LineItem> dragged, std::shared_ptr<LineItem> target,
                                                   IssueDropPosition position) {
  const QString projectId = projectOf(*dragged);
  const std::optional<QString> formerParent = parentIdOf(*dragged);
  const std::optional<QString> targetParent = parentIdOf(*target);
  QPointer<HierarchicalIssueView> self(this);
  brenk::ProviderContainer& container = *env_.container;
  try {
    // The order is computed among the project's loaded siblings.
    co_await container.future(issueProvider(projectId));
    co_await container.notifier(issueProvider(projectId)).reorderIssue(dragged, target, position);
    // Refreshes the details of the target and of the parents on both sides of the move. A move
    // within one parent invalidates that parent once, since the second check skips an equal id;
    // top-level items have no parent to refresh.
    container.invalidate(issueDetailProvider(target->id));
    if (formerParent) container.invalidate(issueDetailProvider(*formerParent));
    if (targetParent && targetParent != formerParent) container.invalidate(issueDetailProvider(*targetParent));
  } catch (...) {
    // The failure ends here instead of leaving the spawned task. It is logged in any case, but the
    // message needs a living view to appear on.
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Failed to reorder task: ") + error);
    if (self) showTaskMessage(self, QStringLiteral("Failed to reorder task: ") + error);
  }
}

// Follows the same pattern as handleReorder but does not first wait for the project's issues. The
// former parent is noted before the move, so both the parent that loses the child and the one that
// gains it are refreshed.
QCoro::Task<> HierarchicalIssueView::handleReparent(std::shared_ptr<LineItem> dragged, std::shared_ptr<LineItem> parent) {
  const QString projectId = projectOf(*dragged);
  const std::optional<QString> formerParent = parentIdOf(*dragged);
  QPointer<HierarchicalIssueView> self(this);
  brenk::ProviderContainer& container = *env_.container;
  try {
    co_await container.notifier(issueProvider(projectId)).reparentIssue(dragged, parent);
    container.invalidate(issueDetailProvider(parent->id));
    if (formerParent) container.invalidate(issueDetailProvider(*formerParent));
  } catch (...) {
    const QString error = brenk::errorText(std::current_exception());
    brenk::logError(QStringLiteral("Failed to reparent task: ") + error);
    if (self) showTaskMessage(self, QStringLiteral("Failed to move task: ") + error);
  }
}

}  // namespace vorta
