#pragma once

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <optional>
#include <string_view>

namespace brenk {

// An instant with microsecond precision and a flag telling whether it is shown in UTC or in
// local time. Equality compares the instant and the flag; ordering compares instants only.
class DateTime {
 public:
  DateTime() = default;
  static DateTime fromMicrosecondsSinceEpoch(qint64 us, bool utc = false) { return DateTime(us, utc); }
  static DateTime fromMillisecondsSinceEpoch(qint64 ms, bool utc = false) { return DateTime(ms * 1000, utc); }
  static DateTime fromQDateTime(const QDateTime& dt);
  // Builds a local (utc = false) or UTC wall-clock time.
  static DateTime fromParts(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                            int millisecond = 0, int microsecond = 0, bool utc = false);
  // The system's current time, local.
  static DateTime now();

  // Years a text may name: every instant of them (months and days carried included) is held.
  static constexpr qint64 kLatestYear = 280000;
  static constexpr qint64 kEarliestYear = -280000;

  // ISO-8601: a date alone, or a date and time with optional fraction and an optional "Z" or
  // numeric offset; without a zone the text is local time; a year outside kEarliestYear to
  // kLatestYear is no date. Raises FormatError on bad text.
  static DateTime parse(const QString& text);
  static std::optional<DateTime> tryParse(const QString& text);
  // The same, read from UTF-8 text (as JSON holds it) without making a QString of it.
  static DateTime parseUtf8(std::string_view text);
  static std::optional<DateTime> tryParseUtf8(std::string_view text);

  qint64 microsecondsSinceEpoch() const { return us_; }
  qint64 millisecondsSinceEpoch() const;
  bool isUtc() const { return utc_; }
  DateTime toUtc() const { return DateTime(us_, true); }
  DateTime toLocal() const { return DateTime(us_, false); }
  QDateTime toQDateTime() const;

  DateTime addMicroseconds(qint64 us) const { return DateTime(us_ + us, utc_); }
  DateTime addMilliseconds(qint64 ms) const { return DateTime(us_ + ms * 1000, utc_); }
  DateTime addSeconds(qint64 s) const { return DateTime(us_ + s * 1000000, utc_); }
  // this - other, in microseconds.
  qint64 microsecondsSince(const DateTime& other) const { return us_ - other.us_; }

  // Extended ISO-8601 text with milliseconds (and microseconds when non-zero); "Z" for UTC,
  // no zone for local time.
  QString toIso8601() const;

  // Offset of local time from UTC at this instant, in seconds.
  int localOffsetSeconds() const;

  friend bool operator==(const DateTime& a, const DateTime& b) { return a.us_ == b.us_ && a.utc_ == b.utc_; }
  friend bool operator!=(const DateTime& a, const DateTime& b) { return !(a == b); }
  bool isBefore(const DateTime& o) const { return us_ < o.us_; }
  bool isAfter(const DateTime& o) const { return us_ > o.us_; }
  bool isAtSameMomentAs(const DateTime& o) const { return us_ == o.us_; }
  friend bool operator<(const DateTime& a, const DateTime& b) { return a.us_ < b.us_; }
  friend bool operator>(const DateTime& a, const DateTime& b) { return a.us_ > b.us_; }
  friend bool operator<=(const DateTime& a, const DateTime& b) { return a.us_ <= b.us_; }
  friend bool operator>=(const DateTime& a, const DateTime& b) { return a.us_ >= b.us_; }

 private:
  DateTime(qint64 us, bool utc) : us_(us), utc_(utc) {}
  qint64 us_ = 0;
  bool utc_ = false;
};

}  // namespace brenk
