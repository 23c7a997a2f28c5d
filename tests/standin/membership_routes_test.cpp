#include <gtest/gtest.h>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"

namespace {

using standin::Json;
using testsupport::httpProbe;
using testsupport::ProbeReply;

// A company "c1" owned by Olga, with Adam (ADMIN) and Mia (MANAGER) as members; Pat and Dan
// are registered but not members (Pat shares the company's e-mail domain).
class MembershipRoutesTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    putUser("u-olga", "olga@acme.test");
    putUser("u-adam", "adam@acme.test");
    putUser("u-mia", "mia@acme.test");
    putUser("u-pat", "pat@acme.test");
    putUser("u-dan", "dan@elsewhere.test");
    standin().store().put("users", "c1", Json{{"id", "c1"}, {"firstName", "Acme"}, {"userType", "COMPANY"}});
    putRole("m-olga", "u-olga", "OWNER");
    putRole("m-adam", "u-adam", "ADMIN");
    putRole("m-mia", "u-mia", "MANAGER");
  }
  void putUser(const std::string& id, const std::string& email) {
    standin().store().put("users", id, Json{{"id", id}, {"email", email}, {"cognitoId", "sub-" + id}});
  }
  void putRole(const std::string& id, const std::string& user, const std::string& role, const std::string& status = "ACTIVE") {
    standin().store().put("entity-user-roles", id,
                          Json{{"id", id}, {"user", {{"id", user}}}, {"entity", {{"id", "c1"}}}, {"role", role},
                               {"userRoleType", "ENTITY"}, {"status", status}});
  }
  ProbeReply call(const std::string& as, const QByteArray& method, const QString& path, const Json& body = nullptr) {
    const QByteArray token = signedToken(3600, "sub-" + as).toUtf8();
    return httpProbe(method, url(path), body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                     {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
  }
  std::string statusOf(const std::string& id) {
    const auto role = standin().store().get("entity-user-roles", id);
    return role ? role->value("status", std::string()) : std::string("gone");
  }
  Json invites(const std::string& as) {
    return Json::parse(call(as, "GET", QStringLiteral("/go-api/user-roles/pending-invites")).body.toStdString())["invites"];
  }
};

TEST_F(MembershipRoutesTest, RoleChangesAndRemovalsNeedAnOwnerOrAdminAndSpareOwnersAndOneself) {
  const QString mia = QStringLiteral("/go-api/user-roles/m-mia");
  struct Case {
    std::string caller;
    QString path;
    Json role;  // null: removal
    int status;
  };
  const Case cases[] = {
      {"u-mia", QStringLiteral("/go-api/user-roles/m-adam"), Json{{"role", "VIEWER"}}, 403},  // a manager
      {"u-dan", mia, Json{{"role", "VIEWER"}}, 404},                                          // not a member: not found
      {"u-adam", QStringLiteral("/go-api/user-roles/m-adam"), Json{{"role", "USER"}}, 403},    // own membership
      {"u-adam", QStringLiteral("/go-api/user-roles/m-olga"), Json{{"role", "USER"}}, 403},    // the owner's
      {"u-adam", mia, Json{{"role", "OWNER"}}, 403},                                          // OWNER is never given
      {"u-adam", mia, Json{{"role", "CHIEF"}}, 400},
      {"u-adam", QStringLiteral("/go-api/user-roles/nope"), Json{{"role", "USER"}}, 404},
      {"u-mia", mia, nullptr, 403},
      {"u-adam", QStringLiteral("/go-api/user-roles/m-olga"), nullptr, 403},
      {"u-olga", QStringLiteral("/go-api/user-roles/m-olga"), nullptr, 403},
  };
  for (const auto& c : cases) {
    const bool removal = c.role.is_null();
    const ProbeReply reply = removal ? call(c.caller, "DELETE", c.path) : call(c.caller, "PATCH", c.path + "/role", c.role);
    EXPECT_EQ(reply.status, c.status) << c.caller << " " << c.path.toStdString() << " " << c.role.dump();
  }
  EXPECT_EQ(standin().store().get("entity-user-roles", "m-mia")->value("role", ""), "MANAGER");
  EXPECT_EQ(standin().store().get("entity-user-roles", "m-olga")->value("role", ""), "OWNER");

  // An admin changes another admin's role and removes a member.
  putRole("m-ann", "u-pat", "ADMIN");
  EXPECT_EQ(call("u-adam", "PATCH", QStringLiteral("/go-api/user-roles/m-ann/role"), Json{{"role", "EDITOR"}}).status, 200);
  EXPECT_EQ(standin().store().get("entity-user-roles", "m-ann")->value("role", ""), "EDITOR");
  EXPECT_EQ(call("u-adam", "DELETE", mia).status, 204);
  EXPECT_EQ(statusOf("m-mia"), "gone");
}

TEST_F(MembershipRoutesTest, AnInvitationIsTheMembershipAwaitingItsAnswer) {
  // Another domain's user is asked; the owner's own domain joins at once.
  const ProbeReply asked = call("u-adam", "POST", QStringLiteral("/go-api/user-roles/invite"),
                                Json{{"entityId", "c1"}, {"targetEmail", "DAN@elsewhere.test"}, {"role", "USER"}});
  ASSERT_EQ(asked.status, 201) << asked.body.toStdString();
  const std::string danRole = Json::parse(asked.body.toStdString())["id"];
  EXPECT_EQ(statusOf(danRole), "PENDING");
  const ProbeReply joined = call("u-adam", "POST", QStringLiteral("/go-api/user-roles/invite"),
                                 Json{{"entityId", "c1"}, {"targetEmail", "pat@acme.test"}, {"role", "USER"}});
  ASSERT_EQ(joined.status, 201);
  EXPECT_EQ(Json::parse(joined.body.toStdString())["status"], "ACTIVE");
  // One membership per user and company; a manager cannot invite.
  EXPECT_EQ(call("u-adam", "POST", QStringLiteral("/go-api/user-roles/invite"),
                 Json{{"entityId", "c1"}, {"targetEmail", "dan@elsewhere.test"}, {"role", "USER"}})
                .status,
            409);
  EXPECT_EQ(call("u-mia", "POST", QStringLiteral("/go-api/user-roles/invite"),
                 Json{{"entityId", "c1"}, {"targetEmail", "dan@elsewhere.test"}, {"role", "USER"}})
                .status,
            403);

  // The pending member is listed among the members, yet is no member: the company is not his.
  const Json members = Json::parse(call("u-olga", "GET", QStringLiteral("/go-api/companies/c1/members")).body.toStdString());
  bool listed = false;
  for (const auto& m : members["userRoles"]) listed |= m["id"] == danRole && m["status"] == "PENDING";
  EXPECT_TRUE(listed);
  EXPECT_TRUE(Json::parse(call("u-dan", "GET", QStringLiteral("/go-api/companies")).body.toStdString())["userRoles"].empty());
  EXPECT_EQ(call("u-dan", "GET", QStringLiteral("/go-api/companies/c1/members")).status, 403);

  // Only the invitee answers, once; the list shows the company in full.
  const Json waiting = invites("u-dan");
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0]["entity"]["firstName"], "Acme");
  const QString accept = QStringLiteral("/go-api/user-roles/") + QString::fromStdString(danRole) + "/accept";
  EXPECT_EQ(call("u-adam", "POST", accept).status, 404);
  EXPECT_EQ(call("u-dan", "POST", accept).status, 200);
  EXPECT_EQ(statusOf(danRole), "ACTIVE");
  EXPECT_EQ(call("u-dan", "POST", accept).status, 409);
  EXPECT_TRUE(invites("u-dan").empty());
  EXPECT_EQ(Json::parse(call("u-dan", "GET", QStringLiteral("/go-api/companies")).body.toStdString())["userRoles"].size(), 1u);

  // A declined invitation leaves the list and can be sent again.
  putRole("m-dec", "u-pat", "USER", "PENDING");
  standin().store().remove("entity-user-roles", Json::parse(joined.body.toStdString())["id"].get<std::string>());
  EXPECT_EQ(call("u-pat", "POST", QStringLiteral("/go-api/user-roles/m-dec/decline")).status, 200);
  EXPECT_EQ(statusOf("m-dec"), "DECLINED");
  EXPECT_TRUE(invites("u-pat").empty());
  EXPECT_EQ(call("u-adam", "POST", QStringLiteral("/go-api/user-roles/invite"),
                 Json{{"entityId", "c1"}, {"targetEmail", "pat@acme.test"}, {"role", "USER"}})
                .status,
            201);
  EXPECT_EQ(statusOf("m-dec"), "ACTIVE");
}

}  // namespace
