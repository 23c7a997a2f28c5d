/*
 * Holds the calculations behind a Gantt chart: its rows, date window, bar positions, drag results,
 * dependency arrows and menu texts. Rows from rootTasksSnapshot feed computeWindow, whose start
 * day is the zero point for barGeometryFor, dayLabel and todayLineX, so these must share one
 * window. dependencyEdges then needs the bars in the same order as the rows. A drag runs from
 * daysForOffset through one of the commit functions to dateChangeSet; none of them alters the
 * issue itself.
 */
#include "vorta/utils/gantt_timeline.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
#include <cmath>

namespace vorta::gantt {

namespace {

constexpr qint64 kGanttDayMicros = 24LL * 60 * 60 * 1000 * 1000;

const char* const kGanttMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

std::optional<brenk::DateTime> ganttSortDate(const brenk::LineItem& issue) {
  if (issue.timeStart) return issue.timeStart;
  return issue.timeEnd;
}

bool hasDependencyOn(const brenk::LineItem& issue, const QString& id) {
  return std::any_of(issue.dependencyLineItems.begin(), issue.dependencyLineItems.end(),
                     [&](const Issue& d) { return d && d->id == id; });
}

// A day here is a fixed 24 hours of elapsed time, added to the instant without regard to the
// calendar.
brenk::DateTime plusDays(const brenk::DateTime& instant, int days) {
  return instant.addMicroseconds(static_cast<qint64>(days) * kGanttDayMicros);
}

}  // namespace

Issues rootTasksSnapshot(const Issues& issues, bool rootsOnly) {
  Issues rows;
  rows.reserve(issues.size());
  for (const Issue& issue : issues) {
    if (!issue) continue;
    if (rootsOnly && issue->parentLineItem) continue;
    rows.append(issue);
  }
  // Orders by start, else due date, with undated issues last; the stable sort keeps ties and
  // undated issues in their given order.
  std::stable_sort(rows.begin(), rows.end(), [](const Issue& a, const Issue& b) {
    const auto da = ganttSortDate(*a);
    const auto db = ganttSortDate(*b);
    if (!da || !db) return da.has_value() && !db.has_value();
    return da->isBefore(*db);
  });
  return rows;
}

QDate localDay(const brenk::DateTime& instant) { return instant.toLocal().toQDateTime().date(); }

// Finds the earliest and latest local day among all starts and ends, then pads them. The rows must
// not contain null entries, which rootTasksSnapshot has already removed.
DateWindow computeWindow(const Issues& rows, QDate today) {
  std::optional<QDate> first;
  std::optional<QDate> last;
  auto take = [&](const std::optional<brenk::DateTime>& instant) {
    if (!instant) return;
    const QDate day = localDay(*instant);
    if (!first || day < *first) first = day;
    if (!last || day > *last) last = day;
  };
  for (const Issue& issue : rows) {
    take(issue->timeStart);
    take(issue->timeEnd);
  }
  // first and last are set together, so testing one covers both. Without dates and with today on
  // Mar 10, the padded window runs from Mar 8 to Mar 26.
  if (!first) {
    first = today;
    last = today.addDays(14);
  }
  DateWindow window{first->addDays(-2), last->addDays(2)};
  // Widens short ranges: a single date on Mar 10 gives Mar 8 to Mar 12, which is stretched to end
  // on Mar 22.
  if (window.start.daysTo(window.end) < 14) window.end = window.start.addDays(14);
  return window;
}

BarGeometry barGeometryFor(const brenk::LineItem& issue, QDate windowStart, const brenk::DateTime& now) {
  // Each end falls back to the other, then to now, so an issue with one date gets a one-day bar
  // and an undated one sits on today.
  const brenk::DateTime start = issue.timeStart ? *issue.timeStart : issue.timeEnd ? *issue.timeEnd : now;
  const brenk::DateTime end = issue.timeEnd ? *issue.timeEnd : issue.timeStart ? *issue.timeStart : now;
  const QDate startDay = localDay(start);
  const QDate endDay = localDay(end);
  // Both end days are covered: Mar 5 to Mar 7 is 2 days apart and spans 3. An end before the start
  // is raised to 1 day, and kMaxBarDays caps the length.
  const qint64 span = std::clamp<qint64>(startDay.daysTo(endDay) + 1, 1, kMaxBarDays);
  return BarGeometry{windowStart.daysTo(startDay) * kDayWidth, span * kDayWidth};
}

QString dayLabel(QDate windowStart, qint64 index) {
  const QDate day = windowStart.addDays(index);
  // The month is named on the first column and on each first of a month; the other days show only
  // their number.
  if (index == 0 || day.day() == 1) {
    return QString::fromLatin1(kGanttMonths[day.month() - 1]) + QLatin1Char(' ') + QString::number(day.day());
  }
  return QString::number(day.day());
}

std::optional<qint64> todayLineX(QDate windowStart, QDate today) {
  if (today < windowStart) return std::nullopt;
  // Half a day's width puts the line in the middle of today's column. Only a day before the window
  // is rejected here.
  return windowStart.daysTo(today) * kDayWidth + kDayWidth / 2;
}

// Rounds to the nearest whole day, halves away from zero; a drag of less than half a column gives
// 0, which the commit functions treat as no change.
int daysForOffset(double pixels) { return static_cast<int>(std::round(pixels / kDayWidth)); }

DateChange commitMove(const brenk::LineItem& issue, int days) {
  DateChange out;
  if (days == 0) return out;
  // Only dates the issue already has are shifted, by the same amount, so a move keeps the length
  // and adds no missing date.
  if (issue.timeStart) out.newStart = plusDays(*issue.timeStart, days);
  if (issue.timeEnd) out.newEnd = plusDays(*issue.timeEnd, days);
  return out;
}

DateChange commitResizeStart(const brenk::LineItem& issue, int days, const brenk::DateTime& now) {
  DateChange out;
  if (days == 0) return out;
  const brenk::DateTime from = issue.timeStart ? *issue.timeStart : issue.timeEnd ? *issue.timeEnd : now;
  brenk::DateTime moved = plusDays(from, days);
  // Keeps the start before the end: with Mar 5 to Mar 8, dragging the start 4 days reaches Mar 9,
  // so it is set to Mar 7, one day before the end.
  if (issue.timeEnd && !moved.isBefore(*issue.timeEnd)) moved = plusDays(*issue.timeEnd, -1);
  out.newStart = moved;
  return out;
}

DateChange commitResizeEnd(const brenk::LineItem& issue, int days, const brenk::DateTime& now) {
  DateChange out;
  if (days == 0) return out;
  const brenk::DateTime from = issue.timeEnd ? *issue.timeEnd : issue.timeStart ? *issue.timeStart : now;
  brenk::DateTime moved = plusDays(from, days);
  // Mirrors commitResizeStart: an end dragged to or before the start is set one day after it.
  if (issue.timeStart && !moved.isAfter(*issue.timeStart)) moved = plusDays(*issue.timeStart, 1);
  out.newEnd = moved;
  return out;
}

// Dates left unset in the change get no key, so an empty change yields an empty object.
brenk::Json dateChangeSet(const DateChange& change) {
  brenk::Json set = brenk::Json::object();
  if (change.newStart) set["timeStart"] = change.newStart->toUtc().toIso8601().toStdString();
  if (change.newEnd) set["timeEnd"] = change.newEnd->toUtc().toIso8601().toStdString();
  return set;
}

QList<DependencyEdge> dependencyEdges(const Issues& rows, const QList<BarGeometry>& bars) {
  QHash<QString, qsizetype> rowOf;
  rowOf.reserve(rows.size());
  // Maps ids to row positions, so each dependency is found without scanning the rows; if an id
  // occurs twice, the later row wins.
  for (qsizetype j = 0; j < rows.size(); ++j) rowOf.insert(rows[j]->id, j);
  QList<DependencyEdge> edges;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    for (const Issue& dependency : rows[i]->dependencyLineItems) {
      if (!dependency) continue;
      const auto found = rowOf.constFind(dependency->id);
      if (found == rowOf.constEnd()) continue;
      const qsizetype j = *found;
      const double centre = kRowHeight / 2.0;
      // The arrow leaves the right edge of the dependency's bar and ends at the left edge of the
      // dependent one, both at mid-row height.
      edges.append(DependencyEdge{QPointF(static_cast<double>(bars[j].right()), j * kRowHeight + centre),
                                  QPointF(static_cast<double>(bars[i].left), i * kRowHeight + centre)});
    }
  }
  return edges;
}

QPainterPath arrowPath(const DependencyEdge& edge) {
  QPainterPath path(edge.start);
  const double x = edge.start.x() + 8;
  path.lineTo(x, edge.start.y());
  // The first bend is 8 right of the start and the line stops 6 left of the end, so a gap of 16
  // still leaves 2 for the last stretch. Narrower or backward links detour at half height and come
  // in from the left.
  if (edge.end.x() - edge.start.x() >= 16) {
    path.lineTo(x, edge.end.y());
  } else {
    const double middle = (edge.start.y() + edge.end.y()) / 2;
    path.lineTo(x, middle);
    path.lineTo(edge.end.x() - 14, middle);
    path.lineTo(edge.end.x() - 14, edge.end.y());
  }
  // Stops where the base of the arrowHead triangle lies, so line and head meet.
  path.lineTo(edge.end.x() - 6, edge.end.y());
  return path;
}

QPainterPath arrowHead(const DependencyEdge& edge) {
  QPainterPath head(edge.end);
  head.lineTo(edge.end.x() - 6, edge.end.y() - 4);
  head.lineTo(edge.end.x() - 6, edge.end.y() + 4);
  head.closeSubpath();
  return head;
}

// The target's own link is tested first, so an existing link is reported even if the source has no
// row. The cycle test needs the source's dependency list, hence the row lookup before it.
LinkCheck checkLink(const QString& sourceId, const brenk::LineItem& target, const Issues& rows) {
  if (hasDependencyOn(target, sourceId)) return LinkCheck::alreadyLinked;
  const auto source = std::find_if(rows.begin(), rows.end(), [&](const Issue& row) { return row->id == sourceId; });
  if (source == rows.end()) return LinkCheck::sourceNotCharted;
  if (hasDependencyOn(**source, target.id)) return LinkCheck::wouldCreateCycle;
  return LinkCheck::write;
}

QList<MenuEntry> contextMenuEntries(const brenk::LineItem& issue) {
  QList<MenuEntry> out{{QStringLiteral("Open details"), QStringLiteral("open")}};
  const auto& dependencies = issue.dependencyLineItems;
  if (dependencies.isEmpty()) return out;
  out.append(MenuEntry{});
  for (const Issue& dependency : dependencies) {
    if (!dependency) continue;
    const QString name = dependency->name && !dependency->name->isEmpty() ? *dependency->name : QStringLiteral("task");
    // The action text carries the dependency's id after "remove:", so the entry identifies its
    // link even when names repeat.
    out.append({QStringLiteral("Unlink from ") + name, QStringLiteral("remove:") + dependency->id});
  }
  if (dependencies.size() > 1) out.append({QStringLiteral("Remove all dependencies"), QStringLiteral("remove_deps")});
  return out;
}

QString unlinkedMessage(const brenk::LineItem& removed) {
  return QStringLiteral("Unlinked from ") + (removed.name && !removed.name->isEmpty() ? *removed.name : QStringLiteral("task"));
}

QString removedLinksMessage(int count) {
  // Only a count of 1 is singular; 0 gives "Removed 0 links".
  return QStringLiteral("Removed ") + QString::number(count) + QStringLiteral(" link") +
         (count == 1 ? QString() : QStringLiteral("s"));
}

}  // namespace vorta::gantt
