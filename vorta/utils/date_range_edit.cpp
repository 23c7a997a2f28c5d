/*
 * Compares, labels and prepares for saving the start and due dates of an issue. Comparisons go by
 * local calendar day through localDateOf, so the time of day does not sway them, while saved dates
 * are written as UTC instants. dateRangeUpdatePayload runs putDate once for each end, and the
 * changed flags it is given decide what enters the update.
 */
#include "vorta/utils/date_range_edit.h"

#include <QDate>

#include "vorta/utils/date_labels.h"

namespace vorta {

bool sameLocalDay(const std::optional<brenk::DateTime>& a, const std::optional<brenk::DateTime>& b) {
  if (!a && !b) return true;
  if (!a || !b) return false;
  return localDateOf(*a) == localDateOf(*b);
}

namespace {

void putDate(DateRangeUpdate& out, const char* key, bool changed, const std::optional<brenk::DateTime>& date) {
  if (!changed) return;
  // A changed date lands in just one map: its value in set, or its key in remove when it was
  // cleared.
  if (date) {
    out.set[key] = date->toUtc().toIso8601().toStdString();
  } else {
    out.remove[key] = true;
  }
}

}  // namespace

DateRangeUpdate dateRangeUpdatePayload(const DateRangeEditResult& result) {
  DateRangeUpdate out;
  putDate(out, "timeStart", result.startChanged, result.start);
  putDate(out, "timeEnd", result.endChanged, result.end);
  return out;
}

DueState dueStateOf(const std::optional<brenk::DateTime>& due, const brenk::Clock& clock) {
  if (!due) return DueState::none;
  const QDate day = localDateOf(*due);
  const QDate today = localDateOf(clock.now());
  if (day < today) return DueState::overdue;
  if (day == today) return DueState::today;
  return DueState::later;
}

QString dateRangeLabel(const std::optional<brenk::DateTime>& start, const std::optional<brenk::DateTime>& end,
                       const brenk::Clock& clock) {
  if (!start && !end) return QStringLiteral("Set dates");
  // With both missing handled above, a missing end means the start is present and can be
  // dereferenced.
  if (!end) return QStringLiteral("From ") + formatShortDate(*start, clock);
  if (!start) return QStringLiteral("Due ") + formatShortDate(*end, clock);
  const QDate from = localDateOf(*start);
  const QDate to = localDateOf(*end);
  // The year must match too, or Mar 2024 to Mar 2025 would collapse into a single month.
  if (from.year() == to.year() && from.month() == to.month()) {
    return monthAbbreviation(from.month()) + QLatin1Char(' ') + QString::number(from.day()) + QChar(0x2013) +
           QString::number(to.day());
  }
  return formatShortDate(*start, clock) + QStringLiteral(" \u2192 ") + formatShortDate(*end, clock);
}

brenk::DateTime localDayStart(int year, int month, int day) { return brenk::DateTime::fromParts(year, month, day); }

}  // namespace vorta
