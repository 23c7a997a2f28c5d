/*
 * Covers the path of a system notification from raw text to an opened link. Title text is escaped
 * and bare addresses in the message are turned into Markdown links, then a tapped link is parsed
 * and handed to an opener callback. Parsing decides whether the opener runs at all, and the log
 * shows which step failed.
 */
#include "kestrova/services/utils/system_notification_links.h"

#include <gtest/gtest.h>

#include "tests/brenk_common/logging/log_test_support.h"

namespace {

using kestrova::linkifyBareUrls;
using kestrova::parseLaunchUri;

TEST(SystemNotificationLinksTest, TitlesAreEscaped) {
  EXPECT_EQ(kestrova::escapeMarkdownInline("Release [2.4.0] (beta)!"), "Release \\[2\\.4\\.0\\] \\(beta\\)\\!");
  EXPECT_EQ(kestrova::escapeMarkdownInline("a*b_c`d#e+f-g|h>i{j}k\\"), "a\\*b\\_c\\`d\\#e\\+f\\-g\\|h\\>i\\{j\\}k\\\\");
  brenk::SystemNotification n;
  n.title = "v2.4 [beta]";
  n.message = "  Read more at www.kestrova.app.  ";
  EXPECT_EQ(kestrova::systemNotificationMarkdown(n),
            "**v2\\.4 \\[beta\\]** Read more at [www.kestrova.app](https://www.kestrova.app).");
}

TEST(SystemNotificationLinksTest, BareAddressesBecomeLinks) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Punctuation after an address is left out of the link, but a query such as "?y=1" belongs to
  // it. An existing Markdown link passes through unchanged instead of being wrapped twice.
  const std::vector<Case> cases = {
      {"See https://kestrova.app/status, thanks", "See [https://kestrova.app/status](https://kestrova.app/status), thanks"},
      {"Visit www.example.com.", "Visit [www.example.com](https://www.example.com)."},
      {"Go to status.kestrova.app/x?y=1!", "Go to [status.kestrova.app/x?y=1](https://status.kestrova.app/x?y=1)!"},
      {"Read [the notes](https://kestrova.app/notes) now", "Read [the notes](https://kestrova.app/notes) now"},
      // File names are not web addresses.
      {"Download report.pdf today", "Download report.pdf today"},
      {"Photos in site_photo.JPEG and plan.docx.", "Photos in site_photo.JPEG and plan.docx."},
      // Only https opens; a plain http address stays text.
      {"Old http://kestrova.app page", "Old http://kestrova.app page"},
      {"No address here", "No address here"},
  };
  for (const auto& c : cases) EXPECT_EQ(linkifyBareUrls(c.in), c.out) << c.in;
}

TEST(SystemNotificationLinksTest, OnlyHttpsAndMailtoOpen) {
  // Surrounding spaces are trimmed, and an address without a scheme is taken as https.
  EXPECT_EQ(parseLaunchUri(" kestrova.app/help "), QUrl("https://kestrova.app/help"));
  EXPECT_EQ(parseLaunchUri("HTTPS://kestrova.app"), QUrl("https://kestrova.app"));
  EXPECT_EQ(parseLaunchUri("mailto:help@kestrova.app"), QUrl("mailto:help@kestrova.app"));
  for (const char* refused : {"", "   ", "http://kestrova.app", "ftp://files.example.com/a", "javascript:alert(1)",
                              "file:///etc/passwd", "https://"}) {
    EXPECT_FALSE(parseLaunchUri(refused)) << refused;
  }

  // The buffer has to exist before the calls whose messages it collects.
  testsupport::ScopedLogBuffer log;
  std::vector<QUrl> opened;
  kestrova::openSystemNotificationLink("ftp://files.example.com/a", [&](const QUrl& u) {
    opened.push_back(u);
    return true;
  });
  EXPECT_TRUE(opened.empty());
  // Returning false plays an opener that was asked but could not open the address.
  kestrova::openSystemNotificationLink("https://kestrova.app/x", [&](const QUrl& u) {
    opened.push_back(u);
    return false;
  });
  ASSERT_EQ(opened.size(), 1u);
  kestrova::openSystemNotificationLink("", [&](const QUrl&) {
    ADD_FAILURE();
    return true;
  });
  const auto records = log->bufferedRecords();
  // Three calls leave two records: the refused scheme and the failed opener. The empty link is
  // dropped without a message and without reaching the opener.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["message"], "Invalid system notification link: ftp://files.example.com/a");
  EXPECT_EQ(records[1]["message"], "Failed to open system notification link: https://kestrova.app/x");
}

}  // namespace
