/*
 * Pins the date arithmetic and geometry behind a Gantt chart, without drawing one. Issue dates set
 * a window of days, the window's first day turns dates into bar positions, and the bars in turn
 * give the end points of the dependency arrows. Drags go the other way, from pixels to whole days
 * to new dates. The expected positions are written out with a day column of 36 pixels and rows 36
 * pixels high, so changing either size means reworking these numbers.
 */
#include <gtest/gtest.h>

#include <memory>

#include "brenk_common/models/line_item.h"
#include "tests/support/scoped_time_zone.h"
#include "vorta/utils/gantt_timeline.h"

using namespace vorta::gantt;

namespace {

brenk::DateTime ganttUtc(const char* text) { return brenk::DateTime::parse(QString::fromLatin1(text)); }

// A null text leaves that date unset. The id doubles as the name, so the menu labels can be
// predicted from it.
Issue ganttIssue(const char* id, const char* start, const char* end) {
  auto issue = std::make_shared<brenk::LineItem>(QString::fromLatin1(id));
  issue->name = QString::fromLatin1(id);
  if (start) issue->timeStart = ganttUtc(start);
  if (end) issue->timeEnd = ganttUtc(end);
  return issue;
}

// The dependency is a separate stub that carries just an id and a name, so code that follows it
// has to find the charted issue by id. The stub has no dates, and its pointer differs from the
// row's.
void ganttDependOn(const Issue& issue, const Issue& on) {
  auto ref = std::make_shared<brenk::LineItem>(on->id);
  ref->name = on->name;
  issue->dependencyLineItems.append(ref);
}

// A date that isn't changed becomes an empty string, which lets the tables write "" for it.
QString ganttIsoOf(const std::optional<brenk::DateTime>& value) { return value ? value->toUtc().toIso8601() : QString(); }

TEST(GanttRules, WindowSpansTheRowsDatesWithTwoDaysEitherSideAndAtLeastFourteen) {
  testsupport::ScopedTimeZone zone("Pacific/Auckland");
  struct Case {
    const char* name;
    Issues rows;
    QDate start;
    QDate end;
    // Both end days count: March 8 to March 22 is 15 columns. There the dates with their margins
    // reach only March 12, so the end is moved to 14 days after the start.
    qint64 columns;
  };
  // Without any dates the window is built from this day: it starts two days before, on February
  // 27, and ends 16 days after, on March 17, which makes 19 columns.
  const QDate today(2026, 3, 1);
  const Case cases[] = {
      {"all dates on one day", {ganttIssue("a", "2026-03-10T01:00:00Z", "2026-03-10T03:00:00Z"),
                                ganttIssue("b", nullptr, "2026-03-10T04:00:00Z")},
       QDate(2026, 3, 8), QDate(2026, 3, 22), 15},
      {"no dated issue", {ganttIssue("a", nullptr, nullptr)}, QDate(2026, 2, 27), QDate(2026, 3, 17), 19},
      {"no rows", {}, QDate(2026, 2, 27), QDate(2026, 3, 17), 19},
      // A start may be the latest date and a due date the earliest.
      {"reversed issue", {ganttIssue("a", "2026-05-30T00:00:00Z", "2026-04-01T00:00:00Z")},
       QDate(2026, 3, 30), QDate(2026, 6, 1), 64},
      // 20:00 UTC is the next morning in Auckland: the local day counts.
      {"local day", {ganttIssue("a", "2026-03-10T20:00:00Z", nullptr)}, QDate(2026, 3, 9), QDate(2026, 3, 23), 15},
  };
  for (const Case& c : cases) {
    const DateWindow window = computeWindow(c.rows, today);
    EXPECT_EQ(window.start, c.start) << c.name;
    EXPECT_EQ(window.end, c.end) << c.name;
    EXPECT_EQ(window.dayCount(), c.columns) << c.name;
    EXPECT_EQ(window.width(), c.columns * kDayWidth) << c.name;
  }
}

TEST(GanttRules, BarGeometryRunsFromStartDayToDueDay) {
  testsupport::ScopedTimeZone zone("UTC");
  const QDate windowStart(2026, 3, 8);
  // This places the undated issue: March 12 is four days after the window start, so its bar starts
  // at 4 * 36.
  const brenk::DateTime now = ganttUtc("2026-03-12T15:00:00Z");
  struct Case {
    Issue issue;
    BarGeometry bar;
  };
  // A bar covers its due day too: March 10 to 12 starts two columns in and is three columns wide.
  // A single date, or a due date before the start, still gives one full column, and very long
  // spans stop at 10000 columns.
  const Case cases[] = {
      {ganttIssue("span", "2026-03-10T09:00:00Z", "2026-03-12T08:00:00Z"), {2 * 36, 3 * 36}},
      {ganttIssue("due only", nullptr, "2026-03-11T09:00:00Z"), {3 * 36, 36}},
      {ganttIssue("start only", "2026-03-09T09:00:00Z", nullptr), {36, 36}},
      {ganttIssue("undated", nullptr, nullptr), {4 * 36, 36}},
      {ganttIssue("due before start", "2026-03-12T09:00:00Z", "2026-03-09T09:00:00Z"), {4 * 36, 36}},
      {ganttIssue("longer than the cap", "2026-03-08T00:00:00Z", "2100-01-01T00:00:00Z"), {0, 10000 * 36}},
  };
  for (const Case& c : cases) EXPECT_EQ(barGeometryFor(*c.issue, windowStart, now), c.bar) << c.issue->id.toStdString();
}

TEST(GanttRules, RowsLeaveOutChildrenOfTheProjectAndSortUndatedLast) {
  Issue child = ganttIssue("child", "2026-03-01T00:00:00Z", nullptr);
  // The parent isn't among the issues below, so the child is left out for having a parent at all,
  // not because its parent is charted.
  child->parentLineItem = std::make_shared<brenk::LineItem>(QStringLiteral("parent"));
  const Issues issues{ganttIssue("undated1", nullptr, nullptr), ganttIssue("late", "2026-03-09T00:00:00Z", nullptr),
                      child, ganttIssue("due", nullptr, "2026-03-05T00:00:00Z"), ganttIssue("undated2", nullptr, nullptr)};
  auto ids = [](const Issues& rows) {
    QStringList out;
    for (const Issue& row : rows) out << row->id;
    return out;
  };
  // An issue without a start sorts by its due date, so "due" on March 5 comes before "late" on
  // March 9. Undated issues keep their input order at the end.
  EXPECT_EQ(ids(rootTasksSnapshot(issues, true)), (QStringList{"due", "late", "undated1", "undated2"}));
  EXPECT_EQ(ids(rootTasksSnapshot(issues, false)), (QStringList{"child", "due", "late", "undated1", "undated2"}));
}

TEST(GanttRules, DayLabelsTodayLineAndDragRounding) {
  const QDate start(2026, 2, 27);
  // The month is written on the window's first column and on the first of a month; the other
  // columns show just the day number.
  EXPECT_EQ(dayLabel(start, 0), QStringLiteral("Feb 27"));
  EXPECT_EQ(dayLabel(start, 1), QStringLiteral("28"));
  EXPECT_EQ(dayLabel(start, 2), QStringLiteral("Mar 1"));
  EXPECT_EQ(dayLabel(start, 3), QStringLiteral("2"));

  EXPECT_EQ(todayLineX(start, QDate(2026, 2, 26)), std::nullopt) << "today before the window has no line";
  // The line runs through the middle of the column, hence 18 on the first day and 3 * 36 + 18
  // three days later.
  EXPECT_EQ(todayLineX(start, start), std::optional<qint64>(18));
  EXPECT_EQ(todayLineX(start, QDate(2026, 3, 2)), std::optional<qint64>(3 * 36 + 18));

  // Offsets go to the nearest whole day, and halves go away from zero in both directions: 18 gives
  // 1, and -90, which is -2.5 columns, gives -3.
  const std::pair<double, int> offsets[] = {{17, 0}, {18, 1}, {-18, -1}, {-17, 0}, {53, 1}, {54, 2}, {-90, -3}};
  for (const auto& [pixels, days] : offsets) EXPECT_EQ(daysForOffset(pixels), days) << pixels;
}

TEST(GanttRules, DragCommitsWriteWholeDaysWithinTheOtherDate) {
  const brenk::DateTime now = ganttUtc("2026-03-12T15:30:00Z");
  const Issue span = ganttIssue("span", "2026-03-10T09:00:00Z", "2026-03-12T17:00:00Z");
  const Issue dueOnly = ganttIssue("due", nullptr, "2026-03-11T09:00:00Z");
  const Issue undated = ganttIssue("undated", nullptr, nullptr);
  struct Case {
    const char* name;
    DateChange change;
    const char* start;
    const char* end;
  };
  // An edge can't be dragged past the other date: five days on, the start stops one day before the
  // due time, at March 11 17:00, and the end stops one day after the start. A date that is missing
  // isn't invented by a move, but resizing the end of an undated issue counts from now.
  const Case cases[] = {
      {"move", commitMove(*span, 1), "2026-03-11T09:00:00.000Z", "2026-03-13T17:00:00.000Z"},
      {"move back", commitMove(*span, -1), "2026-03-09T09:00:00.000Z", "2026-03-11T17:00:00.000Z"},
      {"move due only", commitMove(*dueOnly, 2), "", "2026-03-13T09:00:00.000Z"},
      {"move undated", commitMove(*undated, 2), "", ""},
      {"zero days", commitMove(*span, 0), "", ""},
      {"start edge", commitResizeStart(*span, 1, now), "2026-03-11T09:00:00.000Z", ""},
      {"start edge past due", commitResizeStart(*span, 5, now), "2026-03-11T17:00:00.000Z", ""},
      {"end edge before start", commitResizeEnd(*span, -5, now), "", "2026-03-11T09:00:00.000Z"},
      {"end edge of undated", commitResizeEnd(*undated, 2, now), "", "2026-03-14T15:30:00.000Z"},
      {"start edge of due only", commitResizeStart(*dueOnly, -1, now), "2026-03-10T09:00:00.000Z", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ganttIsoOf(c.change.newStart), QString::fromLatin1(c.start)) << c.name;
    EXPECT_EQ(ganttIsoOf(c.change.newEnd), QString::fromLatin1(c.end)) << c.name;
  }
  // Only the changed date is written. A timeStart key would wrongly touch an issue that has no
  // start.
  EXPECT_EQ(dateChangeSet(commitMove(*dueOnly, 1)).dump(), R"({"timeEnd":"2026-03-12T09:00:00.000Z"})");
}

TEST(GanttRules, ArrowsGoStraightOrTakeTheDetourThroughTheMiddle) {
  // Source row 0 ends on day 5 (x 180), target row 1 starts on day 3 (x 108): the detour.
  const DependencyEdge detour{QPointF(180, 18), QPointF(108, 54)};
  // The line leaves the source 8 pixels to the right, crosses at y 36, halfway between the rows,
  // and comes back to x 94 so that it can enter the target from the left. It stops at 102, leaving
  // 6 pixels for the head.
  const QPainterPath around = arrowPath(detour);
  QList<QPointF> points;
  for (int i = 0; i < around.elementCount(); ++i) points << QPointF(around.elementAt(i));
  EXPECT_EQ(points, (QList<QPointF>{{180, 18}, {188, 18}, {188, 36}, {94, 36}, {94, 54}, {102, 54}}));

  // Here the target lies to the right, so one vertical stretch at x 80 is enough. The line again
  // ends 6 pixels short of the target.
  const QPainterPath straight = arrowPath(DependencyEdge{QPointF(72, 54), QPointF(144, 18)});
  points.clear();
  for (int i = 0; i < straight.elementCount(); ++i) points << QPointF(straight.elementAt(i));
  EXPECT_EQ(points, (QList<QPointF>{{72, 54}, {80, 54}, {80, 18}, {138, 18}}));

  // The tip touches the target, and the base lies 6 pixels back, 4 above and 4 below the line.
  const QPainterPath head = arrowHead(detour);
  EXPECT_EQ(QPointF(head.elementAt(0)), QPointF(108, 54));
  EXPECT_EQ(QPointF(head.elementAt(1)), QPointF(102, 50));
  EXPECT_EQ(QPointF(head.elementAt(2)), QPointF(102, 58));

  // Edges come from row i's dependencies on charted rows; an uncharted one has none.
  const Issue a = ganttIssue("a", "2026-03-10T09:00:00Z", "2026-03-12T09:00:00Z");
  const Issue b = ganttIssue("b", "2026-03-11T09:00:00Z", "2026-03-11T09:00:00Z");
  ganttDependOn(b, a);
  ganttDependOn(b, ganttIssue("elsewhere", nullptr, nullptr));
  // The bars match the rows by index. Row 0 ends at 72 + 108 = 180 and row 1 starts at 108; the y
  // values 18 and 54 are the middles of the two rows.
  const QList<BarGeometry> bars{{72, 108}, {108, 36}};
  EXPECT_EQ(dependencyEdges({a, b}, bars), (QList<DependencyEdge>{{QPointF(180, 18), QPointF(108, 54)}}));
}

TEST(GanttRules, LinkChecksAndMenuEntries) {
  const Issue a = ganttIssue("a", nullptr, nullptr);
  const Issue b = ganttIssue("b", nullptr, nullptr);
  const Issue c = ganttIssue("c", nullptr, nullptr);
  ganttDependOn(a, b);
  ganttDependOn(b, c);
  const Issues rows{a, b, c};
  // The first argument is the issue to depend on and the second is the one that would get the
  // dependency. Only a direct reverse link is refused as a cycle, so c depending on a passes even
  // though a already reaches c through b.
  EXPECT_EQ(checkLink("b", *a, rows), LinkCheck::alreadyLinked);
  EXPECT_EQ(checkLink("a", *b, rows), LinkCheck::wouldCreateCycle) << "the direct reverse";
  EXPECT_EQ(checkLink("a", *c, rows), LinkCheck::write) << "a loop of three is allowed";
  EXPECT_EQ(checkLink("x", *c, rows), LinkCheck::sourceNotCharted);

  auto labels = [](const Issue& issue) {
    QStringList out;
    // A separator is an entry with an empty label, shown as "-" here.
    for (const MenuEntry& entry : contextMenuEntries(*issue)) out << (entry.label.isEmpty() ? "-" : entry.label);
    return out;
  };
  EXPECT_EQ(labels(c), (QStringList{"Open details"}));
  EXPECT_EQ(labels(a), (QStringList{"Open details", "-", "Unlink from b"}));
  // This changes a, so the menu with one dependency has to be checked first. The second one has no
  // name and is called "task", and having two brings up the entry that removes them all.
  ganttDependOn(a, ganttIssue("", nullptr, nullptr));
  EXPECT_EQ(labels(a), (QStringList{"Open details", "-", "Unlink from b", "Unlink from task", "Remove all dependencies"}));
  EXPECT_EQ(contextMenuEntries(*a).at(2).value, QStringLiteral("remove:b"));
  EXPECT_EQ(contextMenuEntries(*a).last().value, QStringLiteral("remove_deps"));

  EXPECT_EQ(removedLinksMessage(3), QStringLiteral("Removed 3 links"));
  EXPECT_EQ(removedLinksMessage(1), QStringLiteral("Removed 1 link"));
}

}  // namespace
