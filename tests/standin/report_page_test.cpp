/*
 * Creates a share link for a stored report through the API, then opens it with a live token, an
 * expired one and none, to show that the link alone does not open the page.
 */
#include <gtest/gtest.h>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"

namespace {

using standin::Json;

// Share links on the server's own address, where the report page answers.
class StandinReportPage : public testsupport::StandinTest {
 protected:
  // Changes one setting on top of the base options. With "self", links start with the server's own
  // baseUrl(), so the test can follow them.
  standin::StandinServer::Options standinOptions() const override {
    standin::StandinServer::Options options = StandinTest::standinOptions();
    options.webBase = "self";
    return options;
  }
  void SetUp() override {
    StandinTest::SetUp();
    standin().store().put("assessments", "a1", Json{{"id", "a1"}});
    // The heading and the angle brackets are there to show that Markdown is rendered while HTML in
    // the text is escaped.
    standin().store().put("reports", "r1",
                          Json{{"id", "r1"},
                               {"assessment", {{"id", "a1"}}},
                               {"renderedMarkdown", "# Main Street Report\n\nHail <broke> tiles."}});
  }
};

TEST_F(StandinReportPage, ShareLinksPointAtThePageWhichNeedsALiveToken) {
  const auto made = testsupport::httpProbe("POST", url("/go-api/reports/r1/share-link"), {},
                                           {{"Authorization", "Bearer " + signedToken().toUtf8()}});
  ASSERT_EQ(made.status, 201) << made.body.toStdString();
  const QString link = QString::fromStdString(Json::parse(made.body.toStdString())["link"].get<std::string>());
  ASSERT_TRUE(link.startsWith(baseUrl() + QStringLiteral("/reports/r1?share="))) << link.toStdString();

  // The link already has a query, so the token joins with "&".
  const auto page = testsupport::httpProbe("GET", link + QStringLiteral("&token=") + signedToken());
  EXPECT_EQ(page.status, 200);
  EXPECT_TRUE(page.body.contains("<h1>Main Street Report</h1>")) << page.body.toStdString();
  EXPECT_TRUE(page.body.contains("Hail &lt;broke&gt; tiles.")) << "the text is escaped";

  EXPECT_EQ(testsupport::httpProbe("GET", link).status, 401);
  EXPECT_EQ(testsupport::httpProbe("GET", link + QStringLiteral("&token=") + signedToken(-60)).status, 401);
  // The token is good here, so the answer is 404 and not 401.
  EXPECT_EQ(testsupport::httpProbe("GET", url("/reports/missing?token=") + signedToken()).status, 404);
}

}  // namespace
