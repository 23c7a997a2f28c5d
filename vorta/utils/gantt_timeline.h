#pragma once

#include <QDate>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// The Gantt chart's rules without widgets: rows, the day window, bar geometry, the dates a drag
// writes, dependency arrows and the link checks. Days are local calendar days; a column is one
// day, so a clock change inside the window moves nothing.
namespace gantt {

inline constexpr int kDayWidth = 36;
inline constexpr int kRowHeight = 36;
inline constexpr int kBarHeight = 20;
inline constexpr int kBarTop = 8;
inline constexpr int kNameColumnWidth = 220;
inline constexpr int kHeaderHeight = 28;
inline constexpr int kHandleWidth = 8;
inline constexpr int kStatusStripHeight = 3;
inline constexpr int kMaxBarDays = 10000;
inline constexpr qint64 kMaxBarWidth = 1000000;

using Issue = std::shared_ptr<brenk::LineItem>;
using Issues = QList<Issue>;

// The issues to chart in row order: with `rootsOnly` the issues without a parent reference,
// else all of them; ordered by start (else due) date, undated last, the list's order kept
// between equals.
Issues rootTasksSnapshot(const Issues& issues, bool rootsOnly);

// The first and last day of the chart.
struct DateWindow {
  QDate start;
  QDate end;
  // Day columns from start to end, both included.
  qint64 dayCount() const { return start.daysTo(end) + 1; }
  qint64 width() const { return dayCount() * kDayWidth; }
  friend bool operator==(const DateWindow&, const DateWindow&) = default;
};

// Two days before the earliest date of the rows to two days after the latest, at least 14 days
// apart; without any date, from two days before `today` to 16 days after it.
DateWindow computeWindow(const Issues& rows, QDate today);

// A bar's place in pixels from the window start.
struct BarGeometry {
  qint64 left = 0;
  qint64 width = kDayWidth;
  qint64 right() const { return left + width; }
  friend bool operator==(const BarGeometry&, const BarGeometry&) = default;
};

// From the start day (else due, else now) over to the due day (else start, else now), at least
// one day and at most 10,000.
BarGeometry barGeometryFor(const brenk::LineItem& issue, QDate windowStart, const brenk::DateTime& now);

// The local calendar day of an instant.
QDate localDay(const brenk::DateTime& instant);

// The header text of day column `index`: "Mar 5" on the window's first day and on each first of a
// month, else the day number alone.
QString dayLabel(QDate windowStart, qint64 index);

// The x of today's line (the middle of today's column); none when today is before the window.
std::optional<qint64> todayLineX(QDate windowStart, QDate today);

// A drag's pixels as whole days, halves away from zero.
int daysForOffset(double pixels);

// The dates a finished drag writes; empty when nothing is written.
struct DateChange {
  std::optional<brenk::DateTime> newStart;
  std::optional<brenk::DateTime> newEnd;
  bool isEmpty() const { return !newStart && !newEnd; }
};
// Both dates that exist move by `days` 24-hour days.
DateChange commitMove(const brenk::LineItem& issue, int days);
// The start moves (from the due date or now when it has none); kept a day before the due date.
DateChange commitResizeStart(const brenk::LineItem& issue, int days, const brenk::DateTime& now);
// The due date moves (from the start or now when it has none); kept a day after the start.
DateChange commitResizeEnd(const brenk::LineItem& issue, int days, const brenk::DateTime& now);
// The "set" map of a change: "timeStart" and "timeEnd" as UTC ISO-8601 text, each when given.
brenk::Json dateChangeSet(const DateChange& change);

// One arrow in chart pixels, from the end of the predecessor's bar to the start of the dependent's.
struct DependencyEdge {
  QPointF start;
  QPointF end;
  friend bool operator==(const DependencyEdge&, const DependencyEdge&) = default;
};
// The arrows of the rows (row i's dependencies on charted rows j), from the stored dates.
QList<DependencyEdge> dependencyEdges(const Issues& rows, const QList<BarGeometry>& bars);
// The line of an arrow: right 8 px, then straight down to the target row, or around through the
// middle height when the target starts less than 16 px after the source's end; ends 6 px short.
QPainterPath arrowPath(const DependencyEdge& edge);
// The head: a triangle with its tip at the end point, 6 px long and 8 px wide.
QPainterPath arrowHead(const DependencyEdge& edge);

// What linking source `sourceId` to `target` comes to.
enum class LinkCheck { write, alreadyLinked, sourceNotCharted, wouldCreateCycle };
LinkCheck checkLink(const QString& sourceId, const brenk::LineItem& target, const Issues& rows);

// The entries of a bar's context menu, as (label, value) in order; an empty label is a divider.
struct MenuEntry {
  QString label;
  QString value;
};
QList<MenuEntry> contextMenuEntries(const brenk::LineItem& issue);

// The outcome texts of the dependency writes.
QString unlinkedMessage(const brenk::LineItem& removed);
QString removedLinksMessage(int count);

}  // namespace gantt

}  // namespace vorta
