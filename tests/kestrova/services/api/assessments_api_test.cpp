#include "kestrova/services/api/assessments_api.h"

#include "tests/kestrova/services/api/api_test_fixture.h"

using namespace brenk;
using namespace kestrova;

namespace {

class AssessmentsApiTest : public testsupport::ApiClientTest {};

TEST_F(AssessmentsApiTest, SendsEachCallAsTheServiceExpects) {
  struct Case {
    // Takes the client as an argument, so the table can be built before the client exists.
    std::function<QCoro::Task<>(const AssessmentsApi&)> call;
    testsupport::SentRequest sent;
  };
  // Bodies are compared as exact text, so key order counts and an explicit null must be sent:
  // {"summary":null} may not shrink to {}. Listing snapshots takes just the offset and asks for
  // pages of 10, and the team list is a POST with its paging in the body.
  const std::vector<Case> cases = {
      {[](auto& a) { return testsupport::ignoringResult(a.getAssessment("a1")); },
       {"GET", "/go-api/assessments/a1", ""}},
      {[](auto& a) { return testsupport::ignoringResult(a.create(Json{{"name", "Roof"}, {"status", "DRAFT"}})); },
       {"POST", "/go-api/assessments/create", R"({"name":"Roof","status":"DRAFT"})"}},
      {[](auto& a) { return testsupport::ignoringResult(a.update("a1", Json{{"summary", nullptr}})); },
       {"PATCH", "/go-api/assessments/a1", R"({"summary":null})"}},
      {[](auto& a) { return testsupport::ignoringResult(a.remove("a1")); }, {"DELETE", "/go-api/assessments/a1", ""}},
      {[](auto& a) { return testsupport::ignoringResult(a.getTeamAssessments()); },
       {"POST", "/go-api/assessments/team", R"({"first":200,"offset":0,"excludeProjectManagement":true})"}},
      {[](auto& a) { return testsupport::ignoringResult(a.listSnapshots("a1", 20)); },
       {"GET", "/go-api/assessments/a1/snapshots?first=10&offset=20", ""}},
      {[](auto& a) { return testsupport::ignoringResult(a.addUserRole("a1", Role::editor, "u7")); },
       {"POST", "/go-api/assessments/a1/user-roles", R"({"user":{"id":"u7"},"role":"EDITOR"})"}},
      {[](auto& a) { return testsupport::ignoringResult(a.updateUserRole("a1", Role::viewer, "r2")); },
       {"PATCH", "/go-api/assessments/a1/user-roles/r2", R"({"role":"VIEWER"})"}},
      {[](auto& a) { return testsupport::ignoringResult(a.deleteUserRole("a1", "r2")); },
       {"DELETE", "/go-api/assessments/a1/user-roles/r2", ""}},
      // Identifiers are one encoded segment each: no way out of the path or into the query.
      {[](auto& a) { return testsupport::ignoringResult(a.getAssessment("../users/x?y=1#z")); },
       {"GET", "/go-api/assessments/..%2Fusers%2Fx%3Fy%3D1%23z", ""}},
  };
  const auto a = api<AssessmentsApi>();
  for (const auto& c : cases) {
    standin().clearRequests();
    run(c.call(a));
    const auto r = only();
    EXPECT_EQ(r.method, c.sent.method) << c.sent.target;
    EXPECT_EQ(r.target, c.sent.target);
    EXPECT_EQ(r.body, c.sent.body) << c.sent.target;
  }
}

TEST_F(AssessmentsApiTest, ReadsRepliesByTheSharedRules) {
  const auto a = api<AssessmentsApi>();
  // An empty body is no value: none for getAssessment, a type error where a record is needed.
  answer("GET", "/go-api/assessments/a1", 200, "");
  // An empty reply is a success without a value here, so the result is an optional that callers
  // must test.
  EXPECT_FALSE(run(a.getAssessment("a1")).has_value());
  answer("PATCH", "/go-api/assessments/a1", 200, "");
  EXPECT_TRUE(failure(a.update("a1", Json{{"name", "x"}})).startsWith("TypeError: "));
  answer("POST", "/go-api/assessments/create", 200, "[]");
  EXPECT_TRUE(failure(a.create(Json::object())).startsWith("TypeError: "));

  struct SnapshotCase {
    std::string body;
    int count;
    // Taken from totalCount when the reply has one, otherwise the number of snapshots kept.
    qint64 total;
    QString failure;
  };
  // In [1,"x",{...},null] one object is kept, so count and total are both 1. A total with a
  // fraction is cut and not rounded: 37.9 reads as 37, even though the page holds one snapshot.
  const std::vector<SnapshotCase> snapshots = {
      {R"({"snapshots":[{"id":"s1"},{"id":"s2"}]})", 2, 2, {}},
      {R"({"snapshots":null})", 0, 0, {}},
      {R"({"snapshots":[1,"x",{"id":"s1"},null]})", 1, 1, {}},
      {R"({"snapshots":[{"id":"s1"}],"totalCount":37.9})", 1, 37, {}},
      {R"({"snapshots":{"id":"s1"}})", 0, 0, "TypeError"},
      {R"([{"id":"s1"}])", 0, 0, "TypeError"},
      {"", 0, 0, "TypeError"},
      {"{oops", 0, 0, "FormatException"},
  };
  for (const auto& c : snapshots) {
    answer("GET", "/go-api/assessments/a1/snapshots", 200, c.body);
    if (!c.failure.isEmpty()) {
      // Text that does not parse gives a FormatException; an empty body, or JSON of the wrong
      // shape, gives a TypeError.
      EXPECT_TRUE(failure(a.listSnapshots("a1", 0)).startsWith(c.failure)) << c.body;
      continue;
    }
    const auto page = run(a.listSnapshots("a1", 0));
    EXPECT_EQ(page.snapshots.size(), c.count) << c.body;
    EXPECT_EQ(page.totalCount, c.total) << c.body;
  }

  // The team list is strict: a top-level list of objects only.
  answer("POST", "/go-api/assessments/team", 200, R"([{"id":"t1"},{"id":"t2"}])");
  const auto team = run(a.getTeamAssessments());
  ASSERT_EQ(team.size(), 2);
  EXPECT_EQ(team[1].id, "t2");
  // Unlike in the snapshot list, an entry that is no object is not skipped: the 3 after a good
  // record fails the whole reply.
  for (const std::string body : {R"({"assessments":[]})", R"([{"id":"t1"},3])", ""}) {
    answer("POST", "/go-api/assessments/team", 200, body);
    EXPECT_TRUE(failure(a.getTeamAssessments()).startsWith("TypeError: ")) << body;
  }
}

TEST_F(AssessmentsApiTest, RefusesEmptyIdsBeforeSending) {
  const auto a = api<AssessmentsApi>();
  EXPECT_EQ(failure(a.getAssessment("")), "Invalid argument(s): assessment id must not be empty");
  // The assessment id is valid here, so the message shows that the second id is checked as well
  // and named in the error.
  EXPECT_EQ(failure(a.deleteUserRole("a1", "")), "Invalid argument(s): role id must not be empty");
  EXPECT_EQ(failure(a.addUserRole("a1", Role::user, "")), "Invalid argument(s): user id must not be empty");
  EXPECT_TRUE(standin().requests().empty());
}

TEST_F(AssessmentsApiTest, AnIdStaysOneSegmentOrIsRefusedBeforeSending) {
  // Answers 204 whatever the id turns into, so remove() succeeds and the loop can look at the
  // target alone.
  answer("DELETE", "/go-api/assessments/.*", 204, "");
  const auto a = api<AssessmentsApi>();
  // The percent sign is encoded too: "%2e" must go out as %252e, or it would be decoded into a dot
  // on arrival. Three dots have no special meaning in a path and pass unchanged.
  const std::vector<std::pair<QString, std::string>> oneSegment = {
      {"a/b", "/go-api/assessments/a%2Fb"},
      {"?x", "/go-api/assessments/%3Fx"},
      {"#y", "/go-api/assessments/%23y"},
      {"%2e", "/go-api/assessments/%252e"},
      {"...", "/go-api/assessments/..."},
  };
  for (const auto& [id, target] : oneSegment) {
    standin().clearRequests();
    run(a.remove(id));
    EXPECT_EQ(only().target, target);
  }
  standin().clearRequests();
  // Encoding cannot help with these two: a dot needs no escape, and URL handling takes "." and
  // ".." as steps within the path. They are refused instead of sent.
  for (const QString& id : {QStringLiteral("."), QStringLiteral("..")}) {
    EXPECT_EQ(failure(a.getAssessment(id)),
              QStringLiteral("Invalid argument(s): \"%1\" cannot be used as a path segment").arg(id));
    EXPECT_TRUE(failure(a.remove(id)).contains("cannot be used as a path segment"));
  }
  EXPECT_TRUE(standin().requests().empty());
}

TEST_F(AssessmentsApiTest, ServiceFailuresPassThroughUnchanged) {
  const auto a = api<AssessmentsApi>();
  // Three answers, one for each attempt counted below, so the attempt after the token refresh is
  // turned away as well.
  standin().injectStatus("GET", "/go-api/assessments/a1", 401, "expired", 3);
  EXPECT_EQ(failure(a.getAssessment("a1")),
            "AuthenticationError: Authentication failed. Please login again. (code: TOKEN_EXPIRED)");
  EXPECT_EQ(standin().requests().size(), 3u);  // the wrapper's own refresh and retries
  // The service's own text, "not yours", must survive inside the typed error.
  standin().injectStatus("DELETE", "/go-api/assessments/a1", 403, "not yours");
  EXPECT_EQ(failure(a.remove("a1")), "AuthorizationError: Access denied: not yours (code: FORBIDDEN)");
  // Status 409 has no error type of its own here: it becomes a plain ApiError whose code is built
  // from the status, HTTP_409.
  standin().injectStatus("PATCH", "/go-api/assessments/a1", 409, "locked");
  EXPECT_EQ(failure(a.update("a1", Json::object())), "ApiError: HTTP error 409: locked (code: HTTP_409)");
}

TEST_F(AssessmentsApiTest, RoundTripsAnAssessmentThroughTheService) {
  const auto a = api<AssessmentsApi>();
  // The reply to a create is the creator's role, and the assessment sits inside it.
  const UserRole creator = run(a.create(Json{{"name", "Hail damage"},
                                             {"category", "DAMAGEASSESSMENT"},
                                             {"description", "North roof"},
                                             {"status", "DRAFT"}}));
  EXPECT_EQ(creator.role, Role::owner);
  ASSERT_TRUE(creator.assessment);
  const QString id = creator.assessment->id;
  EXPECT_FALSE(id.isEmpty());
  EXPECT_EQ(creator.assessment->name, "Hail damage");

  auto loaded = run(a.getAssessment(id));
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->description, "North roof");

  const Assessment updated = run(a.update(id, Json{{"summary", "Six tiles cracked"}}));
  EXPECT_EQ(updated.summary, "Six tiles cracked");
  // The update sent nothing but the summary, so the name must still be the one given at creation.
  EXPECT_EQ(updated.name, "Hail damage");

  const auto team = run(a.getTeamAssessments());
  ASSERT_EQ(team.size(), 1);
  EXPECT_EQ(team[0].id, id);

  const UserRole colleague = run(a.addUserRole(id, Role::admin, "u2"));
  EXPECT_EQ(colleague.role, Role::admin);
  // Changing or deleting a role goes by the id of the role record returned above, not by the user
  // id "u2".
  const UserRole changed = run(a.updateUserRole(id, Role::viewer, colleague.id));
  EXPECT_EQ(changed.role, Role::viewer);
  run(a.deleteUserRole(id, colleague.id));

  // Twelve snapshots with a page size of 10: offset 10 leaves 12 - 10 = 2 on the second page,
  // while the total stays 12.
  for (int i = 0; i < 12; ++i) {
    standin().store().put("assessment-snapshots", "s" + std::to_string(i),
                          Json{{"id", "s" + std::to_string(i)}, {"snapshotOf", id.toStdString()}});
  }
  const auto second = run(a.listSnapshots(id, 10));
  EXPECT_EQ(second.snapshots.size(), 2);
  EXPECT_EQ(second.totalCount, 12);

  run(a.remove(id));
  EXPECT_TRUE(failure(a.getAssessment(id)).contains("404"));
}

}  // namespace
