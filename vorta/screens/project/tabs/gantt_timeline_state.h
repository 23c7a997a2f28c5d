#pragma once

#include <QDate>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <chrono>
#include <optional>

#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "vorta/models/gantt_rows_model.h"
#include "vorta/widgets/gantt_chart_view.h"

namespace vorta {

// The Gantt chart's state for as long as its tab lives, kept while the chart is built again from
// a newer list: link mode and its source, the rows model (drag offsets, saving flags), the
// scroll position; and the chart's writes: dates after a drag, dependencies created and removed.
// Outcomes reach the screen only while the state (and so its tab) exists.
class GanttTimelineState : public QObject {
  Q_OBJECT
 public:
  static constexpr std::chrono::milliseconds kMessageDuration{2000};

  // `messageContext` is the view whose window shows the snack bars.
  GanttTimelineState(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QString projectId,
                     QWidget* messageContext);

  GanttRowsModel* model() const { return model_; }
  const QString& projectId() const { return projectId_; }
  bool linkMode() const { return linkMode_; }
  const QString& linkSource() const { return linkSource_; }

  void toggleLinkMode();
  void cancelLinking();
  // A bar tapped in link mode: chooses, clears or links to the source.
  void handleBarTap(const gantt::Issue& issue);
  // Links `target` to depend on the charted issue `sourceId`; the outcome, when the state still
  // exists, reaches `done`.
  void createDependency(const QString& sourceId, const gantt::Issue& target, std::function<void()> done = {});
  void removeDependency(const gantt::Issue& issue, const QString& dependencyId);
  void removeAllDependencies(const gantt::Issue& issue);
  // A drag of a bar (or one of its edges) ended at `offset` pixels.
  void commitDrag(const gantt::Issue& issue, GanttChartView::Zone zone, double offset);
  // Writes new dates for the issue unless its row is saving.
  void persist(const gantt::Issue& issue, const gantt::DateChange& change);
  void openIssue(const gantt::Issue& issue);
  // Shows a message at the bottom of the window for 2 seconds and records it.
  void showMessage(const QString& text);

  // What a move of a bar without dates says: it has no date to move.
  static QString undatedMoveMessage();

  // The scroll position the chart had last and the first day of the window it was taken in, so a
  // rebuilt chart keeps its place; none before the first chart was scrolled.
  struct ChartScroll {
    QPoint at;
    QDate windowStart;
  };
  const std::optional<ChartScroll>& scroll() const { return scroll_; }
  void setScroll(ChartScroll scroll) { scroll_ = scroll; }

 signals:
  void linkStateChanged();

 private:
  void setLinkState(bool on, const QString& source);
  void invalidateIssues();

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QString projectId_;
  QPointer<QWidget> messageContext_;
  GanttRowsModel* model_;
  bool linkMode_ = false;
  QString linkSource_;
  std::optional<ChartScroll> scroll_;
};

}  // namespace vorta
