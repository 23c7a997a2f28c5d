/*
 * Turns typed cells into the text shown for them. cellText chooses by kind and passes numbers to
 * numberText; dates are read as milliseconds since the epoch in UTC, while times and durations are
 * plain milliseconds rounded to whole seconds first.
 */
#include "brenk_common/documents/spreadsheet_workbook.h"

#include <QDateTime>
#include <QTime>
#include <charconv>
#include <cmath>

namespace brenk::documents {

QString numberText(double value) {
  // Whole values below 1e15 fit a qint64 exactly, so 3.0 reads "3"; the finite test keeps NaN and
  // infinities from the cast.
  if (std::isfinite(value) && value == std::floor(value) && std::fabs(value) < 1e15) {
    return QString::number(static_cast<qint64>(value));
  }
  char buffer[64];
  // Gives the shortest text that reads back as the same double. No terminating null is written, so
  // the length comes from result.ptr.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return QString::fromLatin1(buffer, static_cast<qsizetype>(result.ptr - buffer));
}

namespace {

// Milliseconds to whole seconds, halves away from zero.
qint64 nearestSecond(qint64 msecs) { return msecs < 0 ? -((-msecs + 500) / 1000) : (msecs + 500) / 1000; }

}  // namespace

QString cellText(const CellValue& cell) {
  switch (cell.kind) {
    case CellValue::Kind::empty:
      return {};
    case CellValue::Kind::text:
      return cell.text;
    case CellValue::Kind::number:
      return numberText(cell.number);
    case CellValue::Kind::boolean:
      return cell.boolean ? QStringLiteral("true") : QStringLiteral("false");
    case CellValue::Kind::date:
    case CellValue::Kind::dateTime:
      return QDateTime::fromMSecsSinceEpoch(cell.msecs, Qt::UTC).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
             QLatin1Char('Z');
    // Rounding can reach the next midnight: 86399600 ms gives 86400 s, which wraps to "00:00:00".
    // Adding a day before the second modulo brings negative values into range, so -1 s becomes
    // "23:59:59".
    case CellValue::Kind::time: {
      // Shown to the nearest second, as spreadsheet programs show a format without fractions.
      const qint64 seconds = ((nearestSecond(cell.msecs) % 86400) + 86400) % 86400;
      return QTime::fromMSecsSinceStartOfDay(static_cast<int>(seconds * 1000)).toString(QStringLiteral("HH:mm:ss"));
    }
    case CellValue::Kind::duration: {
      // The size is rounded without its sign, which is put back in front: -5400000 ms gives
      // "-01:30:00". Hours don't wrap at a day, so 90000 s reads "25:00:00".
      const qint64 seconds = nearestSecond(cell.msecs < 0 ? -cell.msecs : cell.msecs);
      return (cell.msecs < 0 ? QStringLiteral("-") : QString()) + QStringLiteral("%1:%2:%3")
                                                                      .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                                                      .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                                                                      .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
  }
  return {};
}

}  // namespace brenk::documents
