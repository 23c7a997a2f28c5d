/*
 * Checks the reports client in three steps: the requests it sends, the way it reads replies, and a
 * round trip through the test service. The first test runs a table of calls and compares method,
 * path and body. The second fixes a reply with answer() and then looks at either the value or the
 * text of the failure. The third works on stored data, so the report created early on is what the
 * later update, share and delete calls act on.
 */
#include "brenk_common/models/report.h"
#include "kestrova/services/api/reports_api.h"
#include "tests/kestrova/services/api/api_test_fixture.h"

using namespace brenk;
using namespace kestrova;

namespace {

// Adds nothing to the shared client fixture; it gives these tests a suite name of their own.
class ReportsApiTest : public testsupport::ApiClientTest {};

using testsupport::ignoringResult;

TEST_F(ReportsApiTest, SendsEachCallAsTheServiceExpects) {
  const auto reports = api<ReportsApi>();
  // Each call is wrapped in a lambda so that it starts when the table is run, and ignoringResult
  // lets calls with different result types share one table. The ids with special characters show
  // that an id is encoded as a single path segment: "a 1" becomes a%201, and "r/1" becomes r%2F1,
  // where a bare slash would split the path.
  const std::vector<testsupport::SentCase> cases = {
      {[&] { return ignoringResult(reports.listAssessmentReports("a 1")); },
       {"GET", "/go-api/assessments/a%201/reports", ""}},
      {[&] {
         return ignoringResult(
             reports.createAssessmentReport("a1", Json{{"contentFormat", "MARKDOWN"}, {"status", "NOT_STARTED"}}));
       },
       {"POST", "/go-api/assessments/a1/reports", R"({"contentFormat":"MARKDOWN","status":"NOT_STARTED"})"}},
      {[&] { return ignoringResult(reports.getReport("r/1")); }, {"GET", "/go-api/reports/r%2F1", ""}},
      {[&] { return ignoringResult(reports.updateReport("r1", Json{{"overview", "# Roof"}})); },
       {"PATCH", "/go-api/reports/r1", R"({"overview":"# Roof"})"}},
      {[&] { return ignoringResult(reports.deleteReport("r1")); }, {"DELETE", "/go-api/reports/r1", ""}},
      {[&] { return ignoringResult(reports.createShareLink("r1")); }, {"POST", "/go-api/reports/r1/share-link", ""}},
      {[&] { return ignoringResult(reports.createPublicShareLink("r1")); },
       {"POST", "/go-api/reports/r1/public-share-link", ""}},
      {[&] { return ignoringResult(reports.getPublicShareLink("r1")); },
       {"GET", "/go-api/reports/r1/public-share-link", ""}},
      {[&] { return ignoringResult(reports.revokePublicShareLink("r1")); },
       {"DELETE", "/go-api/reports/r1/public-share-link", ""}},
  };
  expectSent(cases);
  // An empty id would leave a path that names no report, so it ends in an argument error whose
  // text is compared in full.
  EXPECT_EQ(failure(reports.getReport("")), "Invalid argument(s): report id must not be empty");
}

TEST_F(ReportsApiTest, ReadsReportsAndLinksByTheReplyRules) {
  const auto reports = api<ReportsApi>();
  struct ListCase {
    std::string body;
    // The number of reports read from the body, which can be lower than the number of elements in
    // it.
    qsizetype count;  // -1: a type error
  };
  // A missing or null "reports" counts as no reports, and elements that are not objects are
  // skipped, so the first body yields 1 of its 3. A value of the wrong shape is not forgiven: an
  // object in place of the list, a bare array and an empty body are type errors.
  for (const auto& c : std::vector<ListCase>{{R"({"reports":[{"id":"r1"},null,7]})", 1},
                                             {"{}", 0},
                                             {R"({"reports":null})", 0},
                                             {R"({"reports":{"id":"r1"}})", -1},
                                             {"[]", -1},
                                             {"", -1}}) {
    // A new answer for the same method and path takes the place of the one from the pass before.
    answer("GET", "/go-api/assessments/a1/reports", 200, c.body);
    if (c.count < 0) {
      EXPECT_TRUE(failure(reports.listAssessmentReports("a1")).startsWith("TypeError: ")) << c.body;
    } else {
      EXPECT_EQ(run(reports.listAssessmentReports("a1")).size(), c.count) << c.body;
    }
  }

  // An empty body is a valid "no report" for a read, which returns an unset optional. Update and
  // create return a report itself, so for them an empty body or an array is a type error.
  answer("GET", "/go-api/reports/r1", 200, "");
  EXPECT_FALSE(run(reports.getReport("r1")).has_value());
  answer("PATCH", "/go-api/reports/r1", 200, "");
  EXPECT_TRUE(failure(reports.updateReport("r1", Json::object())).startsWith("TypeError: "));
  answer("POST", "/go-api/assessments/a1/reports", 200, "[]");
  EXPECT_TRUE(failure(reports.createAssessmentReport("a1", Json::object())).startsWith("TypeError: "));

  // A null link reads as an empty string, while a number where text belongs, here in "type", fails
  // the reply even though its link is good.
  answer("POST", "/go-api/reports/r1/share-link", 200, R"({"link":null,"shareRef":"r1"})");
  EXPECT_EQ(run(reports.createShareLink("r1")).link, "");
  answer("POST", "/go-api/reports/r1/share-link", 200, R"({"link":"https://x.test/r","type":3})");
  EXPECT_TRUE(failure(reports.createShareLink("r1")).startsWith("TypeError: "));
  answer("POST", "/go-api/reports/r1/public-share-link", 200, "");
  EXPECT_TRUE(failure(reports.createPublicShareLink("r1")).startsWith("TypeError: "));

  struct StateCase {
    std::string body;
    bool active;
    // Unset when the reply has no link, unlike the empty string that createShareLink gives for a
    // null one.
    std::optional<QString> link;
    // When set, active and link are not compared, because the call yields no state.
    bool fails;
  };
  // An empty object means an inactive link. An expiry text that is no date is tolerated, but the
  // number 17 is a type error; the text "true" is likewise not taken for a boolean, and a numeric
  // shareRef fails a reply that has nothing else in it.
  for (const auto& c : std::vector<StateCase>{
           {"{}", false, std::nullopt, false},
           {R"({"active":true,"link":"https://x.test/p","expiresAt":"not a date"})", true, "https://x.test/p", false},
           {R"({"active":true,"expiresAt":null})", true, std::nullopt, false},
           {R"({"active":true,"expiresAt":17})", false, std::nullopt, true},
           {R"({"active":"true"})", false, std::nullopt, true},
           {R"({"shareRef":5})", false, std::nullopt, true}}) {
    answer("GET", "/go-api/reports/r1/public-share-link", 200, c.body);
    if (c.fails) {
      EXPECT_TRUE(failure(reports.getPublicShareLink("r1")).startsWith("TypeError: ")) << c.body;
      continue;
    }
    const auto state = run(reports.getPublicShareLink("r1"));
    EXPECT_EQ(state.active, c.active) << c.body;
    EXPECT_EQ(state.link, c.link) << c.body;
  }
  standin().clearOverrides();
  // A refusal by the service surfaces as a failure that carries the status code in its text.
  standin().injectStatus("DELETE", "/go-api/reports/gone", 404, R"({"error":"no report"})");
  EXPECT_TRUE(failure(reports.deleteReport("gone")).contains("HTTP_404"));
}

TEST_F(ReportsApiTest, RoundTripsReportsAndTheirLinksThroughTheService) {
  const auto reports = api<ReportsApi>();
  // The assessment goes straight into the store, as the reports client works beneath an assessment
  // and is not used to create one.
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "Hail"}});
  EXPECT_TRUE(run(reports.listAssessmentReports("a1")).isEmpty());
  const Report created =
      run(reports.createAssessmentReport("a1", Json{{"contentFormat", "MARKDOWN"}, {"status", "NOT_STARTED"}}));
  // Asserted rather than expected, because the calls below build their paths from this id.
  ASSERT_FALSE(created.id.isEmpty());
  const Report saved = run(reports.updateReport(
      created.id, Json{{"overview", "# Hail"}, {"renderedMarkdown", "# Hail\n"}, {"contentFormat", "MARKDOWN"}}));
  EXPECT_EQ(saved.overview, "# Hail");
  const auto listed = run(reports.listAssessmentReports("a1"));
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].id, created.id);
  const auto loaded = run(reports.getReport(created.id));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->renderedMarkdown, "# Hail\n");

  // The two kinds of link are separate: after createShareLink the public link is still inactive,
  // and it takes createPublicShareLink to make the one that getPublicShareLink then returns.
  EXPECT_TRUE(run(reports.createShareLink(created.id)).link.startsWith("https://"));
  EXPECT_FALSE(run(reports.getPublicShareLink(created.id)).active);
  const QString link = run(reports.createPublicShareLink(created.id)).link;
  EXPECT_EQ(run(reports.getPublicShareLink(created.id)).link, link);
  run(reports.revokePublicShareLink(created.id));
  // A revoked link is a readable state with active false, whereas reading the deleted report below
  // fails with a 404.
  EXPECT_FALSE(run(reports.getPublicShareLink(created.id)).active);

  run(reports.deleteReport(created.id));
  EXPECT_TRUE(run(reports.listAssessmentReports("a1")).isEmpty());
  EXPECT_TRUE(failure(reports.getReport(created.id)).contains("HTTP_404"));
}

}  // namespace
