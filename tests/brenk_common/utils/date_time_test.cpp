#include <gtest/gtest.h>

#include <QRegularExpression>
#include <array>
#include <optional>

#include "brenk_common/utils/date_time.h"
#include "brenk_common/error/errors.h"

using namespace brenk;

namespace {
// Runs the body with the process time zone set to `tz`.
class ZoneScope {
 public:
  explicit ZoneScope(const char* tz) : old_(qgetenv("TZ")) {
    qputenv("TZ", tz);
    tzset();
  }
  ~ZoneScope() {
    if (old_.isEmpty()) qunsetenv("TZ"); else qputenv("TZ", old_);
    tzset();
  }

 private:
  QByteArray old_;
};
}  // namespace

TEST(DateTime, FormatsUtcWithMillisecondsAndMicroseconds) {
  EXPECT_EQ(DateTime::fromParts(2024, 5, 1, 9, 30, 0, 0, 0, true).toIso8601(), QStringLiteral("2024-05-01T09:30:00.000Z"));
  EXPECT_EQ(DateTime::fromParts(2024, 5, 1, 9, 30, 0, 12, 345, true).toIso8601(),
            QStringLiteral("2024-05-01T09:30:00.012345Z"));
  // Years beyond four digits, and before year 0, take a sign and six digits.
  EXPECT_EQ(DateTime::fromParts(10000, 12, 31, 23, 59, 59, 999, 1, true).toIso8601(),
            QStringLiteral("+010000-12-31T23:59:59.999001Z"));
  EXPECT_EQ(DateTime::fromParts(-1, 1, 1, 0, 0, 0, 0, 0, true).toIso8601(), QStringLiteral("-000001-01-01T00:00:00.000Z"));
  EXPECT_EQ(DateTime::fromParts(7, 3, 4, 5, 6, 7, 8, 0, false).toIso8601(), QStringLiteral("0007-03-04T05:06:07.008"));
}

TEST(DateTime, LocalTimeConvertsToUtcInAZoneAhead) {
  ZoneScope zone("Pacific/Auckland");  // UTC+12 on 1 May (no daylight saving then)
  const DateTime local = DateTime::fromParts(2024, 5, 1, 9, 30);
  EXPECT_FALSE(local.isUtc());
  EXPECT_EQ(local.toUtc().toIso8601(), QStringLiteral("2024-04-30T21:30:00.000Z"));
  EXPECT_EQ(local.toIso8601(), QStringLiteral("2024-05-01T09:30:00.000"));
}

TEST(DateTime, ParsesTheIsoForms) {
  ZoneScope zone("Pacific/Auckland");
  struct Case {
    const char* text;
    const char* utc;
    bool isUtc;
  } cases[] = {
      {"2024-05-01T09:30:00.000Z", "2024-05-01T09:30:00.000Z", true},
      {"2024-05-01T09:30:00Z", "2024-05-01T09:30:00.000Z", true},
      {"2024-05-01T09:30:00.5+02:00", "2024-05-01T07:30:00.500Z", true},
      {"2024-05-01T09:30:00-0130", "2024-05-01T11:00:00.000Z", true},
      {"2024-05-01 09:30:00.123456z", "2024-05-01T09:30:00.123456Z", true},
      {"2024-05-01", "2024-04-30T12:00:00.000Z", false},  // local midnight
      {"2024-05-01T09:30", "2024-04-30T21:30:00.000Z", false},
  };
  for (const auto& c : cases) {
    const DateTime parsed = DateTime::parse(QString::fromLatin1(c.text));
    EXPECT_EQ(parsed.toUtc().toIso8601(), QString::fromLatin1(c.utc)) << c.text;
    EXPECT_EQ(parsed.isUtc(), c.isUtc) << c.text;
  }
}

TEST(DateTime, RejectsTextThatIsNoDate) {
  EXPECT_THROW(DateTime::parse(QStringLiteral("yesterday")), FormatError);
  EXPECT_THROW(DateTime::parse(QStringLiteral("2024-05")), FormatError);
  EXPECT_FALSE(DateTime::tryParse(QStringLiteral("")).has_value());
  try {
    DateTime::parseUtf8("2024-05-01T09:30:00\xc3\xa9");
    ADD_FAILURE() << "no FormatError";
  } catch (const FormatError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Invalid date format\n2024-05-01T09:30:00\u00e9"));
  }
}

// A year beyond what the instant holds is no date; the years at the edges read and write back.
TEST(DateTime, RefusesYearsBeyondWhatItHolds) {
  ZoneScope zone("UTC");
  for (const char* text : {"+999999-12-31T23:59:59.999Z", "-999999-01-01T00:00:00Z", "+280001-01-01", "-280001-12-31",
                           "+292278-01-01T00:00:00Z", "999999-01-01"}) {
    EXPECT_FALSE(DateTime::tryParse(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(DateTime::tryParseUtf8(text)) << text;
  }
  for (const char* text : {"+280000-12-31T23:59:59.999Z", "-280000-01-01T00:00:00.000Z"}) {
    const std::optional<DateTime> parsed = DateTime::tryParse(QString::fromLatin1(text));
    ASSERT_TRUE(parsed) << text;
    EXPECT_EQ(parsed->toIso8601(), QString::fromLatin1(text));
  }
}

// The reader takes every text the writer gives, and gives no instant the writer would write with a
// year the reader refuses (months, days and a zone carry the year on).
TEST(DateTime, WriterAndReaderTakeTheSameYears) {
  struct Edge {
    int year;
    int month, day, hour, minute, second, millisecond, microsecond;
  };
  const Edge edges[] = {{-280000, 1, 1, 0, 0, 0, 0, 0},      {-280000, 12, 31, 23, 59, 59, 999, 999},
                        {-10000, 1, 1, 0, 0, 0, 0, 0},       {-1, 12, 31, 23, 59, 59, 999, 999},
                        {0, 1, 1, 0, 0, 0, 0, 0},            {1969, 12, 31, 23, 59, 59, 999, 999},
                        {9999, 12, 31, 23, 59, 59, 999, 999}, {10000, 1, 1, 0, 0, 0, 0, 0},
                        {280000, 1, 1, 0, 0, 0, 0, 0},       {280000, 12, 31, 23, 59, 59, 999, 999}};
  for (const char* tz : {"UTC", "Pacific/Kiritimati", "America/Adak"}) {
    ZoneScope zone(tz);
    for (const Edge& e : edges) {
      for (const bool utc : {true, false}) {
        const DateTime written =
            DateTime::fromParts(e.year, e.month, e.day, e.hour, e.minute, e.second, e.millisecond, e.microsecond, utc);
        const QString text = written.toIso8601();
        EXPECT_EQ(DateTime::tryParse(text), written) << tz << " " << text.toStdString();
        EXPECT_EQ(DateTime::tryParseUtf8(text.toStdString()), written) << tz << " " << text.toStdString();
      }
    }
  }
  ZoneScope zone("UTC");
  // Carried past the first or the last year: no date, as the year it would be written with.
  for (const char* text : {"-280000-00-00", "-280000-01-00T00:00:00Z", "-280000-01-01T00:30:00+01:00",
                           "+280000-12-31T23:30:00-01:00", "+280000-12-32", "+280000-13-01", "+280000-12-31T24:00:00Z"}) {
    EXPECT_FALSE(DateTime::tryParse(QString::fromLatin1(text))) << text;
    EXPECT_FALSE(DateTime::tryParseUtf8(text)) << text;
  }
  // Carried within them: read, and written back as the carried date.
  EXPECT_EQ(DateTime::tryParse(QStringLiteral("-280000-01-01T00:30:00-01:00"))->toIso8601(),
            QStringLiteral("-280000-01-01T01:30:00.000Z"));
  EXPECT_EQ(DateTime::tryParse(QStringLiteral("+280000-00-31T00:00:00Z"))->toIso8601(),
            QStringLiteral("+279999-12-31T00:00:00.000Z"));
}

// The ISO-8601 grammar written as a regular expression, to hold the reader to: the parts of
// each text it accepts as (year, month, day, hour, minute, second, micro, zoned, offset minutes).
std::optional<std::array<qint64, 9>> isoPartsByExpression(const QString& text) {
  static const QRegularExpression re(QStringLiteral(
      R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
  const QRegularExpressionMatch m = re.match(text);
  if (!m.hasMatch()) return std::nullopt;
  const auto num = [&](int group) { return m.captured(group).toLongLong(); };
  if (num(1) < DateTime::kEarliestYear || num(1) > DateTime::kLatestYear) return std::nullopt;
  const qint64 micro = m.captured(7).isEmpty() ? 0 : m.captured(7).left(6).leftJustified(6, QLatin1Char('0')).toLongLong();
  const qint64 offset = m.captured(9).isEmpty() ? 0 : (m.captured(9) == u"-" ? -1 : 1) * (num(10) * 60 + num(11));
  return std::array<qint64, 9>{num(1), num(2), num(3), num(4), num(5), num(6), micro, m.captured(8).isEmpty() ? 0 : 1, offset};
}

TEST(DateTime, ReadsEveryTextAsTheIsoGrammarDoes) {
  ZoneScope zone("UTC");
  const QStringList forms{QStringLiteral("2024-05-01T09:30:00.000Z"), QStringLiteral("20240501T093000,5+0130"),
                          QStringLiteral("+012024-05-01 09:30:00 Z"), QStringLiteral("-2024-05-01T09:30-02"),
                          QStringLiteral("2024-05-01T09"), QStringLiteral("202405011"), QStringLiteral("2024-05-01T09:30:00.1234567 +05:45")};
  const QString alphabet = QStringLiteral("0123456789-:T Zz+.,\n\u00e9\u0663");
  quint32 seed = 2024;
  const auto nextRandom = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };
  for (int round = 0; round < 20000; ++round) {
    QString text = forms.at(static_cast<int>(nextRandom() % forms.size()));
    for (int edit = static_cast<int>(nextRandom() % 4); edit > 0; --edit) {
      const qsizetype at = static_cast<qsizetype>(nextRandom() % (text.size() + 1));
      const QChar c = alphabet.at(static_cast<qsizetype>(nextRandom() % alphabet.size()));
      switch (nextRandom() % 3) {
        case 0: text.insert(at, c); break;
        case 1: if (at < text.size()) text.remove(at, 1); break;
        default: if (at < text.size()) text[at] = c; break;
      }
    }
    const auto expected = isoPartsByExpression(text);
    const std::optional<DateTime> parsed = DateTime::tryParse(text);
    ASSERT_EQ(parsed.has_value(), expected.has_value()) << text.toStdString();
    // Read from its UTF-8 bytes (as JSON holds it), the text gives the same.
    EXPECT_EQ(DateTime::tryParseUtf8(text.toStdString()), parsed) << text.toStdString();
    if (!expected) continue;
    const auto& p = *expected;
    // In UTC the wall time of an unzoned text is its instant.
    const DateTime wall = DateTime::fromParts(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]), static_cast<int>(p[3]),
                                              static_cast<int>(p[4]), static_cast<int>(p[5]), static_cast<int>(p[6] / 1000),
                                              static_cast<int>(p[6] % 1000), true);
    EXPECT_EQ(parsed->microsecondsSinceEpoch(), wall.microsecondsSinceEpoch() - p[8] * 60 * 1000000) << text.toStdString();
    EXPECT_EQ(parsed->isUtc(), p[7] == 1) << text.toStdString();
  }
}

// The service's own form is read at once: it must give what the whole grammar gives, for any
// digits (fields out of range are carried as the grammar carries them).
TEST(DateTime, ReadsTheServiceFormAsTheGrammarDoes) {
  ZoneScope zone("Pacific/Auckland");
  for (const char* text : {"2024-05-01T09:30:00.000Z", "2024-02-29T23:59:59.999Z", "1969-12-31T23:59:59.001Z",
                           "0000-01-01T00:00:00.000Z", "2023-13-32T25:61:61.500Z", "2024-05-01T09:30:00.000z",
                           "2024-05-01T09:30:00,000Z", "2024-05-01 09:30:00.000Z"}) {
    const QString asText = QString::fromLatin1(text);
    // The same instant with six digits of fraction, no longer in the service's form.
    const QString general = QString(asText).insert(asText.size() - 1, QLatin1String("000"));
    const std::optional<DateTime> read = DateTime::tryParse(general);
    ASSERT_TRUE(read.has_value()) << text;
    EXPECT_EQ(DateTime::tryParseUtf8(text), read) << text;
    EXPECT_EQ(DateTime::tryParse(asText), read) << text;
  }
}

TEST(DateTime, EqualityComparesInstantAndZoneFlag) {
  const DateTime utc = DateTime::fromParts(2024, 1, 1, 0, 0, 0, 0, 0, true);
  EXPECT_EQ(utc, DateTime::parse(QStringLiteral("2024-01-01T00:00:00Z")));
  EXPECT_NE(utc, utc.toLocal());
  EXPECT_TRUE(utc.isAtSameMomentAs(utc.toLocal()));
  EXPECT_TRUE(utc < utc.addMilliseconds(1));
}
