#include <gtest/gtest.h>

#include <QSignalSpy>

#include "brenk_common/providers/company_members_state.h"
#include "tests/brenk_common/providers/session_test_support.h"

namespace {

using brenk::Json;
using brenk::Role;
using testsupport::runSync;
using testsupport::waitUntil;

// Ann administers Acme, which Olga owns and Bob works for.
class CompanyMembersStateTest : public testsupport::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    addPoolUser(kAnn, Json::object());
    addServiceUser("ann", kAnn, Json{{"firstName", "Ann"}});
    addServiceUser("olga", "olga@example.test", Json{{"firstName", "Olga"}});
    addServiceUser("bob", "bob@example.test", Json{{"firstName", "Bob"}});
    company_ = Json{{"id", "acme"}, {"firstName", "Acme"}, {"userType", "COMPANY"}};
    standin().store().put("users", "acme", company_);
    putMember("m-ann", "ann", "ADMIN");
    putMember("m-olga", "olga", "OWNER");
    putMember("m-bob", "bob", "USER");
  }
  void putMember(const std::string& id, const std::string& user, const std::string& role) {
    // The role is stored as the service's word, such as "ADMIN", and the record points to the
    // company and the user by nested ids, so both have to be seeded under those same ids.
    standin().store().put("entity-user-roles", id,
                          Json{{"id", id}, {"role", role}, {"userRoleType", "ENTITY"}, {"status", "ACTIVE"},
                               {"entity", {{"id", "acme"}}}, {"user", {{"id", user}}}});
  }
  // Hands out the state's own shared member, not a copy, so a test can keep it across a change and
  // read the role from it afterwards. It is null when no member has the id.
  std::shared_ptr<brenk::UserRole> member(const brenk::CompanyMembersState& state, const QString& id) {
    for (const auto& m : state.members()) {
      if (m->id == id) return m;
    }
    return nullptr;
  }
  Json company_;
};

TEST_F(CompanyMembersStateTest, ARefusedRoleChangeKeepsTheRoleAndRedrawsAnAcceptedOneIsKept) {
  signIn(kAnn);
  const auto company = std::make_shared<brenk::User>(brenk::User::fromJson(company_));
  brenk::CompanyMembersState state(container(), [company] { return company; });
  runSync(state.load());
  ASSERT_EQ(state.members().size(), 3);
  ASSERT_TRUE(state.canManage());
  // The spies are attached after the load, so signals sent while loading are not counted.
  QSignalSpy changed(&state, &brenk::CompanyMembersState::changed);
  QSignalSpy failed(&state, &brenk::CompanyMembersState::failed);
  QSignalSpy succeeded(&state, &brenk::CompanyMembersState::succeeded);

  // The service refuses to change the owner's membership: the role stays, and the tab is told
  // to draw again so that the box it ticked shows the role still held.
  const auto olga = member(state, QStringLiteral("m-olga"));
  state.changeRole(olga, Role::admin);
  // The change is not awaited, so its failed signal is what marks the end of the request.
  ASSERT_TRUE(waitUntil([&] { return failed.size() == 1; }));
  EXPECT_TRUE(failed.at(0).at(0).toString().startsWith(QStringLiteral("Error updating role: ")))
      << failed.at(0).at(0).toString().toStdString();
  EXPECT_EQ(olga->role, Role::owner);
  EXPECT_EQ(changed.size(), 1);
  EXPECT_EQ(succeeded.size(), 0);

  const auto bob = member(state, QStringLiteral("m-bob"));
  state.changeRole(bob, Role::editor);
  ASSERT_TRUE(waitUntil([&] { return succeeded.size() == 1; }));
  EXPECT_EQ(succeeded.at(0).at(0).toString(), QStringLiteral("User role updated successfully"));
  EXPECT_EQ(bob->role, Role::editor);
  EXPECT_EQ(standin().store().get("entity-user-roles", "m-bob")->value("role", ""), "EDITOR");
  // The spy still holds the signal of the refused change, so the accepted one makes it two.
  EXPECT_EQ(changed.size(), 2);
}

TEST(CompanyMemberRoles, AManagerManagesWhatTheHostNames) {
  const QList<brenk::MemberRoleInfo> roles = brenk::memberRoles(QStringLiteral("projects"));
  ASSERT_EQ(roles.size(), 7);
  // The word passed in, "projects", comes back inside the description of the fourth role.
  EXPECT_EQ(roles.at(3).word, QStringLiteral("MANAGER"));
  EXPECT_EQ(roles.at(3).description, QStringLiteral("Can manage projects, assessments, and reports"));
}

}  // namespace
