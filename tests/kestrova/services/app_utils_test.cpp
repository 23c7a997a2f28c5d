/*
 * Pins the edge values of the size, file type and width helpers, then checks that a tracked login
 * becomes one log record. The helpers are called directly with literal values, while the login
 * goes through the shared analytics instance and is read back from a log buffer.
 */
#include "kestrova/services/utils/app_utils.h"

#include <gtest/gtest.h>

#include "kestrova/services/analytics_service.h"
#include "tests/brenk_common/logging/log_test_support.h"

using namespace kestrova;

TEST(AppUtils, FileSizesHaveOneDecimalAndTheirUnit) {
  // Units change at powers of 1024: 1023 stays in B, 1024 becomes 1.0 KB, and 1536 / 1024 gives
  // 1.5 KB. GB is the largest unit, so 1024 GB is not turned into a higher one.
  const std::pair<qint64, const char*> cases[] = {{0, "0.0 B"},          {1023, "1023.0 B"},
                                                  {1024, "1.0 KB"},      {1536, "1.5 KB"},
                                                  {1073741824, "1.0 GB"}, {1099511627776, "1024.0 GB"}};
  for (const auto& [bytes, text] : cases) EXPECT_EQ(formatFileSize(bytes), QString::fromLatin1(text)) << bytes;
  EXPECT_FALSE(formatFileSize(std::nullopt));
}

TEST(AppUtils, FileTypesByMimeTypeKeyAndName) {
  using T = SupportedFileType;
  EXPECT_EQ(FileTypeUtils::detect({}, QStringLiteral("image/PNG"), {}), T::image);
  // An unknown MIME type falls through to the extension of the name, whatever its case.
  EXPECT_EQ(FileTypeUtils::detect({}, QStringLiteral("application/x-unknown"), QStringLiteral("docs/Report.PDF")), T::pdf);
  EXPECT_EQ(FileTypeUtils::detect(QStringLiteral("a.md"), {}, QStringLiteral("notes")), T::markdown);
  EXPECT_EQ(FileTypeUtils::detect({}, {}, {}), T::unsupported);
  // The MIME lookup does not strip parameters, so the charset suffix hides the csv type. detect()
  // still finds it in the next line, through the extension of x.csv.
  EXPECT_EQ(FileTypeUtils::fromMimeType(QStringLiteral("text/csv; charset=utf-8")), T::unsupported);
  EXPECT_EQ(FileTypeUtils::detect(QStringLiteral("x.csv"), QStringLiteral("text/csv; charset=utf-8"), {}), T::csv);
  EXPECT_EQ(FileTypeUtils::fromExtension(QStringLiteral("WEBM")), T::audio);
  EXPECT_EQ(FileTypeUtils::fromMimeType(QStringLiteral("video/mp4")), T::audio);
  EXPECT_EQ(toString(T::msg), QStringLiteral("SupportedFileType.msg"));
}

TEST(AppUtils, BreakpointsAtTheirEdges) {
  EXPECT_TRUE(isMobileWidth(767));
  EXPECT_TRUE(isTabletWidth(768));
  EXPECT_TRUE(isTabletWidth(1023));
  EXPECT_TRUE(isDesktopWidth(1024));
  EXPECT_EQ(responsiveSpacing(700), 16);
  EXPECT_EQ(responsiveSpacing(900), 20);
  EXPECT_EQ(responsiveSpacing(1200), 24);
  // This class has limits of its own, 600 and 900, so 900 is already desktop here while 1023 is
  // still tablet for the functions above.
  EXPECT_FALSE(ResponsiveBreakpoints::isMobile(600));
  EXPECT_TRUE(ResponsiveBreakpoints::isMobile(599));
  EXPECT_TRUE(ResponsiveBreakpoints::isDesktop(900));
  EXPECT_FALSE(ResponsiveBreakpoints::isDesktop(899));
}

TEST(AppUtils, AnalyticsEventsAreLogRecords) {
  testsupport::ScopedLogBuffer buffer;
  // The instance is shared by the process, so the user id is cleared first. Clearing it writes no
  // record, which leaves the login's as the single one counted below.
  AnalyticsService::instance().setUserId(std::nullopt);
  EXPECT_TRUE(buffer->bufferedRecords().empty());
  AnalyticsService::instance().trackLogin(QStringLiteral("c-1"));
  const auto records = buffer->bufferedRecords();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].at("message"), "Analytics: login tracked");
  EXPECT_EQ(records[0].at("event"), "login");
  EXPECT_EQ(records[0].at("prop_user_id"), "c-1");
  EXPECT_EQ(records[0].at("method"), "cognito");
}
