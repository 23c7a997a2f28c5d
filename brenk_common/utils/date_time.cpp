#include "brenk_common/utils/date_time.h"

#include "brenk_common/error/errors.h"

#include <algorithm>
#include <string_view>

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

// The wall-clock fields `offsetSeconds` east of UTC at the instant `us`; the day and the time of
// day are carried apart, so an instant at either end of the range takes any offset.
Civil civilFromMicros(qint64 us, qint64 offsetSeconds) {
  qint64 days = floorDivDateTime(us, kUsPerDay);
  qint64 rem = floorMod(us, kUsPerDay) + offsetSeconds * kUsPerSecond;
  days += floorDivDateTime(rem, kUsPerDay);
  rem = floorMod(rem, kUsPerDay);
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
  qint64 micro = 0;          // the fraction's first six digits, as microseconds
  bool zoned = false;        // "Z" or an offset
  qint64 offsetMinutes = 0;  // east of UTC
};

// The grammar is ASCII only, so UTF-8 bytes and UTF-16 units are read alike: a unit outside
// ASCII matches none of its characters, in either form.
template <typename Char>
bool isAsciiDigit(Char c) {
  return c >= Char('0') && c <= Char('9');
}

template <typename Char>
qint64 digitsValue(std::basic_string_view<Char> digits) {
  qint64 value = 0;
  for (const Char c : digits) value = value * 10 + (c - Char('0'));
  return value;
}

// Reads `text` from `at` after the year: "-?DD-?DD", then optionally a time
// "[ T]HH(:?MM(:?SS([.,]D+)?)?)?" with a zone "( ?[zZ]| ?[-+]HH(:?MM)?)", to the end.
template <typename Char>
bool readIsoRest(std::basic_string_view<Char> text, size_t at, IsoFields& f) {
  const size_t n = text.size();
  const auto twoDigits = [&](qint64& out) {
    if (at + 2 > n || !isAsciiDigit(text[at]) || !isAsciiDigit(text[at + 1])) return false;
    out = digitsValue(text.substr(at, 2));
    at += 2;
    return true;
  };
  if (at < n && text[at] == Char('-')) ++at;
  if (!twoDigits(f.month)) return false;
  if (at < n && text[at] == Char('-')) ++at;
  if (!twoDigits(f.day)) return false;
  if (at == n) return true;
  if (text[at] != Char(' ') && text[at] != Char('T')) return false;
  ++at;
  if (!twoDigits(f.hour)) return false;
  // Minutes and seconds: an optional colon, then two digits (the group is left out when they
  // are not there, and then what follows must be the zone or the end).
  const auto optionalPart = [&](qint64& out) {
    const size_t from = at;
    if (at < n && text[at] == Char(':')) ++at;
    if (twoDigits(out)) return true;
    at = from;
    return false;
  };
  if (optionalPart(f.minute) && optionalPart(f.second) && at < n && (text[at] == Char('.') || text[at] == Char(','))) {
    const size_t from = at + 1;
    size_t end = from;
    while (end < n && isAsciiDigit(text[end])) ++end;
    if (end > from) {
      // Digits past the sixth are dropped; fewer are read as if followed by zeros.
      const size_t kept = std::min<size_t>(end - from, 6);
      f.micro = digitsValue(text.substr(from, kept));
      for (size_t i = kept; i < 6; ++i) f.micro *= 10;
      at = end;
    }
  }
  if (at == n) return true;
  size_t zone = at;
  if (text[zone] == Char(' ')) ++zone;
  if (zone < n && (text[zone] == Char('z') || text[zone] == Char('Z'))) {
    f.zoned = true;
    return zone + 1 == n;
  }
  if (zone >= n || (text[zone] != Char('-') && text[zone] != Char('+'))) return false;
  const qint64 sign = text[zone] == Char('-') ? -1 : 1;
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
template <typename Char>
std::optional<IsoFields> readIsoFields(std::basic_string_view<Char> text) {
  if (!text.empty() && text.back() == Char('\n')) text.remove_suffix(1);
  size_t at = 0;
  qint64 sign = 1;
  if (!text.empty() && (text[0] == Char('+') || text[0] == Char('-'))) {
    sign = text[0] == Char('-') ? -1 : 1;
    at = 1;
  }
  size_t digits = 0;
  while (digits < 6 && at + digits < text.size() && isAsciiDigit(text[at + digits])) ++digits;
  for (size_t length = digits; length >= 4; --length) {
    IsoFields fields;
    if (!readIsoRest(text, at + length, fields)) continue;
    fields.year = sign * digitsValue(text.substr(at, length));
    return fields;
  }
  return std::nullopt;
}

// The fields of a text in the form the service writes every date in, "2024-05-01T09:30:00.000Z",
// read at once (the same fields the grammar above reads from it); none for any other text.
template <typename Char>
std::optional<IsoFields> readServiceIsoForm(std::basic_string_view<Char> text) {
  static constexpr std::string_view kShape = "0000-00-00T00:00:00.000Z";  // 0: a digit
  if (text.size() != kShape.size()) return std::nullopt;
  for (size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == '0' ? !isAsciiDigit(text[i]) : text[i] != Char(kShape[i])) return std::nullopt;
  }
  IsoFields f;
  f.year = digitsValue(text.substr(0, 4));
  f.month = digitsValue(text.substr(5, 2));
  f.day = digitsValue(text.substr(8, 2));
  f.hour = digitsValue(text.substr(11, 2));
  f.minute = digitsValue(text.substr(14, 2));
  f.second = digitsValue(text.substr(17, 2));
  f.micro = digitsValue(text.substr(20, 3)) * 1000;
  f.zoned = true;
  return f;
}

template <typename Char>
std::optional<DateTime> dateTimeOfText(std::basic_string_view<Char> text) {
  std::optional<IsoFields> parsed = readServiceIsoForm(text);
  if (!parsed) parsed = readIsoFields(text);
  if (!parsed) return std::nullopt;
  const IsoFields& f = *parsed;
  // Six year digits reach far past what microseconds since 1970 hold.
  if (f.year < DateTime::kEarliestYear || f.year > DateTime::kLatestYear) return std::nullopt;
  qint64 wall = wallMicros(f.year, f.month, f.day, f.hour, f.minute, f.second, f.micro);
  if (f.zoned) wall -= f.offsetMinutes * 60 * kUsPerSecond;
  // Months, days, hours and the zone carry on into the year written back ("-280000-00-00" is
  // -280001-11-30), which must be one this reader takes too.
  const qint64 writtenYear = civilFromMicros(wall, 0).year;
  if (writtenYear < DateTime::kEarliestYear || writtenYear > DateTime::kLatestYear) return std::nullopt;
  if (!f.zoned) return DateTime::fromMicrosecondsSinceEpoch(localWallToInstant(wall), false);
  return DateTime::fromMicrosecondsSinceEpoch(wall, true);
}

}  // namespace

std::optional<DateTime> DateTime::tryParse(const QString& text) {
  return dateTimeOfText(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

std::optional<DateTime> DateTime::tryParseUtf8(std::string_view text) { return dateTimeOfText(text); }

DateTime DateTime::parse(const QString& text) {
  if (auto parsed = tryParse(text)) return *parsed;
  throw FormatError(QStringLiteral("Invalid date format\n") + text);
}

DateTime DateTime::parseUtf8(std::string_view text) {
  if (auto parsed = tryParseUtf8(text)) return *parsed;
  return parse(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));  // raises with the text
}

QString DateTime::toIso8601() const {
  const Civil c = civilFromMicros(us_, utc_ ? 0 : localOffsetSeconds());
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
