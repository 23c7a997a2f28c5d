/*
 * Keeps a filter bar above a body that is built anew from the issues passing the filters. The
 * bar's callbacks and the owner's new lists change the view's state and end in `rebuild`, which
 * sends that state back to the bar, filters the list and swaps the body. A flag records whether
 * the status selection is still the default one, since only then may a new list widen it.
 */
#include "vorta/widgets/filtered_issues_view.h"

#include <QLabel>
#include <QVBoxLayout>

#include "brenk_common/theme/theme_data.h"
#include "brenk_common/widgets/theme_scope.h"
#include "vorta/utils/flow_filters.h"
#include "vorta/widgets/task_filter_bar.h"
#include "vorta/widgets/task_glyphs.h"
#include "vorta/widgets/task_view_parts.h"
#include "vorta/widgets/vorta_colors.h"

namespace vorta {

namespace {

QWidget* buildNoMatchingItems(QWidget* parent) {
  const brenk::ColorScheme& scheme = brenk::themeFor(parent).colorScheme;
  auto* view = new QWidget(parent);
  view->setObjectName(QStringLiteral("filtered_issues_no_matches"));
  auto* column = new QVBoxLayout(view);
  column->addStretch(1);
  column->addWidget(taskGlyphLabel(taskglyphs::filterAlt, withAlpha255(scheme.onSurface, 120), 40, view), 0,
                    Qt::AlignHCenter);
  auto* text = new QLabel(QStringLiteral("No items match the current filters."), view);
  text->setAlignment(Qt::AlignCenter);
  text->setWordWrap(true);
  text->setFont(taskFont(parent, 14));
  QPalette palette = text->palette();
  palette.setColor(QPalette::WindowText, withAlpha255(scheme.onSurface, 160));
  text->setPalette(palette);
  column->addWidget(text);
  column->addStretch(1);
  return view;
}

}  // namespace

FilteredIssuesView::FilteredIssuesView(IssueRecords issues, BodyBuilder builder, QWidget* parent)
    : QWidget(parent), issues_(std::move(issues)), builder_(std::move(builder)) {
  setObjectName(QStringLiteral("filtered_issues_view"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The bar keeps these callbacks, so they hold a guarded pointer: a call that comes after the
  // view is gone does nothing.
  QPointer<FilteredIssuesView> self(this);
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
  filterBar_ = new TaskFilterBar({}, actions, this);
  column->addWidget(filterBar_);
  const QList<brenk::ProcessingStatus> options = statusOptionsFrom(issues_, false);
  // A list without any status offers no options, and the status set then stays as it was
  // constructed.
  if (!options.isEmpty()) filter_.statuses = defaultStatusFilter(options);
  filter_.passesWithoutStatus = true;
  rebuild();
}

void FilteredIssuesView::setIssues(const IssueRecords& issues) {
  // Lists that share storage and have the same length count as unchanged, which spares the body a
  // needless rebuild. A list with equal content in storage of its own still rebuilds.
  if (issues.isSharedWith(issues_) && issues.size() == issues_.size()) return;
  issues_ = issues;
  // Adds to the selection in place and must come before `rebuild`, which filters with it. Once the
  // user has chosen statuses, a new list no longer touches them.
  if (usingDefaultStatusFilter_) widenDefaultStatusFilter(filter_.statuses, statusOptionsFrom(issues_, false));
  rebuild();
}

void FilteredIssuesView::setSearch(const QString& text) {
  filter_.search = text;
  rebuild();
}

void FilteredIssuesView::setStatuses(const StatusSet& statuses) {
  filter_.statuses = statuses;
  // Issues without a status pass only along with the default selection, so an explicit choice ends
  // that too.
  filter_.passesWithoutStatus = false;
  usingDefaultStatusFilter_ = false;
  rebuild();
}

void FilteredIssuesView::setAssignees(const QSet<QString>& ids, bool includeUnassigned) {
  filter_.assigneeIds = ids;
  filter_.includeUnassigned = includeUnassigned;
  rebuild();
}

void FilteredIssuesView::setSortOrder(SortOrder order) {
  sortOrder_ = order;
  rebuild();
}

void FilteredIssuesView::rebuild() {
  TaskFilterBar::Values values;
  values.searchQuery = filter_.search;
  values.searchHint = QStringLiteral("Search tasks");
  values.statusOptions = statusOptionsFrom(issues_, false);
  values.selectedStatuses = filter_.statuses;
  values.assigneeOptions = assigneeOptionsFrom(issues_, false);
  values.showUnassignedOption = true;
  values.selectedAssigneeIds = filter_.assigneeIds;
  values.includeUnassigned = filter_.includeUnassigned;
  values.sortOrder = sortOrder_;
  values.starredOnly = false;
  filterBar_->setValues(values);

  filtered_ = filterIssuesForView(issues_, filter_, sortOrder_);
  auto* column = static_cast<QVBoxLayout*>(layout());
  // At most one of the two is normally present. The old widget is hidden at once, so it does not
  // show beside its successor, but deleted later, because a rebuild may start from an event that
  // it is still handling.
  for (QPointer<QWidget>* shown : {&body_, &noMatches_}) {
    if (!*shown) continue;
    column->removeWidget(*shown);
    (*shown)->hide();
    (*shown)->deleteLater();
    *shown = nullptr;
  }
  // An empty result counts as "no matches" only while a filter is active. An empty list with no
  // filter goes to the builder, which can show an empty state of its own.
  if (filtered_.isEmpty() && anyIssueFilterActive(filter_, sortOrder_)) {
    noMatches_ = buildNoMatchingItems(this);
    column->addWidget(noMatches_, 1);
    return;
  }
  QWidget* body = builder_ ? builder_(this, filtered_) : nullptr;
  // A missing builder or a null body leaves just the filter bar, and `body()` then returns none.
  if (!body) return;
  // Qt hides a widget when it moves to another parent, so the body has to be shown explicitly
  // below.
  body->setParent(this);
  column->addWidget(body, 1);
  body->show();
  body_ = body;
}

}  // namespace vorta
