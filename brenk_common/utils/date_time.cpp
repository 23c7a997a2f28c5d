#include "brenk_common/utils/date_time.h"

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

namespace {

// The fields of an ISO-8601 text as the grammar of DateTime::tryParse spells them, as written
// (no range checks): the date, the optional time, its fraction's digits and the zone.
struct IsoFields {
  qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  QStringView fraction;
  bool zoned = false;        // "Z" or an offset
  qint64 offsetMinutes = 0;  // east of UTC
};

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

qint64 digitsValue(QStringView digits) {
  qint64 value = 0;
  for (const QChar c : digits) value = value * 10 + (c.unicode() - u'0');
  return value;
}

// Reads `text` from `at` after the year: "-?DD-?DD", then optionally a time
// "[ T]HH(:?MM(:?SS([.,]D+)?)?)?" with a zone "( ?[zZ]| ?[-+]HH(:?MM)?)", to the end.
bool readIsoRest(QStringView text, qsizetype at, IsoFields& f) {
  const qsizetype n = text.size();
  const auto twoDigits = [&](qint64& out) {
    if (at + 2 > n || !isAsciiDigit(text[at]) || !isAsciiDigit(text[at + 1])) return false;
    out = digitsValue(text.sliced(at, 2));
    at += 2;
    return true;
  };
  if (at < n && text[at] == u'-') ++at;
  if (!twoDigits(f.month)) return false;
  if (at < n && text[at] == u'-') ++at;
  if (!twoDigits(f.day)) return false;
  if (at == n) return true;
  if (text[at] != u' ' && text[at] != u'T') return false;
  ++at;
  if (!twoDigits(f.hour)) return false;
  // Minutes and seconds: an optional colon, then two digits (the group is left out when they
  // are not there, and then what follows must be the zone or the end).
  const auto optionalPart = [&](qint64& out) {
    const qsizetype from = at;
    if (at < n && text[at] == u':') ++at;
    if (twoDigits(out)) return true;
    at = from;
    return false;
  };
  if (optionalPart(f.minute) && optionalPart(f.second) && at < n && (text[at] == u'.' || text[at] == u',')) {
    const qsizetype from = at + 1;
    qsizetype end = from;
    while (end < n && isAsciiDigit(text[end])) ++end;
    if (end > from) {
      f.fraction = text.sliced(from, end - from);
      at = end;
    }
  }
  if (at == n) return true;
  qsizetype zone = at;
  if (text[zone] == u' ') ++zone;
  if (zone < n && (text[zone] == u'z' || text[zone] == u'Z')) {
    f.zoned = true;
    return zone + 1 == n;
  }
  if (zone >= n || (text[zone] != u'-' && text[zone] != u'+')) return false;
  const qint64 sign = text[zone] == u'-' ? -1 : 1;
  at = zone + 1;
  qint64 hours = 0, minutes = 0;
  if (!twoDigits(hours)) return false;
  optionalPart(minutes);
  f.zoned = true;
  f.offsetMinutes = sign * (hours * 60 + minutes);
  return at == n;
}

// The fields of an ISO-8601 text, or none when it is none. The year takes the most digits (six
// down to four) that leave a readable rest; one line break may end the text.
std::optional<IsoFields> readIsoFields(QStringView text) {
  if (text.endsWith(u'\n')) text.chop(1);
  qsizetype at = 0;
  qint64 sign = 1;
  if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
    sign = text[0] == u'-' ? -1 : 1;
    at = 1;
  }
  qsizetype digits = 0;
  while (digits < 6 && at + digits < text.size() && isAsciiDigit(text[at + digits])) ++digits;
  for (qsizetype length = digits; length >= 4; --length) {
    IsoFields fields;
    if (!readIsoRest(text, at + length, fields)) continue;
    fields.year = sign * digitsValue(text.sliced(at, length));
    return fields;
  }
  return std::nullopt;
}

}  // namespace

std::optional<DateTime> DateTime::tryParse(const QString& text) {
  const std::optional<IsoFields> parsed = readIsoFields(text);
  if (!parsed) return std::nullopt;
  const IsoFields& f = *parsed;
  qint64 micro = 0;
  if (!f.fraction.isEmpty()) {
    QString six = f.fraction.left(6).toString();
    while (six.size() < 6) six.append(QLatin1Char('0'));
    micro = six.toLongLong();
  }
  qint64 wall = wallMicros(f.year, f.month, f.day, f.hour, f.minute, f.second, micro);
  if (!f.zoned) return DateTime(localWallToInstant(wall), false);
  wall -= f.offsetMinutes * 60 * kUsPerSecond;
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
