// What the dashboard's first page reads, for callers of every standing (the demo account, which
// owns its company; a colleague; the company's admin; another company's owner): each answer must
// be what a plain scan of the stored records gives that caller, so that a route that reads less
// (from an index, a filter in the query) still shows exactly the records the caller may see.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/http_probe.h"
#include "tests/standin/scanned_dashboard_stats.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

namespace {

using standin::Json;

struct DashboardCaller {
  const char* name;
  const char* email;  // "" for the demo account
};

std::string refOf(const Json& doc, const char* key) {
  const auto it = doc.find(key);
  if (it == doc.end() || !it->is_object()) return {};
  const auto id = it->find("id");
  return id != it->end() && id->is_string() ? id->get<std::string>() : std::string();
}

std::string textOf(const Json& doc, const char* key) {
  const auto it = doc.find(key);
  return it != doc.end() && it->is_string() ? it->get<std::string>() : std::string();
}

class DashboardReadsTest : public testsupport::StandinTest, public ::testing::WithParamInterface<DashboardCaller> {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    standin::seedDemoData(standin());
    const std::string email = *GetParam().email ? GetParam().email : standin().options().demoEmail;
    const auto accounts = standin().store().findBy("users", "email", email);
    ASSERT_EQ(accounts.size(), 1u) << email;
    caller_ = accounts.front()["id"].get<std::string>();
    token_ = QByteArray::fromStdString(standin().identity().issueAccessToken(email));
    // Records of this month and the last that only their own people may see: a stranger's
    // assessment with its records, and the caller's own beside them.
    const std::string now = standin::nowIso8601();
    put("users", "reads-stranger", Json{{"email", "stranger@example.test"}});
    put("assessments", "reads-strangers", Json{{"name", "Not yours"}, {"createdAt", now}});
    put("assessment-user-roles", "reads-strangers-owner",
        Json{{"user", {{"id", "reads-stranger"}}}, {"assessment", {{"id", "reads-strangers"}}}, {"role", "OWNER"},
             {"createdAt", now}});
    put("line-items", "reads-their-item", Json{{"assessment", {{"id", "reads-strangers"}}}, {"createdAt", now}});
    put("assessment-files", "reads-their-file", Json{{"assessment", {{"id", "reads-strangers"}}}, {"createdAt", now}});
    put("assessments", "reads-named-only", Json{{"name", "Named, no role"}, {"user", {{"id", caller_}}}, {"createdAt", now}});
    put("usages", "reads-own-call", Json{{"userId", caller_}, {"createdAt", now}});
  }

  void put(const char* collection, const std::string& id, Json doc) {
    doc["id"] = id;
    standin().store().put(collection, id, doc);
  }

  // The answer's text as sent ("" unless 200).
  std::string callText(const char* method, const char* path, const Json& body = nullptr) {
    const auto reply = testsupport::httpProbe(
        method, url(QString::fromUtf8(path)), body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
        {{"Authorization", "Bearer " + token_}, {"Content-Type", "application/json"}});
    EXPECT_EQ(reply.status, 200) << path << ": " << reply.body.toStdString();
    return reply.status == 200 ? reply.body.toStdString() : std::string();
  }

  Json call(const char* method, const char* path, const Json& body = nullptr) {
    const std::string text = callText(method, path, body);
    return text.empty() ? Json() : Json::parse(text);
  }

  // The assessments on which one of `people` holds a role record, each once, in the order of
  // those records, read record by record.
  std::vector<Json> heldBy(const std::set<std::string>& people, bool projects) {
    std::set<std::string> seen;
    std::vector<Json> out;
    for (const Json& role : standin().store().list("assessment-user-roles")) {
      if (!people.count(refOf(role, "user")) || !seen.insert(refOf(role, "assessment")).second) continue;
      auto doc = standin().store().get("assessments", refOf(role, "assessment"));
      if (doc && (textOf(*doc, "category") == "PROJECTMANAGEMENT") == projects) out.push_back(std::move(*doc));
    }
    return out;
  }

  // An assessment as the lists show it: its role records (in store order, without the
  // assessment they name) as its people and its property in full.
  Json shown(Json doc) {
    Json people = Json::array();
    for (Json role : standin().store().list("assessment-user-roles")) {
      if (refOf(role, "assessment") != doc["id"].get<std::string>()) continue;
      role.erase("assessment");
      people.push_back(std::move(role));
    }
    doc["userRoles"] = std::move(people);
    if (auto property = standin().store().get("properties", refOf(doc, "property"))) doc["property"] = *property;
    return doc;
  }

  // The caller and everyone who is, like the caller, an active member of one of its companies
  // (an invitation not yet taken shares nothing).
  std::set<std::string> team() {
    std::set<std::string> companies, people{caller_};
    const auto memberships = standin().store().list("entity-user-roles");
    const auto active = [](const Json& m) { return !m.contains("status") || m["status"].is_null() || m["status"] == "ACTIVE"; };
    for (const Json& m : memberships) {
      if (refOf(m, "user") == caller_ && active(m)) companies.insert(refOf(m, "entity"));
    }
    for (const Json& m : memberships) {
      if (companies.count(refOf(m, "entity")) && active(m)) people.insert(refOf(m, "user"));
    }
    return people;
  }

  Json ownList() {
    Json out = Json::array();
    std::set<std::string> seen;
    for (Json& doc : heldBy({caller_}, false)) {
      seen.insert(doc["id"].get<std::string>());
      out.push_back(shown(std::move(doc)));
    }
    for (Json& doc : standin().store().list("assessments")) {
      if (refOf(doc, "user") != caller_ || seen.count(doc["id"].get<std::string>())) continue;
      if (textOf(doc, "category") != "PROJECTMANAGEMENT") out.push_back(shown(std::move(doc)));
    }
    return out;
  }

  Json teamList() {
    Json out = Json::array();
    for (Json& doc : heldBy(team(), false)) out.push_back(shown(std::move(doc)));
    return out;
  }

  Json scannedStats() { return standin_test::scannedDashboardStats(standin().store(), caller_); }

  static std::vector<std::string> idsOf(const Json& list) {
    std::vector<std::string> ids;
    for (const Json& doc : list) ids.push_back(doc.value("id", std::string()));
    return ids;
  }

  std::string caller_;
  QByteArray token_;
};

const Json kFirstPage{{"first", 200}, {"offset", 0}, {"excludeProjectManagement", true}};

}  // namespace

TEST_P(DashboardReadsTest, TheOwnAndTheTeamListsAreTheAssessmentsTheCallersRolesAndCompaniesReach) {
  const Json own = ownList();
  const Json team = teamList();
  // Every caller has something of its own (an assessment naming it); the stranger's never shows.
  ASSERT_FALSE(own.empty());
  for (const Json* list : {&own, &team}) {
    for (const Json& doc : *list) EXPECT_NE(doc["id"], "reads-strangers");
  }
  // Byte for byte what writing the scanned records gives.
  EXPECT_EQ(callText("POST", "/go-api/assessments", kFirstPage), own.dump());
  EXPECT_EQ(callText("POST", "/go-api/assessments/team", kFirstPage), team.dump());
  // The other company has only invited the demo account: none of the demo's work is its team's.
  if (std::string(GetParam().name) == "OtherCompany") {
    EXPECT_EQ(team, Json::array());
  } else {
    EXPECT_GT(team.size(), own.size() / 2);
  }

  // Pages are slices of the same order, of either list: within it, at its ends and past them (a
  // negative offset starts at the first, a negative count goes to the end).
  const long long size = static_cast<long long>(own.size());
  const std::pair<long long, long long> pages[] = {{3, 2}, {0, 0},        {1, 0},        {-1, 1},
                                                   {4, -3}, {5, size - 2}, {2, size - 1}, {2, size + 5}};
  for (const auto& [first, offset] : pages) {
    for (const auto& [path, list] : {std::pair{"/go-api/assessments", &own}, {"/go-api/assessments/team", &team}}) {
      Json expected = Json::array();
      const long long start = std::max(offset, 0LL);
      for (long long i = start; i < static_cast<long long>(list->size()) && (first < 0 || i < start + first); ++i) {
        expected.push_back((*list)[static_cast<size_t>(i)]);
      }
      const Json page{{"first", first}, {"offset", offset}, {"excludeProjectManagement", true}};
      EXPECT_EQ(callText("POST", path, page), expected.dump()) << path << " first " << first << " offset " << offset;
    }
  }
  // Project-management ones come back when asked for.
  const Json withProjects = call("POST", "/go-api/assessments", Json{{"first", 200}, {"offset", 0}});
  std::vector<std::string> held;
  for (const Json& doc : heldBy({caller_}, true)) held.push_back(doc["id"].get<std::string>());
  std::vector<std::string> projectsShown;
  for (const Json& doc : withProjects) {
    if (textOf(doc, "category") == "PROJECTMANAGEMENT") projectsShown.push_back(doc["id"].get<std::string>());
  }
  EXPECT_EQ(projectsShown, held);
}

TEST_P(DashboardReadsTest, TheModulesProjectsAreThoseTheCallerHoldsARoleOn) {
  std::vector<std::string> expected;
  for (const Json& doc : heldBy({caller_}, true)) {
    if (!doc.contains("deletedAt") || doc["deletedAt"].is_null()) expected.push_back(doc["id"].get<std::string>());
  }
  const Json projects = call("GET", "/go-api/pm/projects");
  EXPECT_EQ(idsOf(projects), expected);
  for (const Json& project : projects) {
    // Each with its people in full and its issues, as the project's own page shows it.
    EXPECT_TRUE(project["userRoles"].is_array());
    EXPECT_TRUE(project["lineItems"].is_array());
  }
}

TEST_P(DashboardReadsTest, TheCountersCountOnlyWhatTheCallerMayRead) {
  const Json expected = scannedStats();
  // The caller's own assistant call counts; the stranger's records never do.
  EXPECT_GE(expected["aiCallsThisMonth"].get<int>(), 1);
  EXPECT_EQ(call("GET", "/go-api/dashboard/stats"), expected);
}

INSTANTIATE_TEST_SUITE_P(Callers, DashboardReadsTest,
                         ::testing::Values(DashboardCaller{"Owner", ""},
                                           DashboardCaller{"TeamMember", "sam.carter@kestrova.test"},
                                           DashboardCaller{"CompanyAdmin", "priya.shah@kestrova.test"},
                                           DashboardCaller{"OtherCompany", "mara.quinn@coastline.test"}),
                         [](const auto& info) { return std::string(info.param.name); });
