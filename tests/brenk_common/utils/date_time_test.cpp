#include <gtest/gtest.h>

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
}

TEST(DateTime, EqualityComparesInstantAndZoneFlag) {
  const DateTime utc = DateTime::fromParts(2024, 1, 1, 0, 0, 0, 0, 0, true);
  EXPECT_EQ(utc, DateTime::parse(QStringLiteral("2024-01-01T00:00:00Z")));
  EXPECT_NE(utc, utc.toLocal());
  EXPECT_TRUE(utc.isAtSameMomentAs(utc.toLocal()));
  EXPECT_TRUE(utc < utc.addMilliseconds(1));
}
