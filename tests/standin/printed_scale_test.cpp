/*
 * Tests how a plan's printed scale is found, from plain text through a PDF page to the HTTP route.
 * The first two tests call the text search, the sheet lookup and the page reader directly. The
 * fixture then asks the route about demo files, where these results come together in one reply.
 */
#include "tools/standin/printed_scale.h"

#include <gtest/gtest.h>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

using standin::Json;

TEST(PrintedScale, IsFoundInThePageTextAsPrinted) {
  struct Case {
    const char* text;
    double denominator;  // 0: none found
    const char* format;  // "": the text names no sheet
  };
  // The rows vary case, spacing, the colon after the word and decimals. The ratio row has a valid
  // 1:100 but no word "scale", so it must give nothing.
  const Case cases[] = {
      {"GROUND FLOOR PLAN SCALE 1:100 @ A3", 100, "A3"},
      {"Tender drawings\nSheet 1 of 3: Site plan\nScale 1:200", 200, ""},
      {"scale 1 : 50 at a1", 50, "A1"},
      {"Scale: 1:1250 on Letter", 1250, "Letter"},
      {"SCALE 1:7.5", 7.5, ""},
      {"Sheet 2 of 3: Roof plan\nRoof area 640 m2, pitch 15 degrees", 0, ""},
      {"ratio 1:100 of the rooms", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    const auto found = standin::findPrintedScale(c.text);
    // Rows that expect nothing end here, before the result is dereferenced.
    if (c.denominator == 0) {
      EXPECT_FALSE(found) << c.text;
      continue;
    }
    ASSERT_TRUE(found) << c.text;
    EXPECT_DOUBLE_EQ(found->denominator, c.denominator) << c.text;
    EXPECT_EQ(found->paperFormat.value_or(""), c.format) << c.text;
  }
  // Sizes are in millimetres and match in either orientation with a small tolerance: 420.2 by 297
  // is a landscape A3. A 300 mm square fits no known sheet.
  EXPECT_EQ(standin::sheetOfSize(420.2, 297.0), "A3");
  EXPECT_EQ(standin::sheetOfSize(215.9, 279.4), "Letter");
  EXPECT_FALSE(standin::sheetOfSize(300, 300));
}

// A PDF header alone is not enough to count as a document, and the one-page demo plan has no page
// 2.
TEST(PrintedScale, AFileThatIsNoPdfHasNoPages) {
  EXPECT_FALSE(standin::readPdfPage("%PDF-1.7\nthis is no document", 1));
  EXPECT_FALSE(standin::readPdfPage("", 1));
  const auto page = standin::readPdfPage(standin::demoPlanPdf(), 1);
  ASSERT_TRUE(page);
  EXPECT_NE(page->text.find("SCALE 1:100 @ A3"), std::string::npos) << page->text;
  EXPECT_NEAR(page->widthMm, 420.2, 0.1);
  EXPECT_FALSE(standin::readPdfPage(standin::demoPlanPdf(), 2));
}

class StandinScaleExtraction : public testsupport::StandinTest {
 protected:
  // Parsing does not throw: a body that is not JSON gives a discarded value, which then fails the
  // caller's comparisons.
  Json extract(const char* assessment, const char* file, int page, int expected = 200) {
    const auto reply = testsupport::httpProbe(
        "POST", url(QStringLiteral("/go-api/assessment/%1/file/%2/page/%3/extract-scale").arg(assessment, file).arg(page)),
        {}, {{"Authorization", "Bearer " + signedToken(3600, demoSubject()).toUtf8()}});
    EXPECT_EQ(reply.status, expected) << file << " page " << page << ": " << reply.body.toStdString();
    return Json::parse(reply.body.toStdString(), nullptr, false);
  }
};

// Where nothing can be read from an existing file, the route still answers 200 with success false;
// 404 is kept for a file that is not in the given assessment.
TEST_F(StandinScaleExtraction, TheDemoPlansAnswerWithTheirPrintedScalesAndOtherPagesWithNone) {
  standin::seedDemoData(standin());
  const Json plan = extract("demo-photos", "demo-photos-plan", 1);
  EXPECT_EQ(plan["success"], true) << plan.dump();
  EXPECT_EQ(plan["scale_denominator"], 100.0);
  EXPECT_EQ(plan["paper_format"], "A3");
  EXPECT_EQ(plan["scale_string"], "SCALE 1:100 @ A3");
  EXPECT_NEAR(plan["page_size_mm"]["height"].get<double>(), 297.0, 0.2);

  const Json tender = extract("demo-tender", "demo-tender-plans", 1);
  EXPECT_EQ(tender["success"], true) << tender.dump();
  EXPECT_EQ(tender["scale_denominator"], 200.0);
  // This page prints a scale but no sheet name, so the format comes from its measurements.
  EXPECT_EQ(tender["paper_format"], "Letter") << "the sheet of the page's size";

  const Json roof = extract("demo-tender", "demo-tender-plans", 2);
  // The whole object is compared, so a failed reply must not carry leftover scale fields.
  EXPECT_EQ(roof, (Json{{"success", false}, {"error", "No scale found on the page"}}));
  const Json beyond = extract("demo-tender", "demo-tender-plans", 9);
  EXPECT_EQ(beyond["success"], false);
  EXPECT_EQ(beyond["error"], "The page could not be read from the file");
  const Json sketch = extract("demo-photos", "demo-photos-sketch", 1);
  EXPECT_EQ(sketch["success"], false) << "an image is no PDF";

  extract("demo-photos", "no-such-file", 1, 404);
  extract("demo-tender", "demo-photos-plan", 1, 404);  // a file of another assessment
}

}  // namespace
