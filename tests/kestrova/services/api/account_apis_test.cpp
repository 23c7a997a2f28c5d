#include "brenk_common/models/property.h"
#include "brenk_common/models/user.h"
#include "kestrova/services/api/company_data_api.h"
#include "kestrova/services/api/dashboard_api.h"
#include "kestrova/services/api/go_api_service.h"
#include "kestrova/services/api/properties_api.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/kestrova/services/api/api_test_fixture.h"

using namespace brenk;
using namespace kestrova;

namespace {

class AccountApisTest : public testsupport::ApiClientTest {};

using testsupport::ignoringResult;

TEST_F(AccountApisTest, SendsEachCallAsTheServiceExpects) {
  // The lambdas in the table capture these clients by reference, so the clients must live until
  // expectSent() has run them.
  const auto companies = api<CompanyDataApi>();
  const auto properties = api<PropertiesApi>();
  const auto dashboard = api<DashboardApi>();
  const auto addresses = api<GoApiService>();
  const std::vector<testsupport::SentCase> cases = {
      {[&] { return ignoringResult(companies.listCurrentUserCompanies()); }, {"GET", "/go-api/companies", ""}},
      {[&] { return ignoringResult(companies.listCompanyMembers("c 1")); },
       {"GET", "/go-api/companies/c%201/members", ""}},
      {[&] { return ignoringResult(companies.createCompany(Json{{"firstName", "Acme"}})); },
       {"POST", "/go-api/companies", R"({"firstName":"Acme"})"}},
      {[&] { return ignoringResult(properties.listCurrentUserPropertyRoles()); }, {"GET", "/go-api/properties", ""}},
      {[&] { return ignoringResult(properties.listCurrentUserPropertyRoles(21, 40)); },
       {"GET", "/go-api/properties?first=21&offset=40", ""}},
      {[&] { return ignoringResult(properties.listTeamPropertyRoles()); },
       {"GET", "/go-api/properties/team?first=100&offset=0", ""}},
      {[&] { return ignoringResult(properties.get("p1")); }, {"GET", "/go-api/properties/p1", ""}},
      {[&] { return ignoringResult(properties.create(Json{{"name", "Home"}})); },
       {"POST", "/go-api/properties", R"({"name":"Home"})"}},
      {[&] { return ignoringResult(properties.getCost("p1")); }, {"GET", "/go-api/properties/p1/cost", ""}},
      {[&] { return ignoringResult(properties.update("p1", Json{{"bedrooms", 3}})); },
       {"PATCH", "/go-api/properties/p1", R"({"bedrooms":3})"}},
      {[&] { return ignoringResult(properties.addDocument("p1", "d9")); },
       {"POST", "/go-api/properties/p1/documents", R"({"document":{"id":"d9"}})"}},
      {[&] { return ignoringResult(properties.deleteDocument("p1", "d9")); },
       {"DELETE", "/go-api/properties/p1/documents/d9", ""}},
      {[&] { return ignoringResult(properties.deleteImage("p1", "i9")); },
       {"DELETE", "/go-api/properties/p1/images/i9", ""}},
      {[&] { return ignoringResult(dashboard.getDamageTypeDistribution()); },
       {"GET", "/go-api/dashboard/damage-type-distribution", ""}},
      {[&] { return ignoringResult(dashboard.getAnalytics()); }, {"GET", "/go-api/dashboard/analytics", ""}},
      {[&] { return ignoringResult(addresses.addressSearch("12 Queen & King St+")); },
       {"GET", "/go-api/addresses/search?q=12%20Queen%20%26%20King%20St%2B", ""}},
  };
  expectSent(cases);
  // The service reads the query back exactly as typed.
  standin().clearRequests();
  // The spaces at both ends show that the text is not trimmed. A bare + could be decoded as a
  // space, and a bare # would end the query, so both must be encoded to come back as typed.
  run(ignoringResult(addresses.addressSearch(" a+b&c=d #e ")));
  EXPECT_EQ(only().queryParam("q"), " a+b&c=d #e ");
}

TEST_F(AccountApisTest, RoleListsSkipEntriesThatAreNoObjects) {
  const auto companies = api<CompanyDataApi>();
  const auto properties = api<PropertiesApi>();
  struct Case {
    std::string body;
    qsizetype count;  // -1: a type error
  };
  // A missing or null list counts as empty, and entries that are no objects are dropped, so an
  // object followed by 5 and "x" gives 1. A list that is itself an object, a top-level array or an
  // empty body is a type error instead.
  const std::vector<Case> cases = {{"{}", 0},
                                   {R"({"userRoles":null})", 0},
                                   {R"({"userRoles":[{"id":"r1","role":"ADMIN"},5,"x"]})", 1},
                                   {R"({"userRoles":[1,{"id":"r1","role":"ADMIN"}]})", 1},
                                   {R"({"userRoles":{"id":"r1"}})", -1},
                                   {"[]", -1},
                                   {"", -1}};
  for (const auto& c : cases) {
    // The optional group lets one override answer both the list of companies and the members of
    // c1. Each pass overrides the same routes again, so the loop relies on the newest answer being
    // the one used.
    answer("GET", "/go-api/companies(/c1/members)?", 200, c.body);
    answer("GET", "/go-api/properties(/team)?", 200, c.body);
    // Kept as functions, not as started tasks, so that each request is made after the answers for
    // this body are in place.
    const std::vector<std::function<QCoro::Task<QList<UserRole>>()>> calls = {
        [&] { return companies.listCurrentUserCompanies(); }, [&] { return companies.listCompanyMembers("c1"); },
        [&] { return properties.listCurrentUserPropertyRoles(); }, [&] { return properties.listTeamPropertyRoles(); }};
    for (const auto& call : calls) {
      if (c.count < 0) {
        EXPECT_TRUE(failure(call()).startsWith("TypeError: ")) << c.body;
      } else {
        const auto roles = run(call());
        // This must stop the test on a mismatch, since roles[0] is read next.
        ASSERT_EQ(roles.size(), c.count) << c.body;
        // For [1,{...}] the number is gone and the object has moved to index 0, so the role is
        // found there in both non-empty cases.
        if (c.count) {
          EXPECT_EQ(roles[0].role, Role::admin);
        }
      }
    }
  }
}

TEST_F(AccountApisTest, ReadsCostsDistributionsAndAnalytics) {
  const auto properties = api<PropertiesApi>();
  const auto dashboard = api<DashboardApi>();
  struct CostCase {
    std::string body;
    double cost;
    // Start of the expected error text; when it is empty the call must succeed and cost is
    // compared.
    QString failure;
  };
  // A missing or null cost reads as 0, but text is not converted: "1250" in quotes is a type
  // error, and so is an empty body.
  for (const auto& c : std::vector<CostCase>{{R"({"cost":1250})", 1250.0, {}},
                                             {R"({"cost":12.5})", 12.5, {}},
                                             {"{}", 0.0, {}},
                                             {R"({"cost":null})", 0.0, {}},
                                             {R"({"cost":"1250"})", 0, "TypeError"},
                                             {"", 0, "TypeError"}}) {
    answer("GET", "/go-api/properties/p1/cost", 200, c.body);
    if (c.failure.isEmpty()) {
      // Exact comparison works because 1250, 12.5 and 0 have exact binary forms.
      EXPECT_EQ(run(properties.getCost("p1")), c.cost) << c.body;
    } else {
      EXPECT_TRUE(failure(properties.getCost("p1")).startsWith(c.failure)) << c.body;
    }
  }
  answer("GET", "/go-api/properties/p1", 200, "");
  EXPECT_TRUE(failure(properties.get("p1")).startsWith("TypeError: "));

  // A null share keeps its key and reads as 0, so "Storm Damage" must still be in the map.
  answer("GET", "/go-api/dashboard/damage-type-distribution", 200,
         R"({"distribution":{"Water Damage":40,"Fire Damage":12.5,"Storm Damage":null}})");
  const DamageTypeDistribution expected = {{"Water Damage", 40.0}, {"Fire Damage", 12.5}, {"Storm Damage", 0.0}};
  EXPECT_EQ(run(dashboard.getDamageTypeDistribution()), expected);
  for (const std::string body : {"{}", R"({"distribution":null})"}) {
    answer("GET", "/go-api/dashboard/damage-type-distribution", 200, body);
    EXPECT_TRUE(run(dashboard.getDamageTypeDistribution()).isEmpty()) << body;
  }
  // One bad value fails the whole map: "40" as text is neither converted nor skipped.
  for (const std::string body : {R"({"distribution":[]})", R"({"distribution":{"Water Damage":"40"}})", ""}) {
    answer("GET", "/go-api/dashboard/damage-type-distribution", 200, body);
    EXPECT_TRUE(failure(dashboard.getDamageTypeDistribution()).startsWith("TypeError: ")) << body;
  }
  // Analytics have no model of their own, so the reply must come back as the same JSON.
  answer("GET", "/go-api/dashboard/analytics", 200, R"({"a":1,"b":[2]})");
  EXPECT_EQ(json::dump(run(dashboard.getAnalytics())), R"({"a":1,"b":[2]})");
  answer("GET", "/go-api/dashboard/analytics", 200, "");
  EXPECT_TRUE(failure(dashboard.getAnalytics()).startsWith("TypeError: "));
}

TEST_F(AccountApisTest, AddressSearchLogsItsCourseAndReportsFailuresOnce) {
  // The buffer has to be in place before the searches run, since both helpers below read their
  // records from it.
  testsupport::ScopedLogBuffer buffer;
  const auto addresses = api<GoApiService>();
  // Returns copies of the records that match at the time of the call; a record logged later needs
  // a new call.
  const auto records = [&](const std::string& message) {
    std::vector<Json> out;
    for (const auto& r : buffer->bufferedRecords()) {
      if (r.value("message", std::string()) == message) out.push_back(r);
    }
    return out;
  };
  answer("GET", "/go-api/addresses/search", 200, "{}");
  EXPECT_TRUE(run(addresses.addressSearch("zz")).isEmpty());
  const auto done = records("Address search completed successfully");
  ASSERT_EQ(done.size(), 1u);
  // The count is logged as text, so it is compared with "0" and not with a number.
  EXPECT_EQ(done[0].value("resultCount", std::string()), "0");
  ASSERT_EQ(records("Starting address search").size(), 1u);
  EXPECT_EQ(records("Starting address search")[0].value("endpoint", std::string()),
            baseUrl().toStdString() + "/go-api/addresses/search?q=zz");

  const auto apiErrors = [&] {
    int n = 0;
    for (const auto& r : buffer->bufferedRecords()) {
      // With start position 0, rfind can match at the front and nowhere else, which makes this a
      // prefix test. A record without a context gives "" and is not counted.
      if (r.value("context", std::string()).rfind("API Error: ", 0) == 0) ++n;
    }
    return n;
  };
  // These replies arrive with status 200 and fail while being read, which must be reported just
  // like a failed request.
  for (const std::string body : {"", "[]", R"({"addresses":{}})", R"({"addresses":[3]})"}) {
    answer("GET", "/go-api/addresses/search", 200, body);
    // The buffer keeps records from the whole test, so each step compares with its own starting
    // count.
    const int before = apiErrors();
    EXPECT_TRUE(failure(addresses.addressSearch("zz")).startsWith("TypeError: ")) << body;
    EXPECT_EQ(apiErrors(), before + 1) << body;
  }
  // Drops the 200 answer left by the loop, so that the search meets the injected 500.
  standin().clearOverrides();
  standin().injectStatus("GET", "/go-api/addresses/search", 500, "down", 3);
  const int before = apiErrors();
  EXPECT_TRUE(failure(addresses.addressSearch("zz")).startsWith("ServerError: "));
  // However many attempts the wrapper made, the search as a whole adds one report.
  EXPECT_EQ(apiErrors(), before + 1);
}

TEST_F(AccountApisTest, RoundTripsCompaniesPropertiesAndDashboardThroughTheService) {
  const auto companies = api<CompanyDataApi>();
  const auto properties = api<PropertiesApi>();
  const auto addresses = api<GoApiService>();

  // Creating a company returns the creator's role, with the new company inside it as entity; hence
  // the check before entity is dereferenced.
  const UserRole owner = run(companies.createCompany(Json{{"firstName", "Acme Roofing"}, {"country", "AU"}}));
  ASSERT_TRUE(owner.entity);
  EXPECT_EQ(owner.role, Role::owner);
  EXPECT_EQ(owner.entity->firstName, "Acme Roofing");
  const auto mine = run(companies.listCurrentUserCompanies());
  ASSERT_EQ(mine.size(), 1);
  EXPECT_EQ(mine[0].entity->id, owner.entity->id);
  EXPECT_EQ(run(companies.listCompanyMembers(owner.entity->id)).size(), 1);
  EXPECT_TRUE(failure(companies.listCompanyMembers("elsewhere")).contains("404"));

  const UserRole home = run(properties.create(Json{{"name", "12 Harbour Street"}, {"propertyType", "HOUSE"}}));
  ASSERT_TRUE(home.property);
  const QString id = home.property->id;
  EXPECT_EQ(run(properties.get(id)).name, "12 Harbour Street");
  EXPECT_EQ(run(properties.update(id, Json{{"bedrooms", 4}})).bedrooms, 4);
  const auto listed = run(properties.listCurrentUserPropertyRoles(10, 0));
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(listed[0].property->id, id);
  // With one property stored, offset 1 is past the end, which gives an empty page and no error.
  EXPECT_TRUE(run(properties.listCurrentUserPropertyRoles(10, 1)).isEmpty());
  EXPECT_EQ(run(properties.listTeamPropertyRoles()).size(), 1);

  // Linking needs a stored document: the call fails with 404 here and succeeds below once the
  // record has been put into the store.
  EXPECT_TRUE(failure(properties.addDocument(id, "doc-1")).contains("404"));
  standin().store().put("s3-objects", "doc-1",
                        Json{{"id", "doc-1"}, {"bucket", "kestrova"}, {"key", "content/sha256/ab12"}, {"size", 2048}});
  run(properties.addDocument(id, "doc-1"));
  EXPECT_EQ(run(properties.get(id)).documents.size(), 1);
  run(properties.deleteDocument(id, "doc-1"));
  EXPECT_TRUE(run(properties.get(id)).documents.isEmpty());
  EXPECT_TRUE(failure(properties.deleteImage(id, "none")).contains("404"));

  // The cost is found through two links: line item l1 names assessment a1, and a1 names this
  // property. With that one item the total is 300.5.
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"property", {{"id", id.toStdString()}}}});
  standin().store().put("line-items", "l1", Json{{"id", "l1"}, {"assessment", {{"id", "a1"}}}, {"cost", 300.5}});
  EXPECT_EQ(run(properties.getCost(id)), 300.5);

  // The query is in lower case and still finds "Harbour Street", so the match ignores case.
  const auto found = run(addresses.addressSearch("harbour"));
  ASSERT_EQ(found.size(), 2);
  EXPECT_EQ(found[0].streetName, "Harbour Street");
}

}  // namespace
