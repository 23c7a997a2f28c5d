#include "brenk_common/documents/number_formats.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace brenk::documents {

FormatKind builtInFormatKind(int id) {
  if (id == 14 || id == 15 || id == 16 || id == 17 || (id >= 27 && id <= 31) || (id >= 34 && id <= 36) || (id >= 50 && id <= 58)) {
    return FormatKind::date;
  }
  if (id == 22) return FormatKind::dateTime;
  if (id == 46) return FormatKind::elapsed;  // [h]:mm:ss
  if ((id >= 18 && id <= 21) || id == 45 || id == 47 || id == 32 || id == 33) return FormatKind::time;
  return FormatKind::plain;
}

// Date and time parts of a format code, outside quoted text, escapes and [colour] sections; an
// elapsed-time part ([h], [mm], [ss]) counts whole days into the hours, minutes or seconds.
FormatKind customFormatKind(const QString& code) {
  bool date = false;
  bool time = false;
  bool elapsed = false;
  bool quoted = false;
  bool bracket = false;
  for (qsizetype i = 0; i < code.size(); ++i) {
    const QChar c = code.at(i);
    if (quoted) {
      if (c == u'"') quoted = false;
      continue;
    }
    if (bracket) {
      // "[h]", "[hh]", "[mm]", "[ss]": nothing but one of those letters up to the bracket.
      const QChar lower = c.toLower();
      if (lower == u'h' || lower == u'm' || lower == u's') {
        qsizetype end = i;
        while (end < code.size() && code.at(end).toLower() == lower) ++end;
        if (end < code.size() && code.at(end) == u']' && code.at(i - 1) == u'[') elapsed = true;
      }
      if (c == u']') bracket = false;
      continue;
    }
    if (c == u'"') {
      quoted = true;
    } else if (c == u'[') {
      bracket = true;
    } else if (c == u'\\' || c == u'_' || c == u'*') {
      ++i;
    } else if (c == u';') {
      break;  // the first section decides
    } else if (code.mid(i, 5).compare(QLatin1String("AM/PM"), Qt::CaseInsensitive) == 0) {
      time = true;  // a 12-hour clock's half of the day is a time part, alone too
      i += 4;
    } else if (code.mid(i, 3).compare(QLatin1String("A/P"), Qt::CaseInsensitive) == 0) {
      time = true;
      i += 2;
    } else {
      const QChar lower = c.toLower();
      if (lower == u'y' || lower == u'd') date = true;
      if (lower == u'h' || lower == u's') time = true;
    }
  }
  if (date) return time || elapsed ? FormatKind::dateTime : FormatKind::date;
  if (elapsed) return FormatKind::elapsed;
  return time ? FormatKind::time : FormatKind::plain;
}

constexpr qint64 kMsPerDay = 86400000;
// The last day the format can hold (9999-12-31 in the 1900 system).
constexpr double kLastSerial = 2958465.0;

CellValue dateCell(double serial, FormatKind kind, bool date1904) {
  // Elapsed time counts below zero as well ("-1:30"); dates and times of day do not.
  if (kind == FormatKind::elapsed) {
    if (!(std::fabs(serial) <= kLastSerial)) return CellValue::ofNumber(serial);
    return CellValue::ofMoment(CellValue::Kind::duration, std::llround(serial * kMsPerDay));
  }
  if (!(serial >= 0 && serial <= kLastSerial)) return CellValue::ofNumber(serial);
  const qint64 totalMs = std::llround(serial * kMsPerDay);
  if (kind == FormatKind::time) return CellValue::ofMoment(CellValue::Kind::time, totalMs % kMsPerDay);
  // The 1900 system counts a 29 February 1900 that never was: serials before it are a day later.
  QDate base = date1904 ? QDate(1904, 1, 1) : (serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30));
  const qint64 baseMs = base.startOfDay(Qt::UTC).toMSecsSinceEpoch();
  return CellValue::ofMoment(kind == FormatKind::date ? CellValue::Kind::date : CellValue::Kind::dateTime, baseMs + totalMs);
}

}  // namespace brenk::documents
