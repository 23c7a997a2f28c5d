#pragma once

#include <QAbstractScrollArea>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "vorta/models/gantt_rows_model.h"

class QMenu;
class QMouseEvent;
class QPainter;

namespace vorta {

class GanttNameColumn;
class GanttDayHeader;

// The Gantt chart's scrolling area: one painted canvas of rows (grid, bars with their status
// strip and name, dependency arrows, today's line) that paints only what is in view, beside a
// painted name column that scrolls with it vertically and under a painted day header that
// follows it horizontally. Bars move or resize by dragging (the offsets live in the rows model);
// in link mode a tap on a bar is reported instead; a right click or a held press opens the
// bar's menu at the pointer.
class GanttChartView : public QAbstractScrollArea {
  Q_OBJECT
 public:
  enum class Zone { none, bar, startHandle, endHandle };

  struct Actions {
    // Link mode: a bar was tapped.
    std::function<void(const gantt::Issue&)> onBarTap;
    // A drag ended with the offset it had (pixels) on the zone it started on.
    std::function<void(const gantt::Issue&, Zone, double)> onDragEnded;
    std::function<void(const gantt::Issue&)> onOpen;
    std::function<void(const gantt::Issue&)> onRemoveAll;
    std::function<void(const gantt::Issue&, const QString&)> onRemoveOne;
  };

  GanttChartView(GanttRowsModel* model, Actions actions, QWidget* parent = nullptr,
                 std::chrono::milliseconds longPress = std::chrono::milliseconds(500));

  void setLinkMode(bool on);
  bool linkMode() const { return linkMode_; }
  void setLinkSource(const QString& issueId);
  // The scroll position to take once the view has its size (a rebuilt chart keeps its place).
  // Without one the chart opens with today's column a third of the way into the view.
  void setInitialScroll(QPoint scroll) { initialScroll_ = scroll; }
  const QString& linkSource() const { return linkSource_; }

  GanttRowsModel* model() const { return model_; }
  GanttNameColumn* nameColumn() const { return nameColumn_; }
  GanttDayHeader* dayHeader() const { return dayHeader_; }
  // The menu on show (none when closed).
  QMenu* contextMenu() const;
  QTimer* longPressTimer() const { return longPress_; }

  // Where a point of the canvas (viewport coordinates) falls: the row (or -1) and the zone.
  std::pair<int, Zone> hitAt(const QPoint& viewportPoint) const;
  // A content point (chart pixels, origin at the first row's top left) in viewport coordinates.
  QPoint toViewport(const QPointF& content) const;
  // Opens the bar's menu for a row at a global position.
  void showContextMenu(int row, const QPoint& globalPos);
  // Opens the issue of a row (the name column's tap).
  void openRow(int row);

  // Paints the visible area of the canvas into `painter`, `visible` in viewport coordinates.
  void paintCanvas(QPainter& painter, const QRect& visible) const;

 protected:
  bool viewportEvent(QEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void updateScrollRanges();
  // After a new layout: when the window now starts earlier, scrolls by as many days, so the days
  // (and the bars on them) stay where they were on the screen.
  void keepDaysInPlace();
  void placeSideViews();
  void pressed(QMouseEvent* event);
  void moved(QMouseEvent* event);
  void released(QMouseEvent* event);
  void longPressed();
  void endGesture();
  void updateCursor(const QPoint& viewportPoint);
  void repaintAll();

  GanttRowsModel* model_;
  Actions actions_;
  GanttNameColumn* nameColumn_ = nullptr;
  GanttDayHeader* dayHeader_ = nullptr;
  QWidget* corner_ = nullptr;
  QTimer* longPress_ = nullptr;
  QPointer<QMenu> menu_;
  bool linkMode_ = false;
  QString linkSource_;
  std::optional<QPoint> initialScroll_;
  bool placed_ = false;
  // The first day of the window the scroll position refers to.
  QDate shownStart_;

  // The gesture in progress.
  QString pressedId_;
  Zone pressedZone_ = Zone::none;
  QPoint pressPos_;
  QPoint lastPos_;
  QPoint lastGlobalPos_;
  bool dragging_ = false;
  bool gestureTaken_ = false;
};

// The issue names beside the rows (tap: open the issue), kept level with the canvas.
class GanttNameColumn : public QWidget {
  Q_OBJECT
 public:
  GanttNameColumn(GanttChartView* chart, QWidget* parent);
  // The row under a point of this view, or -1.
  int rowAt(const QPoint& point) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  GanttChartView* chart_;
};

// One cell per day with its label, kept in step with the canvas horizontally.
class GanttDayHeader : public QWidget {
  Q_OBJECT
 public:
  GanttDayHeader(GanttChartView* chart, QWidget* parent);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  GanttChartView* chart_;
};

}  // namespace vorta
