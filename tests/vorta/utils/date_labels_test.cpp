/*
 * Checks the wording of the date labels against a fixed zone and a fixed clock. Each case builds a
 * local time in Tokyo, converts it to UTC as stored data would be, and expects every label to show
 * the local date again.
 */
#include <gtest/gtest.h>

#include <ctime>

#include "tests/support/fake_clock.h"
#include "vorta/utils/date_labels.h"

using brenk::DateTime;

namespace {

// Runs a test with the process time zone fixed.
class DateLabelZone {
 public:
  // Changing the variable isn't enough: tzset makes the C library read it again. The old value is
  // kept so that later tests in the same process don't run in this zone.
  explicit DateLabelZone(const char* tz) : old_(qgetenv("TZ")) {
    qputenv("TZ", tz);
    tzset();
  }
  ~DateLabelZone() {
    // qgetenv returns an empty array for a variable that isn't set, so an empty old value is
    // restored by unsetting it.
    if (old_.isEmpty()) qunsetenv("TZ"); else qputenv("TZ", old_);
    tzset();
  }

 private:
  QByteArray old_;
};

struct DateLabelCase {
  int year, month, day, hour, minute;  // local wall-clock time in the fixed zone
  const char* updated;
  const char* shortDate;
  const char* monthDay;
  const char* monthDayYear;
};

class DateLabels : public ::testing::TestWithParam<DateLabelCase> {};

TEST_P(DateLabels, WriteLocalTimeWithEnglishMonths) {
  const DateLabelZone zone("Asia/Tokyo");  // UTC+9 all year
  // The clock makes 2026 the current year. The updated and short labels leave that year out but
  // write 2025 and 2027, while the other two labels don't take a clock.
  const testsupport::FakeClock clock(DateTime::fromParts(2026, 6, 1, 12, 0, 0, 0, 0, true));
  const DateLabelCase& c = GetParam();
  // The moment as the service stores it, in UTC: the labels must show the local date and time.
  const DateTime moment = DateTime::fromParts(c.year, c.month, c.day, c.hour, c.minute).toUtc();
  EXPECT_EQ(vorta::formatUpdatedAt(moment, clock), QString::fromUtf8(c.updated));
  EXPECT_EQ(vorta::formatShortDate(moment, clock), QString::fromUtf8(c.shortDate));
  EXPECT_EQ(vorta::formatMonthDay(moment), QString::fromUtf8(c.monthDay));
  EXPECT_EQ(vorta::formatMonthDayYear(moment), QString::fromUtf8(c.monthDayYear));
}

// Five past midnight on March 5 in Tokyo is 15:05 UTC on March 4, so a label that skipped the
// conversion would show the wrong day. Hours 0 and 12 cover both places where a 12-hour clock
// writes 12.
INSTANTIATE_TEST_SUITE_P(
    Times, DateLabels,
    ::testing::Values(DateLabelCase{2026, 3, 5, 0, 5, "Updated Mar 5, 12:05 AM", "Mar 5", "Mar 5", "Mar 5, 2026"},
                      DateLabelCase{2026, 12, 31, 12, 30, "Updated Dec 31, 12:30 PM", "Dec 31", "Dec 31", "Dec 31, 2026"},
                      DateLabelCase{2026, 1, 9, 13, 7, "Updated Jan 9, 1:07 PM", "Jan 9", "Jan 9", "Jan 9, 2026"},
                      DateLabelCase{2025, 3, 5, 0, 5, "Updated Mar 5, 2025, 12:05 AM", "Mar 5, 2025", "Mar 5",
                                    "Mar 5, 2025"},
                      DateLabelCase{2025, 11, 20, 12, 30, "Updated Nov 20, 2025, 12:30 PM", "Nov 20, 2025", "Nov 20",
                                    "Nov 20, 2025"},
                      DateLabelCase{2027, 7, 14, 13, 7, "Updated Jul 14, 2027, 1:07 PM", "Jul 14, 2027", "Jul 14",
                                    "Jul 14, 2027"}));

TEST(DateLabels, UnknownUpdate) { EXPECT_EQ(vorta::formatUpdatedAt(std::nullopt), QStringLiteral("Updated unknown")); }

}  // namespace
