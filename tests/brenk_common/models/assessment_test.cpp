#include "brenk_common/config.h"
#include "brenk_common/models/assessment.h"
#include "brenk_common/models/assessment_image.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/event.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/report.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "record_test_support.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using namespace recordtest;

// The two ways to make an assessment differ on purpose here: the constructor fills in rates of 50,
// 100 and 1.3 and the currency NZD, while fromJson leaves them unset. If reading applied the
// defaults, a record without rates would be written back with rates that its source never had.
TEST(Assessment, ReadFromJsonTakesNoCodeDefaults) {
  const Assessment read = Assessment::fromJson(parse(R"({"id":"a"})"));
  EXPECT_FALSE(read.labourRate || read.materialRate || read.marginRate || read.currency);
  EXPECT_TRUE(read.reports.isEmpty() && read.usages.isEmpty() && read.snapshots.isEmpty());
  EXPECT_EQ(dump(read.toJson()), R"({"id":"a"})");

  const Assessment built(QStringLiteral("a"));
  EXPECT_EQ(dump(built.toJson()), R"({"id":"a","labourRate":50.0,"materialRate":100.0,"marginRate":1.3,"currency":"NZD"})");
}

// A rate that cannot be used becomes empty and does not fail the read, unlike a wrong kind in name
// or starred. Text counts when it parses as a number, so "85.5" gives 85.5, while "n/a", a
// boolean, an array and null give nothing.
TEST(Assessment, ReadsRatesLeniently) {
  struct Case {
    const char* json;
    std::optional<double> labourRate;
  } cases[] = {
      {R"({"id":"a","labourRate":"85.5"})", 85.5},
      {R"({"id":"a","labourRate":"n/a"})", std::nullopt},
      {R"({"id":"a","labourRate":85})", 85.0},
      {R"({"id":"a","labourRate":true})", std::nullopt},
      {R"({"id":"a","labourRate":[1]})", std::nullopt},
      {R"({"id":"a","labourRate":null})", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(Assessment::fromJson(parse(c.json)).labourRate, c.labourRate) << c.json;
  EXPECT_EQ(dump(Assessment::fromJson(parse(R"({"id":"a","marginRate":"1"})")).toJson()), R"({"id":"a","marginRate":1.0})");
}

// The total of the images' line items replaces the stored damageValue when it is above zero. A
// cost is taken as it is; without one, an item counts as unitPrice * quantity / (1 - margin) * (1
// - discount). In the first row that is 10 * 2 / 0.8 * 0.9 = 22.5, and with the cost of 100 the
// total is 122.5, not the stored 5.
TEST(Assessment, DamageValueComesFromTheImagesLineItems) {
  // The other rows cover the edges. A margin of 1 would make the divisor zero, so that item adds
  // nothing and 100 remains. Items without enough numbers, or a total of -3, fall back to the
  // stored value, which may itself be text: "7.5" gives 7.5 and "lots" gives nothing.
  struct Case {
    const char* json;
    std::optional<double> damageValue;
  } cases[] = {
      {R"({"id":"a","damageValue":5,"images":[{"lineItems":[{"cost":100},
          {"unitPrice":10,"quantity":2,"margin":0.2,"discount":0.1}]}]})", 122.5},
      {R"({"id":"a","damageValue":5,"images":[{"lineItems":[{"cost":100.0},
          {"unitPrice":10,"quantity":2,"margin":1}]}]})", 100.0},
      {R"({"id":"a","damageValue":"7.5","images":[{"lineItems":[{"name":"x"},{"unitPrice":3}]},{"lineItems":null},{}]})", 7.5},
      {R"({"id":"a","damageValue":7,"images":[{"lineItems":[{"cost":-3}]}]})", 7.0},
      {R"({"id":"a","damageValue":"lots"})", std::nullopt},
      // The assessment's own line items do not count.
      {R"({"id":"a","damageValue":1,"lineItems":[{"cost":100}]})", 1.0},
  };
  for (const auto& c : cases) EXPECT_EQ(Assessment::fromJson(parse(c.json)).damageValue, c.damageValue) << c.json;
}

// The input keys are in scrambled order to show that the output order comes from the writer and
// not from the source. Besides the two keys in the test name, totalImageCounts and
// reportsAggregate are dropped as well.
TEST(Assessment, WritesInOrderAndLeavesOutSlugAndDamageValue) {
  const Assessment a = Assessment::fromJson(parse(
      R"({"starred":true,"slug":"roof","damageValue":9,"batchJobId":"b","warningMessage":"w",
          "archivedAt":"2024-05-03T00:00:00Z","reviewedAt":"2024-05-02T00:00:00Z","submittedAt":"2024-05-01T00:00:00Z",
          "customFieldDefinitions":[{"id":"f","name":"Trade"}],
          "quoteRequests":[{"uid":"q","createdAt":"2024-05-01T00:00:00Z"}],
          "snapshots":[{"id":"s1","name":"Before"}],"usages":[{"id":"u","cost":1}],
          "reports":[{"id":"r1"}],"event":{"id":"e","name":"Storm"},
          "unitSystem":"metric","country":"NZ","currencySymbol":"$","currency":"NZD","marginRate":1.2,"materialRate":90,
          "labourRate":"60","weather":"Rain","dateInspected":"2024-04-30T22:00:00Z","category":"DAMAGEASSESSMENT",
          "summary":"s","description":"d","name":"Roof","createdAt":"2024-04-01T00:00:00Z","errorMessage":"e",
          "status":"draft","id":"a","totalImageCounts":3,"reportsAggregate":{"count":1}})"));
  // Values are normalised on the way through: "draft" becomes DRAFT, the rate "60" becomes 60.0,
  // and times gain milliseconds. The quote request's uid is written as id with its defaults filled
  // in, and the custom field gains the fieldType TEXT.
  EXPECT_EQ(dump(a.toJson()),
            R"({"id":"a","status":"DRAFT","errorMessage":"e","createdAt":"2024-04-01T00:00:00.000Z",)"
            R"("name":"Roof","description":"d","summary":"s","category":"DAMAGEASSESSMENT","dateInspected":"2024-04-30T22:00:00.000Z",)"
            R"("weather":"Rain","labourRate":60.0,"materialRate":90.0,"marginRate":1.2,"currency":"NZD","currencySymbol":"$",)"
            R"("country":"NZ","unitSystem":"metric","event":{"id":"e","name":"Storm"},"reports":[{"id":"r1"}],)"
            R"("usages":[{"id":"u","cost":1.0}],"snapshots":[{"id":"s1","name":"Before"}],)"
            R"("quoteRequests":[{"id":"q","title":"","status":"OPEN","createdAt":"2024-05-01T00:00:00.000Z","contractorCount":0,"submittedCount":0}],)"
            R"("customFieldDefinitions":[{"id":"f","name":"Trade","fieldType":"TEXT"}],)"
            R"("submittedAt":"2024-05-01T00:00:00.000Z","reviewedAt":"2024-05-02T00:00:00.000Z","archivedAt":"2024-05-03T00:00:00.000Z",)"
            R"("warningMessage":"w","batchJobId":"b","starred":true})");
  EXPECT_EQ(a.toJsonText(), dump(a.toJson()));
  // Streamed text and the tree agree through nested photos, documents and line items too.
  const Assessment nested = Assessment::fromJson(parse(
      R"({"id":"n","images":[{"id":"i","status":"SUCCEEDED","lineItems":[{"id":"l","name":"Tab\there \"q\" \u00fc",)"
      R"("unitPrice":42.5,"quantity":3,"orderKey":-2}],"damageItems":[{"id":"d","boundingBox":[1,2,3,4]}]}],)"
      R"("files":[{"id":"f","name":"plan.pdf"}],"lineItems":[{"id":"own","childLineItems":[{"id":"c"}]}],)"
      R"("property":{"id":"p","address":"1 Main St"}})"));
  // No expected text is spelled out, so this holds the two writers to each other. The input has a
  // tab, quotes, a non-ASCII letter, a negative orderKey and nested lists, where escaping or
  // number form could drift apart.
  EXPECT_EQ(nested.toJsonText(), dump(nested.toJson()));
  EXPECT_EQ(a.type(), AssessmentType::damageAssessment);
  // Lookup by name gives an invalid variant for the two keys that toJson leaves out, even though
  // damageValue is read into a field of its own.
  EXPECT_FALSE(a["slug"].isValid());
  EXPECT_FALSE(a["damageValue"].isValid());
  EXPECT_EQ(a["name"].toString(), QStringLiteral("Roof"));
  EXPECT_EQ(a["status"].value<ProcessingStatus>(), ProcessingStatus::draft);
  // value<T>() gives an empty list when the variant holds another type, so the size of 1 also
  // proves the exact list type that callers must ask for.
  ASSERT_EQ(a["snapshots"].value<QList<std::shared_ptr<Assessment>>>().size(), 1);
}

// ADMIN and OWNER roles both count as admins, in any letter case and in the order of the roles,
// while an editor does not. In the first row the OWNER role has no user, yet ownerUser gives A
// from the ADMIN role. In the fourth row neither role has a user, so there is no owner although
// adminUsers still has two entries.
TEST(Assessment, RolesNameTheAdminsAndTheOwner) {
  struct Case {
    const char* roles;
    std::vector<const char*> admins;  // "" for a role without a user
    const char* owner;                // nullptr: none
    const char* notAdmin;             // a user who is no admin
  } cases[] = {
      {R"([{"id":"1","role":"ADMIN","user":{"id":"A"}},{"id":"2","role":"OWNER"}])", {"A", ""}, "A", "B"},
      {R"([{"id":"1","role":"editor","user":{"id":"E"}},{"id":"2","role":"owner","user":{"id":"O"}},
           {"id":"3","role":"Admin","user":{"id":"D"}}])", {"O", "D"}, "O", "E"},
      {R"([{"id":"1","role":"EDITOR","user":{"id":"E"}}])", {}, nullptr, "E"},
      {R"([{"id":"1","role":"OWNER"},{"id":"2","role":"ADMIN"}])", {"", ""}, nullptr, "X"},
      {"[]", {}, nullptr, "X"},
  };
  for (const auto& c : cases) {
    Assessment a = Assessment::fromJson(parse(std::string(R"({"id":"a","userRoles":)") + c.roles + "}"));
    std::vector<std::string> admins;
    // adminUsers can hold null entries for roles without a user, so each pointer is tested before
    // its id is read. Writing null as "" lets one comparison cover count, order and gaps.
    for (const auto& user : a.adminUsers()) admins.push_back(user ? user->id.toStdString() : "");
    EXPECT_EQ(admins, std::vector<std::string>(c.admins.begin(), c.admins.end())) << c.roles;
    const auto owner = a.ownerUser();
    EXPECT_EQ(owner ? owner->id.toStdString() : std::string("<none>"), c.owner ? c.owner : "<none>") << c.roles;
    for (const char* id : c.admins) {
      // An empty id stands for a role without a user, so there is nobody to ask isAdmin about.
      if (*id) {
        // The User is built from the id alone, so isAdmin has to match by id and not by object
        // identity.
        EXPECT_TRUE(a.isAdmin(User(QString::fromUtf8(id)))) << c.roles;
      }
    }
    EXPECT_FALSE(a.isAdmin(User(QString::fromUtf8(c.notAdmin)))) << c.roles;
    // Comparing addresses shows that the getter returns the member itself and not a copy, so a
    // change made through it reaches the assessment.
    EXPECT_EQ(&a.getAssessmentUsers(), &a.userRoles);
  }
  const Assessment a = Assessment::fromJson(
      parse(R"({"id":"a","property":{"id":"p","name":"Home"},"userRoles":[{"id":"1","role":"OWNER","user":{"id":"O"}}]})"));
  const Json out = a.toJson();
  EXPECT_EQ(out.at("property").at("id"), "p");
  EXPECT_EQ(out.at("userRoles").at(0).at("role"), "OWNER");
  EXPECT_EQ(a["property"].value<std::shared_ptr<Property>>()->id, QStringLiteral("p"));
}

// A single report replaces the whole reports list, so r0 remains and r1 and r2 are dropped. A null
// report counts as absent and leaves the list alone.
TEST(Assessment, ReportWinsOverReports) {
  const Assessment a = Assessment::fromJson(parse(R"({"id":"a","report":{"id":"r0"},"reports":[{"id":"r1"},{"id":"r2"}]})"));
  ASSERT_EQ(a.reports.size(), 1);
  EXPECT_EQ(a.reports.front()->id, QStringLiteral("r0"));
  EXPECT_EQ(Assessment::fromJson(parse(R"({"id":"a","report":null,"reports":[{"id":"r1"}]})")).reports.size(), 1);
}

TEST(Assessment, RefusesWrongKinds) {
  // One bad value deep inside a nested record fails the whole assessment: a snapshot without an
  // id, or a line item list that is an object. A date that is a string but cannot be parsed is a
  // format failure, and a value of the wrong kind is a type failure.
  expectFailures({{R"({"name":"no id"})", Failure::type},
                  {R"({"id":1})", Failure::type},
                  {R"({"id":"a","name":2})", Failure::type},
                  {R"({"id":"a","starred":"yes"})", Failure::type},
                  {R"({"id":"a","event":"e"})", Failure::type},
                  {R"({"id":"a","report":[]})", Failure::type},
                  {R"({"id":"a","reports":{}})", Failure::type},
                  {R"({"id":"a","snapshots":["s"]})", Failure::type},
                  {R"({"id":"a","snapshots":[{"name":"no id"}]})", Failure::type},
                  {R"({"id":"a","usages":[{"id":"u","inputTokens":1.5}]})", Failure::type},
                  {R"({"id":"a","images":[{"lineItems":{}}]})", Failure::type},
                  {R"({"id":"a","quoteRequests":[{"contractorCount":"2"}]})", Failure::type},
                  {R"({"id":"a","submittedAt":"Monday"})", Failure::format},
                  {R"({"id":"a","snapshots":[{"id":"s","createdAt":"Monday"}]})", Failure::format}},
                 [](const Json& j) { return Assessment::fromJson(j); });
}

// A missing or empty createdAt takes the current time from the global clock, so the clock is fixed
// to make the written text predictable. uid wins over id, as "a" does over "b", and a null uid
// lets id through.
TEST(QuoteRequestSummary, ReadsIdsCountsAndTheTimeOfReading) {
  auto clock = std::make_shared<testsupport::FakeClock>(DateTime::fromParts(2026, 3, 4, 5, 6, 7, 0, 0, true));
  Clock::setGlobal(clock);
  // The rows also show an unknown status such as SUBMITTED falling back to OPEN, a count of 2.9
  // cut to 2, and 09:30 at +02:00 written as 07:30 UTC.
  const RoundTrip cases[] = {
      {R"({})", R"({"id":"","title":"","status":"OPEN","createdAt":"2026-03-04T05:06:07.000Z","contractorCount":0,"submittedCount":0})"},
      {R"({"uid":"a","id":"b","createdAt":"","status":"closed","contractorCount":2.9,"submittedCount":1,"appliedContractorQuoteUID":"c"})",
       R"({"id":"a","title":"","status":"CLOSED","createdAt":"2026-03-04T05:06:07.000Z","contractorCount":2,"submittedCount":1,"appliedContractorQuoteUID":"c"})"},
      {R"({"uid":null,"id":"b","title":"Roof","status":"SUBMITTED","createdAt":"2024-05-01T09:30:00+02:00"})",
       R"({"id":"b","title":"Roof","status":"OPEN","createdAt":"2024-05-01T07:30:00.000Z","contractorCount":0,"submittedCount":0})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(QuoteRequestSummary::fromJson(parse(c.in)).toJson()), c.out) << c.in;
  // The clock stands in for an absent or empty createdAt, but not for unreadable text: "yesterday"
  // still fails.
  expectFailures({{R"({"contractorCount":"2"})", Failure::type},
                  {R"({"uid":3})", Failure::type},
                  {R"({"title":false})", Failure::type},
                  {R"({"createdAt":"yesterday"})", Failure::format}},
                 [](const Json& j) { return QuoteRequestSummary::fromJson(j); });
  // The clock is shared by the whole process, so the fixed one is removed here and does not reach
  // later tests.
  Clock::setGlobal(nullptr);
}

// hideItems is accepted as an object or as text that holds one, and is written as text in both
// cases: {"files":["f1"]} comes back as a string with escaped quotes. Arrays, numbers, null and
// unreadable text drop the field without failing the report, which the check on overview confirms.
TEST(Report, ReadsHideItemsLenientlyAndTheAssessmentsEventAndCategory) {
  struct Case {
    const char* hideItems;  // JSON value of "hideItems"
    const char* written;    // "hideItems" written back, or nullptr
  } cases[] = {
      {R"("{\"images\":true}")", R"("{\"images\":true}")"},
      {R"({"files":["f1"]})", R"("{\"files\":[\"f1\"]}")"},
      {R"("[1,2]")", nullptr},
      {R"("not json")", nullptr},
      {R"([1])", nullptr},
      {"12", nullptr},
      {"null", nullptr},
  };
  for (const auto& c : cases) {
    const std::string text = std::string(R"({"id":"r","overview":"o","hideItems":)") + c.hideItems + "}";
    const Report r = Report::fromJson(parse(text));
    EXPECT_EQ(r.overview, QStringLiteral("o")) << text;
    const Json out = r.toJson();
    if (c.written) {
      // dump() on the single value keeps its outer quotes and escapes, so this fails if hideItems
      // is written as an object instead of a string.
      EXPECT_EQ(out.at("hideItems").dump(), c.written) << text;
    } else {
      EXPECT_FALSE(out.contains("hideItems")) << text;
    }
  }

  // The report's own category and eventCode are ignored; both come from the nested assessment and
  // its event. That is why the output has TENDERASSESSMENT and e9 where the input says "ignored".
  const Report r = Report::fromJson(parse(
      R"({"category":"ignored","eventCode":"ignored","conclusion":"c","recommendations":"rec","risks":"ri","details":"de",
          "exclusions":"ex","overview":"ov","usages":[{"id":"u"}],"contentFormat":"deltajson","renderedMarkdown":"# R",
          "reportContent":"rc","status":"PUBLISHED","id":"r",
          "assessment":{"id":"a","category":"TENDERASSESSMENT","event":{"id":"e9"}}})"));
  EXPECT_EQ(r.contentFormat, ContentFormat::deltaJson);
  EXPECT_EQ(r.eventCode, QStringLiteral("e9"));
  EXPECT_EQ(dump(r.toJson()),
            R"({"id":"r","status":"PUBLISHED","reportContent":"rc","renderedMarkdown":"# R","contentFormat":"DELTAJSON",)"
            R"("usages":[{"id":"u"}],"overview":"ov","exclusions":"ex","details":"de","risks":"ri","recommendations":"rec",)"
            R"("conclusion":"c","assessment":{"id":"a","category":"TENDERASSESSMENT","event":{"id":"e9"}},)"
            R"("eventCode":"e9","category":"TENDERASSESSMENT"})");
  // Lookup by name does not cover every key that is written: assessment and eventCode are in the
  // JSON but give invalid variants, while category can be looked up.
  EXPECT_FALSE(r["assessment"].isValid());
  EXPECT_FALSE(r["eventCode"].isValid());
  EXPECT_EQ(r["category"].toString(), QStringLiteral("TENDERASSESSMENT"));

  // An absent contentFormat stays empty, but an unknown one such as HTML becomes markdown. Code
  // that reads the field must therefore still handle the empty case.
  EXPECT_FALSE(Report::fromJson(parse(R"({"id":"r"})")).contentFormat.has_value());
  EXPECT_EQ(Report::fromJson(parse(R"({"id":"r","contentFormat":"HTML"})")).contentFormat, ContentFormat::markdown);

  // A wrong kind inside the nested assessment, such as a numeric category or event id, fails the
  // report too, because those values feed its own fields.
  expectFailures({{R"({"overview":"no id"})", Failure::type},
                  {R"({"id":"r","risks":1})", Failure::type},
                  {R"({"id":"r","assessment":"a"})", Failure::type},
                  {R"({"id":"r","assessment":{"id":"a","category":5}})", Failure::type},
                  {R"({"id":"r","assessment":{"id":"a","event":{"id":5}}})", Failure::type},
                  {R"({"id":"r","contentFormat":1})", Failure::type},
                  {R"({"id":"r","usages":[1]})", Failure::type},
                  {R"({"id":"r","updatedAt":"later"})", Failure::format}},
                 [](const Json& j) { return Report::fromJson(j); });
}

class DuplicateAssessment : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    // The base SetUp runs first and baseUrl() is read after it, so that the client is pointed at
    // this test's server.
    Config::applyOverrides(Json{{"apiBaseUrl", baseUrl().toStdString()}});
  }
  void TearDown() override {
    // Config outlives the test, so the override is undone here; otherwise later tests would keep
    // the address of this server.
    Config::resetToBuildSettings();
    StandinTest::TearDown();
  }
};

// Takes three answers in turn through the same call: a JSON success, a 500 and a success that is
// not JSON. The routes are patterns because the user id and the assessment id are part of the
// path.
TEST_F(DuplicateAssessment, PostsOnceWithTheTokenAndReportsFailures) {
  using standin::StandinServer;
  standin().overrideRoute("POST", "/go-api/dgraph/duplicate-assessment/.*",
                          [](const auto&, auto& res, const auto&) { StandinServer::sendJson(res, 200, Json{{"id", "copy"}}); });
  const Assessment a(QStringLiteral("a 1"));
  testsupport::runSync(a.duplicateAssessment(QStringLiteral("tok"), QStringLiteral("u1")));
  auto sent = standin().requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  // The user id comes before the assessment id, and the id "a 1" reaches the server with its space
  // intact.
  EXPECT_EQ(sent[0].path, "/go-api/dgraph/duplicate-assessment/u1/a 1");
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer tok");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_TRUE(sent[0].body.empty());

  standin().clearRequests();
  // The 200 route is still registered, so this relies on the injected status taking precedence
  // over it.
  standin().injectStatus("POST", "/go-api/dgraph/duplicate-assessment/.*", 500, R"({"error":"copy failed"})");
  try {
    testsupport::runSync(a.duplicateAssessment(QStringLiteral("tok"), QStringLiteral("u1")));
    // Reached when the call does not throw. Without it, a swallowed 500 would let the test pass.
    ADD_FAILURE() << "a 500 answer must fail";
  } catch (const Error& e) {
    // The server's own error text has to survive into the message, not just the status.
    EXPECT_TRUE(e.message().contains(QStringLiteral("copy failed"))) << e.message().toStdString();
  }
  EXPECT_EQ(standin().requests().size(), 1u);  // no retry

  // The reply is plain text and not JSON, which must surface as a FormatError and not pass as a
  // finished copy.
  standin().overrideRoute("POST", "/go-api/dgraph/duplicate-assessment/.*",
                          [](const auto&, auto& res, const auto&) { res.set_content("done", "text/plain"); });
  EXPECT_THROW(testsupport::runSync(a.duplicateAssessment(QStringLiteral("tok"), QStringLiteral("u1"))), FormatError);
}

// Photos, files and line items are written at fixed positions among the other keys, whatever their
// place in the input: lineItems comes first in the text and last in the output.
TEST(Assessment, PhotosFilesAndLineItemsAreItsOwnRecordsInTheirPlaces) {
  const char* image = R"({"id":"i1","name":"Roof"})";
  const char* file = R"({"id":"f1"})";
  const char* item = R"({"id":"l1","name":"Gutter"})";
  const std::string text = std::string(R"({"id":"a","lineItems":[)") + item + R"(],"property":{"id":"p"},"files":[)" + file +
                           R"(],"images":[)" + image + R"(],"unitSystem":"metric","reports":[{"id":"r"}]})";
  const Assessment a = Assessment::fromJson(parse(text));
  ASSERT_EQ(a.images.size(), 1);
  ASSERT_EQ(a.lineItems.size(), 1);
  const Json out = a.toJson();
  std::vector<std::string> keys;
  // The loop sees keys in the order they were written, because this Json type keeps insertion
  // order and does not sort.
  for (const auto& [key, value] : out.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "unitSystem", "images", "files", "property", "reports", "lineItems"}));
  // The nested record must equal what its own class writes on its own, so the assessment adds and
  // drops nothing. A change to AssessmentImage::toJson therefore shows up here as well.
  EXPECT_EQ(out["images"][0], AssessmentImage::fromJson(parse(image)).toJson());
  EXPECT_EQ(out["lineItems"][0], LineItem::fromJson(parse(item)).toJson());
  EXPECT_EQ(a["lineItems"].value<QList<std::shared_ptr<LineItem>>>().size(), 1);
  expectFailures({{R"({"id":"a","images":[3]})", Failure::type},
                  {R"({"id":"a","files":[{"id":5}]})", Failure::type},
                  {R"({"id":"a","lineItems":{}})", Failure::type}},
                 [](const Json& j) { return Assessment::fromJson(j); });
}

// The input lists the keys in roughly reversed order, so the expected sequence can come from the
// writer alone.
TEST(Report, ItsStoredFileAndItsReferencesKeepTheirPlaces) {
  const Report r = Report::fromJson(parse(
      R"({"id":"r","userRoles":[{"id":"ur"}],"lineItems":[{"id":"l"}],"files":[{"id":"f"}],"images":[{"id":"i"}],)"
      R"("contentFormat":"MARKDOWN","reportObject":{"id":"o","bucket":"b","key":"k"},"renderedMarkdown":"# R"})"));
  ASSERT_TRUE(r.reportObject);
  std::vector<std::string> keys;
  // The JSON is kept in a variable because items() refers to it without owning it; looping over
  // items() of a temporary would read a destroyed object.
  const Json written = r.toJson();
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "renderedMarkdown", "reportObject", "contentFormat", "images", "files",
                                            "lineItems", "userRoles"}));
  expectFailures({{R"({"id":"r","reportObject":"k"})", Failure::type}, {R"({"id":"r","userRoles":[1]})", Failure::type}},
                 [](const Json& j) { return Report::fromJson(j); });
}
