#include "brenk_common/utils/date_time.h"

#include <QRegularExpression>

#include "brenk_common/error/errors.h"

namespace brenk {

namespace {

constexpr qint64 kUsPerSecond = 1000000;
constexpr qint64 kUsPerDay = 86400 * kUsPerSecond;

qint64 floorDivDateTime(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }
qint64 floorMod(qint64 a, qint64 b) { return a - floorDivDateTime(a, b) * b; }

// Days since 1970-01-01 of a proleptic Gregorian date (month 1..12).
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
  y -= m <= 2;
  const qint64 era = floorDivDateTime(y, 400);
  const qint64 yoe = y - era * 400;
  const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  qint64 year;
  int month, day, hour, minute, second, micro;
};

Civil civilFromMicros(qint64 us) {
  const qint64 days = floorDivDateTime(us, kUsPerDay);
  qint64 rem = floorMod(us, kUsPerDay);
  const qint64 z = days + 719468;
  const qint64 era = floorDivDateTime(z, 146097);
  const qint64 doe = z - era * 146097;
  const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const qint64 mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const qint64 y = yoe + era * 400 + (m <= 2);
  Civil c{y, m, d, 0, 0, 0, 0};
  c.hour = static_cast<int>(rem / (3600 * kUsPerSecond));
  rem %= 3600 * kUsPerSecond;
  c.minute = static_cast<int>(rem / (60 * kUsPerSecond));
  rem %= 60 * kUsPerSecond;
  c.second = static_cast<int>(rem / kUsPerSecond);
  c.micro = static_cast<int>(rem % kUsPerSecond);
  return c;
}

// Wall-clock fields (months and days may overflow and are carried) as microseconds on a UTC
// axis.
qint64 wallMicros(qint64 year, qint64 month, qint64 day, qint64 hour, qint64 minute, qint64 second,
                  qint64 micro) {
  const qint64 m0 = month - 1;
  year += floorDivDateTime(m0, 12);
  month = floorMod(m0, 12) + 1;
  const qint64 days = daysFromCivil(year, month, 1) + (day - 1);
  return days * kUsPerDay + ((hour * 60 + minute) * 60 + second) * kUsPerSecond + micro;
}

// Interprets a wall-clock time as local time and gives the instant.
qint64 localWallToInstant(qint64 wallUs) {
  const qint64 wallMs = floorDivDateTime(wallUs, 1000);
  const qint64 subMs = floorMod(wallUs, 1000);
  const QDateTime asUtc = QDateTime::fromMSecsSinceEpoch(wallMs, Qt::UTC);
  const QDateTime local(asUtc.date(), asUtc.time(), Qt::LocalTime);
  return local.toMSecsSinceEpoch() * 1000 + subMs;
}

// Writes `v` (not negative, at most `width` digits) as `width` zero-padded decimal digits at
// `out`; gives the end. Dates are written for every record field, so no formatting machinery.
char* putDigits(char* out, qint64 v, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return out + width;
}

}  // namespace

DateTime DateTime::fromQDateTime(const QDateTime& dt) {
  return DateTime(dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC);
}

DateTime DateTime::fromParts(int year, int month, int day, int hour, int minute, int second,
                             int millisecond, int microsecond, bool utc) {
  const qint64 wall = wallMicros(year, month, day, hour, minute, second,
                                 static_cast<qint64>(millisecond) * 1000 + microsecond);
  return DateTime(utc ? wall : localWallToInstant(wall), utc);
}

DateTime DateTime::now() {
  return DateTime(QDateTime::currentMSecsSinceEpoch() * 1000, false);
}

qint64 DateTime::millisecondsSinceEpoch() const { return floorDivDateTime(us_, 1000); }

QDateTime DateTime::toQDateTime() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), utc_ ? Qt::UTC : Qt::LocalTime);
}

int DateTime::localOffsetSeconds() const {
  return QDateTime::fromMSecsSinceEpoch(millisecondsSinceEpoch(), Qt::LocalTime).offsetFromUtc();
}

std::optional<DateTime> DateTime::tryParse(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  auto num = [&](int group) -> qint64 {
    const QString g = m.captured(group);
    return g.isEmpty() ? 0 : g.toLongLong();
  };
  const qint64 year = num(1);
  const qint64 month = num(2);
  const qint64 day = num(3);
  const qint64 hour = num(4);
  const qint64 minute = num(5);
  const qint64 second = num(6);
  qint64 micro = 0;
  const QString fraction = m.captured(7);
  if (!fraction.isEmpty()) {
    QString six = fraction.left(6);
    while (six.size() < 6) six.append(QLatin1Char('0'));
    micro = six.toLongLong();
  }
  qint64 wall = wallMicros(year, month, day, hour, minute, second, micro);
  const QString zone = m.captured(8);
  if (zone.isEmpty()) return DateTime(localWallToInstant(wall), false);
  if (!m.captured(9).isEmpty()) {
    const qint64 sign = m.captured(9) == QLatin1String("-") ? -1 : 1;
    const qint64 offsetMinutes = num(10) * 60 + num(11);
    wall -= sign * offsetMinutes * 60 * kUsPerSecond;
  }
  return DateTime(wall, true);
}

DateTime DateTime::parse(const QString& text) {
  if (auto parsed = tryParse(text)) return *parsed;
  throw FormatError(QStringLiteral("Invalid date format\n") + text);
}

QString DateTime::toIso8601() const {
  const qint64 wall = utc_ ? us_ : us_ + static_cast<qint64>(localOffsetSeconds()) * kUsPerSecond;
  const Civil c = civilFromMicros(wall);
  // Years past 9999 or before 0 take a sign and six digits (every year a DateTime can hold fits).
  char text[40];
  char* at = text;
  if (c.year >= 0 && c.year <= 9999) {
    at = putDigits(at, c.year, 4);
  } else {
    *at++ = c.year < 0 ? '-' : '+';
    at = putDigits(at, qAbs(c.year), 6);
  }
  *at++ = '-';
  at = putDigits(at, c.month, 2);
  *at++ = '-';
  at = putDigits(at, c.day, 2);
  *at++ = 'T';
  at = putDigits(at, c.hour, 2);
  *at++ = ':';
  at = putDigits(at, c.minute, 2);
  *at++ = ':';
  at = putDigits(at, c.second, 2);
  *at++ = '.';
  at = putDigits(at, c.micro / 1000, 3);
  if (c.micro % 1000 != 0) at = putDigits(at, c.micro % 1000, 3);
  if (utc_) *at++ = 'Z';
  const QString out = QString::fromLatin1(text, at - text);
  return out;
}

}  // namespace brenk
