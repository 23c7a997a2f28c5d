/*
 * Keeps the chart's rows together with the geometry derived from them. setIssues replaces the rows
 * and relayout keeps them, and both go through layOut, which renews window, bars, edges and today
 * line together. Drag offsets and saving flags stay outside that path and are announced row by
 * row.
 */
#include "vorta/models/gantt_rows_model.h"

#include <algorithm>

namespace vorta {

void GanttRowsModel::setIssues(const gantt::Issues& issues, bool rootsOnly, QDate today, const brenk::DateTime& now) {
  beginResetModel();
  rows_ = gantt::rootTasksSnapshot(issues, rootsOnly);
  rowIndex_.clear();
  rowIndex_.reserve(rows_.size());
  // If an id occurs twice, the later row wins in rowOf.
  for (int i = 0; i < rows_.size(); ++i) rowIndex_.insert(rows_[i]->id, i);
  layOut(today, now);
  endResetModel();
}

void GanttRowsModel::relayout(QDate today, const brenk::DateTime& now) {
  layOut(today, now);
  // No roles are named, so views treat all data of these rows as changed. An empty model has no
  // valid index to send.
  if (!rows_.isEmpty()) emit dataChanged(index(0), index(static_cast<int>(rows_.size()) - 1));
}

void GanttRowsModel::layOut(QDate today, const brenk::DateTime& now) {
  // The order matters: bars are measured from the window's start, and edges are built from the
  // finished bars.
  const gantt::DateWindow computed = gantt::computeWindow(rows_, today);
  if (laidOut_) {
    // Takes the union of both windows: 1 to 10 March with a computed 5 to 20 March becomes 1 to 20
    // March.
    window_ = {std::min(window_.start, computed.start), std::max(window_.end, computed.end)};
  } else {
    window_ = computed;
    // A layout without rows does not count, so the first real list sets the window afresh.
    laidOut_ = !rows_.isEmpty();
  }
  bars_.clear();
  bars_.reserve(rows_.size());
  for (const gantt::Issue& issue : rows_) bars_.append(gantt::barGeometryFor(*issue, window_.start, now));
  edges_ = gantt::dependencyEdges(rows_, bars_);
  todayX_ = gantt::todayLineX(window_.start, today);
}

QRectF GanttRowsModel::drawnBar(int row) const {
  const gantt::BarGeometry& bar = bars_.at(row);
  const DragOffsets drag = offsets_.value(rows_.at(row)->id);
  const double left = static_cast<double>(bar.left) + drag.move + drag.startEdge;
  // Dragging the start edge by 20 moves left by 20 and takes 20 off the width, so the right edge
  // stays put until the width reaches a limit.
  const double width = std::clamp(static_cast<double>(bar.width) - drag.startEdge + drag.endEdge,
                                  static_cast<double>(gantt::kDayWidth), static_cast<double>(gantt::kMaxBarWidth));
  return QRectF(left, static_cast<double>(row) * gantt::kRowHeight + gantt::kBarTop, width, gantt::kBarHeight);
}

void GanttRowsModel::setOffsets(const QString& issueId, DragOffsets offsets) {
  // Zero offsets are not stored, since a lookup of a missing id already gives zeros.
  if (offsets.isZero()) {
    offsets_.remove(issueId);
  } else {
    offsets_.insert(issueId, offsets);
  }
  const int row = rowOf(issueId);
  if (row >= 0) emit rowStateChanged(row);
}

void GanttRowsModel::setSaving(const QString& issueId, bool saving) {
  if (saving) {
    saving_.insert(issueId);
  } else {
    saving_.remove(issueId);
  }
  const int row = rowOf(issueId);
  if (row >= 0) {
    emit rowStateChanged(row);
    // Saving is also a model role, so item views need dataChanged besides the row signal; the drag
    // offsets have no role.
    emit dataChanged(index(row), index(row), {SavingRole});
  }
}

int GanttRowsModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

QVariant GanttRowsModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size() || index.column() != 0) return {};
  const gantt::Issue& issue = rows_.at(index.row());
  switch (role) {
    case Qt::DisplayRole:
      return issue->name && !issue->name->isEmpty() ? *issue->name : QStringLiteral("Unnamed task");
    case IssueIdRole: return issue->id;
    case BarLeftRole: return bars_.at(index.row()).left;
    case BarWidthRole: return bars_.at(index.row()).width;
    case SavingRole: return saving_.contains(issue->id);
    default: return {};
  }
}

}  // namespace vorta
