#include <gtest/gtest.h>

#include "brenk_common/api/direct_request.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using testsupport::runSync;

namespace {

Json parsePropertyRoles(const char* text) { return json::parse(std::string_view(text)); }

class PropertyRolesTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    setDirectRequestBaseUrl(baseUrl());
    token_ = signedToken();
    // The lambda keeps a pointer to the fixture, so TearDown has to remove it before the fixture
    // is destroyed.
    setSessionAccessTokenSource([this]() -> QCoro::Task<QString> {
      ++tokenFetches;
      co_return QString(token_);
    });
  }
  void TearDown() override {
    setSessionAccessTokenSource({});
    setDirectRequestBaseUrl(std::nullopt);
    StandinTest::TearDown();
  }

  // A role record the service knows, for the user `userId`.
  Json storedRole(const std::string& id, const std::string& userId, const std::string& role) {
    // The double braces make user a nested object with an id, not a list of two strings.
    Json doc = {{"id", id}, {"user", {{"id", userId}}}, {"role", role}, {"userRoleType", "PROPERTY"}};
    standin().store().put("property-user-roles", id, doc);
    return doc;
  }

  void expectDirectHeaders(const standin::RecordedRequest& r) const {
    // Both headers are expected on requests without a body as well, such as DELETE.
    EXPECT_EQ(r.header("Authorization"), "Bearer " + token_.toStdString());
    EXPECT_EQ(r.header("Content-Type"), "application/json");
  }

  int tokenFetches = 0;
  QString token_;
};

}  // namespace

TEST_F(PropertyRolesTest, AddUserPostsTheRoleAndAppendsTheReply) {
  // Both ? and # would end the path early if the id were put into the URL unescaped.
  Property property =
      Property::fromJson(parsePropertyRoles(R"({"id":"p?1#x","userRoles":[{"id":"r0","user":{"id":"u1"}}]})"));
  runSync(property.addUser(User(QStringLiteral("u2")), Role::editor));

  const auto sent = standin().requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].path, "/go-api/properties/p?1#x/user-roles");  // the id travelled as one segment
  EXPECT_EQ(sent[0].query, "");
  EXPECT_EQ(sent[0].body, R"({"userId":"u2","role":"EDITOR"})");
  expectDirectHeaders(sent[0]);
  ASSERT_EQ(property.userRoles.size(), 2);
  EXPECT_EQ(property.userRoles[1]->role, Role::editor);
  EXPECT_EQ(property.userRoles[1]->user->id, QStringLiteral("u2"));
  EXPECT_FALSE(property.userRoles[1]->id.isEmpty());

  // A person who already holds a role gets no second one, whatever role is asked for.
  for (Role role : {Role::owner, Role::editor}) {
    runSync(property.addUser(User(QStringLiteral("u1")), role));
    runSync(property.addUser(User(QStringLiteral("u2")), role));
  }
  // The count is still that of the first POST, so the four calls above ended without a request.
  EXPECT_EQ(standin().requests().size(), 1u);
  EXPECT_EQ(property.userRoles.size(), 2);
}

TEST_F(PropertyRolesTest, AddUserFailureKeepsTheList) {
  Property property = Property::fromJson(parsePropertyRoles(R"({"id":"p1"})"));
  standin().injectStatus("POST", "/go-api/properties/.*", 409, R"({"error":"exists"})");
  try {
    runSync(property.addUser(User(QStringLiteral("u2")), Role::viewer));
    FAIL() << "no failure";
  } catch (const Error& e) {
    // The message joins the action, the HTTP status and the unchanged reply body; toString puts
    // "Exception: " in front.
    EXPECT_EQ(e.message(), QStringLiteral(R"(Failed to add property user: HTTP 409: {"error":"exists"})"));
    EXPECT_EQ(e.toString(), QStringLiteral(R"(Exception: Failed to add property user: HTTP 409: {"error":"exists"})"));
  }
  EXPECT_TRUE(property.userRoles.isEmpty());

  // Any 2xx counts as stored; an empty reply adds nothing to the list.
  standin().overrideRoute("POST", "/go-api/properties/.*",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) { res.status = 204; });
  runSync(property.addUser(User(QStringLiteral("u2")), Role::viewer));
  EXPECT_TRUE(property.userRoles.isEmpty());
}

TEST_F(PropertyRolesTest, UpdateRoleChangesTheRecordOnlyOnSuccess) {
  storedRole("r1", "u1", "VIEWER");
  Property property =
      Property::fromJson(parsePropertyRoles(R"({"id":"p1","userRoles":[{"id":"r1","role":"VIEWER"}]})"));
  // The constant is the pointer, not the record, so the role can be set back below.
  const auto record = property.userRoles[0];

  runSync(property.updatePropertyUserRole(record, Role::manager));
  auto sent = standin().requests("PATCH", "/go-api/property-user-roles/r1/role");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"role":"MANAGER"})");
  expectDirectHeaders(sent[0]);
  EXPECT_EQ(record->role, Role::manager);
  // The store is checked as well, to show that the change reached the server and not just the
  // local record.
  EXPECT_EQ(standin().store().get("property-user-roles", "r1").value()["role"], "MANAGER");

  struct Case {
    int status;
    bool changes;
  } cases[] = {{201, true}, {204, true}, {400, false}, {404, false}, {500, false}};
  for (const auto& c : cases) {
    // Starting each row from viewer makes both outcomes visible: admin after a success, viewer
    // after a failure.
    record->role = Role::viewer;
    standin().clearOverrides();
    standin().overrideRoute("PATCH", "/go-api/property-user-roles/.*",
                            [status = c.status](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.status = status;
                              if (status != 204) res.set_content("nope", "text/plain");
                            });
    if (c.changes) {
      runSync(property.updatePropertyUserRole(record, Role::admin));
      EXPECT_EQ(record->role, Role::admin) << c.status;
    } else {
      try {
        runSync(property.updatePropertyUserRole(record, Role::admin));
        // ADD_FAILURE lets the remaining statuses run, where FAIL would leave the test.
        ADD_FAILURE() << "no failure for " << c.status;
      } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to update property user role: HTTP %1: nope").arg(c.status));
      }
      EXPECT_EQ(record->role, Role::viewer) << c.status;
    }
  }
}

TEST_F(PropertyRolesTest, DeleteUserRemovesEveryRoleOfThatUser) {
  // u1 holds two roles, with another user's role between them in the list.
  storedRole("r1", "u1", "VIEWER");
  storedRole("r2", "u2", "OWNER");
  storedRole("r3", "u1", "EDITOR");
  Property property = Property::fromJson(
      parsePropertyRoles(R"({"id":"p1","userRoles":[{"id":"r1","user":{"id":"u1"}},{"id":"r2","user":{"id":"u2"}},)"
                         R"({"id":"r3","user":{"id":"u1"}}]})"));

  runSync(property.deleteUser(User(QStringLiteral("u1"))));
  const auto sent = standin().requests();
  // One DELETE goes out for r1 and one for r3, in list order; r2 is left alone.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "DELETE");
  EXPECT_EQ(sent[0].path, "/go-api/property-user-roles/r1");
  EXPECT_EQ(sent[1].path, "/go-api/property-user-roles/r3");
  EXPECT_EQ(sent[0].body, "");
  expectDirectHeaders(sent[1]);
  // The two requests share one token, fetched once for the whole deleteUser call.
  EXPECT_EQ(tokenFetches, 1);
  ASSERT_EQ(property.userRoles.size(), 1);
  EXPECT_EQ(property.userRoles[0]->id, QStringLiteral("r2"));

  // Nobody to remove: nothing is sent.
  runSync(property.deleteUser(User(QStringLiteral("u9"))));
  EXPECT_EQ(standin().requests().size(), 2u);
}

TEST_F(PropertyRolesTest, DeleteUserStopsAtTheFirstFailure) {
  storedRole("r3", "u1", "EDITOR");  // r1 is unknown to the service: 404
  Property property = Property::fromJson(
      parsePropertyRoles(R"({"id":"p1","userRoles":[{"id":"r1","user":{"id":"u1"}},{"id":"r3","user":{"id":"u1"}}]})"));
  try {
    runSync(property.deleteUser(User(QStringLiteral("u1"))));
    FAIL() << "no failure";
  } catch (const Error& e) {
    // The rest of the body is the server's own text, so the comparison stops at its opening brace.
    EXPECT_TRUE(e.message().startsWith(QStringLiteral("Failed to remove property user: HTTP 404: {")))
        << e.message().toStdString();
  }
  const auto sent = standin().requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].path, "/go-api/property-user-roles/r1");
  // The first DELETE failed, so nothing was taken off the list; r3 still being in the store shows
  // that its turn never came.
  EXPECT_EQ(property.userRoles.size(), 2);
  EXPECT_TRUE(standin().store().get("property-user-roles", "r3").has_value());
}

TEST_F(PropertyRolesTest, TokenFailuresPassUnchangedAndSendNothing) {
  Property property =
      Property::fromJson(parsePropertyRoles(R"({"id":"p1","userRoles":[{"id":"r1","user":{"id":"u1"}}]})"));
  // The co_return is never reached but makes the lambda a coroutine, so the error travels through
  // the returned task instead of being thrown by the call itself.
  setSessionAccessTokenSource([]() -> QCoro::Task<QString> {
    throw StateError(QStringLiteral("signed out"));
    co_return QString();
  });
  EXPECT_THROW(runSync(property.addUser(User(QStringLiteral("u2")), Role::guest)), StateError);
  // u1 has to hold a role here, because with nobody to remove there would be no request to need a
  // token.
  EXPECT_THROW(runSync(property.deleteUser(User(QStringLiteral("u1")))), StateError);
  setSessionAccessTokenSource({});
  // With no source set, the failure is a StateError too, the same type as from the source that
  // throws.
  EXPECT_THROW(runSync(property.updatePropertyUserRole(property.userRoles[0], Role::admin)), StateError);
  EXPECT_TRUE(standin().requests().empty());
  EXPECT_EQ(property.userRoles.size(), 1);
}
