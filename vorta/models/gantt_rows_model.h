#pragma once

#include <QAbstractListModel>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include "brenk_common/utils/date_time.h"
#include "vorta/utils/gantt_timeline.h"

namespace vorta {

// The rows of the Gantt chart as an item model: each row's issue and bar from the stored dates,
// the day window, the dependency arrows, and the state a row has while it is dragged or saved.
// The drag offsets and saving flags are kept by issue id, so they outlive a new list of rows.
// Once laid out, the day window only widens: a new list or new dates never move the first or
// the last day inward, so a bar dropped on a day stays over that day on the screen.
class GanttRowsModel : public QAbstractListModel {
  Q_OBJECT
 public:
  enum Roles { IssueIdRole = Qt::UserRole + 1, BarLeftRole, BarWidthRole, SavingRole };

  // What a drag in progress has moved, in pixels (0 at rest).
  struct DragOffsets {
    double move = 0;
    double startEdge = 0;
    double endEdge = 0;
    bool isZero() const { return move == 0 && startEdge == 0 && endEdge == 0; }
  };

  explicit GanttRowsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

  // The issues to chart (`rootsOnly`: those without a parent), laid out for `today` with undated
  // bars at `now`.
  void setIssues(const gantt::Issues& issues, bool rootsOnly, QDate today, const brenk::DateTime& now);
  // Lays the same rows out again after their dates or dependencies changed in memory.
  void relayout(QDate today, const brenk::DateTime& now);

  const gantt::Issues& rows() const { return rows_; }
  const gantt::DateWindow& window() const { return window_; }
  const QList<gantt::BarGeometry>& bars() const { return bars_; }
  const QList<gantt::DependencyEdge>& edges() const { return edges_; }
  std::optional<qint64> todayX() const { return todayX_; }
  // The row of the issue, or -1.
  int rowOf(const QString& issueId) const { return rowIndex_.value(issueId, -1); }

  // The bar as drawn: the stored geometry with the row's drag offsets, at least one day wide.
  QRectF drawnBar(int row) const;

  DragOffsets offsets(const QString& issueId) const { return offsets_.value(issueId); }
  void setOffsets(const QString& issueId, DragOffsets offsets);
  bool isSaving(const QString& issueId) const { return saving_.contains(issueId); }
  void setSaving(const QString& issueId, bool saving);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

 signals:
  // A row's offsets or saving flag changed (nothing is laid out again).
  void rowStateChanged(int row);

 private:
  void layOut(QDate today, const brenk::DateTime& now);

  bool laidOut_ = false;
  gantt::Issues rows_;
  QHash<QString, int> rowIndex_;
  gantt::DateWindow window_;
  QList<gantt::BarGeometry> bars_;
  QList<gantt::DependencyEdge> edges_;
  std::optional<qint64> todayX_;
  QHash<QString, DragOffsets> offsets_;
  QSet<QString> saving_;
};

}  // namespace vorta
