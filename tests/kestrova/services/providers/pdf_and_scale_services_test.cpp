#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/models/s3_object.h"
#include "brenk_common/utils/spawn_for.h"
#include "kestrova/services/pdf_page_service.h"
#include "kestrova/services/scale_extraction_service.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/driven_reply_deadlines.h"
#include "tests/support/pdf_samples.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using namespace kestrova;

namespace {

using testsupport::runSync;

// Builds a one-page A4 document in memory. At 72 dots per inch one paint unit equals one point,
// the unit in which the page measures about 595 by 842.
QByteArray a4Pdf() {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QPdfWriter writer(&buffer);
  writer.setPageSize(QPageSize(QPageSize::A4));
  writer.setResolution(72);
  QPainter painter(&writer);
  painter.drawText(100, 100, QStringLiteral("Plan 1:100"));
  // Ending the painter finishes the document. Without it the bytes could be returned before the
  // PDF's closing part is written.
  painter.end();
  return bytes;
}

TEST(PdfPageService, AnA4PageRendersToAPngOfTwoThirdsItsPointSize) {
  const std::optional<QByteArray> png = runSync(PdfPageService().renderBytesToImage(a4Pdf(), QStringLiteral("f1")));
  ASSERT_TRUE(png.has_value());
  const QImage image = QImage::fromData(*png, "PNG");
  ASSERT_FALSE(image.isNull());
  // Two thirds of 595 is 396.67 and two thirds of 842 is 561.33.
  const QSizeF expected = PdfPageService::renderedSize(QSizeF(595.0, 842.0));
  EXPECT_NEAR(expected.width(), 396.67, 0.01);
  EXPECT_NEAR(expected.height(), 561.33, 0.01);
  // The image has whole pixels, here the nearest ones: 396.67 becomes 397 and 561.33 becomes 561.
  EXPECT_EQ(image.size(), QSize(397, 561));
}

// Whether a buffered log record's message begins with `prefix`.
bool loggedPdfAndScaleServices(const testsupport::ScopedLogBuffer& logs, const std::string& prefix) {
  for (const Json& record : logs->bufferedRecords()) {
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and not a search through the message.
    if (record.value("message", std::string()).rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(PdfPageService, FailuresGiveNoImage) {
  testsupport::ScopedLogBuffer logs;
  // A failure is an empty optional, not an exception, so callers have to test the result before
  // using it.
  EXPECT_FALSE(runSync(PdfPageService().renderBytesToImage(QByteArray("not a pdf"), QStringLiteral("f1"))));
  EXPECT_TRUE(loggedPdfAndScaleServices(logs, "Error rendering PDF page 1: "));
  // A download that cannot happen (no storage client) is logged the same way.
  S3Object stored = S3Object::fromJson(Json{{"id", "o1"}, {"bucket", "b"}, {"key", "plans/p.pdf"}});
  EXPECT_FALSE(runSync(PdfPageService().renderPageToImage(stored)));
}

// The logged width is cut to 396, whereas the image itself is 397 pixels wide. The two numbers
// differ for the same page on purpose of this check.
TEST(PdfPageService, TheRenderedSizeIsLoggedInWholePixels) {
  testsupport::ScopedLogBuffer logs;
  ASSERT_TRUE(runSync(PdfPageService().renderBytesToImage(a4Pdf(), QStringLiteral("f1"))));
  EXPECT_TRUE(loggedPdfAndScaleServices(logs, "Rendering page 1 at 396x561"));
  // The prefix stops at the bracket, so the text after it is left open.
  EXPECT_TRUE(loggedPdfAndScaleServices(logs, "Successfully rendered PDF page 1 ("));
}

class ScaleExtractionTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    setDirectRequestBaseUrl(baseUrl());
  }
  // Undoes the setup in reverse order. The base URL is set through a free function and not held by
  // the fixture, so leaving it would carry this server's address into later tests.
  void TearDown() override {
    setDirectRequestBaseUrl(std::nullopt);
    StandinTest::TearDown();
  }
  // Replaces the reply for page 3 of file f1 in assessment a1. Status and body are captured by
  // copy because the handler runs after this function has returned.
  void answer(int status, std::string body) {
    standin().overrideRoute("POST", R"(/go-api/assessment/a1/file/f1/page/3/extract-scale)",
                            [status, body](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = status;
                              res.set_content(body, "application/json");
                            });
  }
};

// Sends one request for each row and expects either a result or an error text. The rows fix these
// rules: a missing or null scale gives 0, a missing or null paper format gives "Unknown", success
// must be the boolean true, and a value of the wrong type is an error.
TEST_F(ScaleExtractionTest, RepliesBecomeResultsOrFailures) {
  struct Case {
    int status;
    std::string body;
    QString failure;  // "" when a result is expected
    double denominator;
    QString paperFormat;
    QString description;
  };
  const std::vector<Case> cases = {
      {200, R"({"success":true,"scale_denominator":100,"paper_format":"A1","description":"title block","confidence":80,
               "scale_string":"1:100","page_size_mm":{"width":841,"height":594}})",
       "", 100, "A1", "title block"},
      {200, R"({"success":true})", "", 0, "Unknown", ""},
      {200, R"({"success":true,"scale_denominator":null,"paper_format":null})", "", 0, "Unknown", ""},
      {200, R"({"success":false})", "Scale extraction failed", 0, "", ""},
      {200, R"({"success":"true"})", "Scale extraction failed", 0, "", ""},
      {200, R"({"success":false,"error":"No scale bar"})", "No scale bar", 0, "", ""},
      {200, R"({"success":true,"confidence":"high"})", "TypeError", 0, "", ""},
      {200, R"({"success":true,"scale_string":5})", "TypeError", 0, "", ""},
      {404, R"({"error":"page missing"})", R"(Scale extraction failed: 404 - {"error":"page missing"})", 0, "", ""},
  };
  for (const Case& c : cases) {
    answer(c.status, c.body);
    try {
      const ScaleExtractionResult result =
          runSync(ScaleExtractionService::extractScale(QStringLiteral("tok"), "a1", "f1", 3));
      // Reaching this line means a result came back, so a row that names a failure must fail here.
      EXPECT_TRUE(c.failure.isEmpty()) << c.body;
      EXPECT_EQ(result.scaleDenominator, c.denominator) << c.body;
      EXPECT_EQ(result.paperFormat, c.paperFormat) << c.body;
      EXPECT_EQ(result.description, c.description) << c.body;
    } catch (...) {
      // Turns the exception into the text that is compared. The check below looks for the expected
      // words anywhere in it, so a row can name just "TypeError".
      const QString text = errorText(std::current_exception());
      EXPECT_FALSE(c.failure.isEmpty()) << c.body << ": " << text.toStdString();
      EXPECT_TRUE(text.contains(c.failure)) << c.body << ": " << text.toStdString();
    }
  }
  const auto sent = standin().requests("POST", "/go-api/assessment/a1/file/f1/page/3/extract-scale");
  ASSERT_EQ(sent.size(), cases.size());  // one attempt each
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok");
  // The assessment, file and page travel in the path, so nothing is sent in the body.
  EXPECT_TRUE(sent[0].body.empty());
}

TEST_F(ScaleExtractionTest, TheStandInReadsThePrintedScaleAndASlowReplyTimesOut) {
  // Page 3 of the file's PDF reads "Scale 1:50 @ A3".
  const QByteArray pdf = testsupport::samplePlanPdf(testsupport::millimetresToPoints(420, 297), 3,
                                                    QStringLiteral("Scale 1:50 @ A3 - sheet"));
  // Bucket and key must match those in the file record below, which is what leads from f1 to these
  // bytes.
  standin().objects().put("kestrova-files", "content/sha256/f1", pdf.toStdString());
  standin().store().put("assessment-files", "f1",
                        Json{{"id", "f1"},
                             {"assessment", {{"id", "a1"}}},
                             {"file", {{"id", "o-f1"}, {"bucket", "kestrova-files"}, {"key", "content/sha256/f1"}}}});
  const QString token = signedToken();
  // No canned reply is set in this test, so 50 and A3 have to come from the text on the page.
  const ScaleExtractionResult result = runSync(ScaleExtractionService::extractScale(token, "a1", "f1", 3));
  EXPECT_EQ(result.scaleDenominator, 50);
  EXPECT_EQ(result.paperFormat, QStringLiteral("A3"));

  // A reply that never comes ends at the time limit asked for.
  testsupport::DrivenReplyDeadlines deadlines;
  QObject owner;
  standin().injectFault(standin::FaultKind::Stall, "POST", R"(/go-api/assessment/.*/extract-scale)");
  // Has three states: unset while the call runs, an empty string if a result arrives, and the
  // error text if it fails.
  std::optional<QString> failure;
  brenk::spawnFor(
      &owner, ScaleExtractionService::extractScale(token, "a1", "f1", 3, std::chrono::milliseconds(200)),
      [&](ScaleExtractionResult) { failure = QString(); },
      [&](std::exception_ptr error) { failure = errorText(error); });
  // Waits until the request has armed its deadline. Expiring them earlier would find none to end.
  ASSERT_TRUE(testsupport::waitUntil([&] { return deadlines.pending() == 1; }));
  // The armed time must be the 200 ms passed to extractScale, not some default.
  EXPECT_EQ(deadlines.armed(), std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(200)});
  EXPECT_EQ(deadlines.expireAll(), 1);
  ASSERT_TRUE(testsupport::waitUntil([&] { return failure.has_value(); }));
  EXPECT_TRUE(failure->contains(QStringLiteral("timed out after 200 ms"))) << failure->toStdString();
}

}  // namespace
