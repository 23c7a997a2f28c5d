#include <gtest/gtest.h>

#include "kestrova/services/api/assessment_file_user_role_api.h"
#include "kestrova/services/files/file_sharing_operations.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

namespace {

using brenk::Json;
using brenk::Role;

// Ann owns "f1" (Vic is EDITOR there) and "f2" (Vic is VIEWER); Dan holds nothing yet.
class FileSharingTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount("ann@example.test", "u-ann", {{"email", "ann@example.test"}});
    for (const char* id : {"u-vic", "u-dan"}) {
      // Skipping two characters drops the "u-" prefix, so "u-vic" gets the mailbox name "vic".
      // role() and user() build their addresses the same way, which keeps the three in agreement.
      standin().store().put("users", id, Json{{"id", id}, {"email", std::string(id + 2) + "@example.test"}});
    }
    putFile("f1", {role("r1-ann", "u-ann", "OWNER"), role("r1-vic", "u-vic", "EDITOR")});
    putFile("f2", {role("r2-ann", "u-ann", "OWNER"), role("r2-vic", "u-vic", "VIEWER")});
    signIn("ann@example.test");
    container();
  }
  static Json role(const char* id, const char* user, const char* word) {
    return Json{{"id", id}, {"user", {{"id", user}, {"email", std::string(user + 2) + "@example.test"}}}, {"role", word},
                {"userRoleType", "ASSESSMENTFILE"}, {"status", "ACTIVE"}};
  }
  void putFile(const char* id, const std::vector<Json>& roles) {
    Json list = Json::array();
    for (const Json& r : roles) list.push_back(r);
    standin().store().put("assessment-files", id, Json{{"id", id}, {"name", std::string(id) + ".pdf"}, {"userRoles", list}});
  }
  // Parses a new object from the store at each call, so two calls for one id share no state. A
  // file made earlier shows only what the operations did to it, while a new one shows what the
  // service holds.
  std::shared_ptr<brenk::AssessmentFile> file(const char* id) {
    return std::make_shared<brenk::AssessmentFile>(brenk::AssessmentFile::fromJson(*standin().store().get("assessment-files", id)));
  }
  // Gives the roles as "user:ROLE" in list order, so comparisons also check positions. It reads
  // user and role without a check, so a role lacking either must not reach it.
  static QStringList rolesOf(const brenk::AssessmentFile& f) {
    QStringList out;
    for (const auto& r : f.getAssessmentFileUsers()) out << r->user->id + QLatin1Char(':') + brenk::toWire(*r->role);
    return out;
  }
  brenk::User user(const char* id) {
    brenk::User u{QString::fromLatin1(id)};
    u.email = QString::fromLatin1(id + 2) + QStringLiteral("@example.test");
    return u;
  }
};

TEST_F(FileSharingTest, TheThreeOperationsSendTheirRequestsAndChangeTheFileInPlace) {
  auto f1 = file("f1");
  const std::shared_ptr<brenk::UserRole> added = run(kestrova::AssessmentFileUserRoleApi::addAssessmentFileUser(f1, Role::user, user("u-dan")));
  const auto invites = standin().requests("POST", "/go-api/user-roles/invite");
  ASSERT_EQ(invites.size(), 1u);
  EXPECT_EQ(invites.front().jsonBody(), (Json{{"entityId", "f1"}, {"targetEmail", "dan@example.test"}, {"role", "USER"}}));
  EXPECT_EQ(rolesOf(*f1), (QStringList{"u-ann:OWNER", "u-vic:EDITOR", "u-dan:USER"}));

  // The call gets only the role and not the file, yet f1's list must show VIEWER afterwards. The
  // role returned by the add therefore has to stay tied to the entry in the list.
  run(kestrova::AssessmentFileUserRoleApi::updateAssessmentFileUserRole(added, Role::viewer));
  const auto patches = standin().requests("PATCH", ("/go-api/user-roles/" + added->id + "/role").toStdString());
  ASSERT_EQ(patches.size(), 1u);
  EXPECT_EQ(patches.front().jsonBody(), (Json{{"role", "VIEWER"}}));
  EXPECT_EQ(rolesOf(*f1).last(), QStringLiteral("u-dan:VIEWER"));

  run(kestrova::AssessmentFileUserRoleApi::removeAssessmentFileUser(f1, added));
  EXPECT_EQ(standin().requests("DELETE", ("/go-api/user-roles/" + added->id).toStdString()).size(), 1u);
  EXPECT_EQ(rolesOf(*f1), (QStringList{"u-ann:OWNER", "u-vic:EDITOR"}));

  brenk::User noMail{QStringLiteral("u-x")};
  EXPECT_EQ(failure(kestrova::AssessmentFileUserRoleApi::addAssessmentFileUser(f1, Role::user, noMail)),
            QStringLiteral("Invalid argument(s): User email is required to share a file."));
  // Still the one invite from the start of the test: a user without an email is refused before a
  // request is sent.
  EXPECT_EQ(standin().requests("POST", "/go-api/user-roles/invite").size(), 1u);
}

TEST_F(FileSharingTest, TheBatchListsEachUserOnceUpsertsAcrossFilesAndKeepsOwners) {
  // Vic is EDITOR on f1 and VIEWER on f2 but must be listed once, as EDITOR. Both "first file
  // wins" and "stronger role wins" would give this result, so the check does not tell them apart.
  const kestrova::SharedFiles files{file("f1"), file("f2")};
  QStringList merged;
  for (const auto& r : kestrova::mergedSharedUsers(files)) merged << r->user->id + QLatin1Char(':') + brenk::toWire(*r->role);
  EXPECT_EQ(merged, (QStringList{"u-ann:OWNER", "u-vic:EDITOR"}));

  // Dan holds nothing: one invite per file; Vic holds a role on each: one PATCH per file.
  run(kestrova::upsertUserRoleOnFiles(files, user("u-dan"), Role::user));
  EXPECT_EQ(standin().requests("POST", "/go-api/user-roles/invite").size(), 2u);
  run(kestrova::upsertUserRoleOnFiles(files, user("u-vic"), Role::manager));
  EXPECT_EQ(standin().requests("PATCH", "/go-api/user-roles/r1-vic/role").size(), 1u);
  EXPECT_EQ(standin().requests("PATCH", "/go-api/user-roles/r2-vic/role").size(), 1u);
  // Vic keeps the second place because the existing entry is changed, while Dan was appended by
  // the earlier upsert.
  EXPECT_EQ(rolesOf(*files[1]), (QStringList{"u-ann:OWNER", "u-vic:MANAGER", "u-dan:USER"}));

  // Removing Ann takes nothing (she owns both); removing Vic takes both of Vic's roles.
  run(kestrova::removeUserFromFiles(files, files[0]->getAssessmentFileUsers().first()));
  EXPECT_TRUE(standin().requests("DELETE", "/go-api/user-roles/r1-ann").empty());
  // Index 1 is Vic only because the refused removal left Ann at index 0. The role passed in is the
  // one from f1, yet r2-vic must go too, so the match on f2 is by user and not by role id.
  run(kestrova::removeUserFromFiles(files, files[0]->getAssessmentFileUsers()[1]));
  EXPECT_EQ(standin().requests("DELETE", "/go-api/user-roles/r1-vic").size(), 1u);
  EXPECT_EQ(standin().requests("DELETE", "/go-api/user-roles/r2-vic").size(), 1u);
  EXPECT_EQ(rolesOf(*files[0]), (QStringList{"u-ann:OWNER", "u-dan:USER"}));
  EXPECT_EQ(rolesOf(*file("f2")), (QStringList{"u-ann:OWNER", "u-dan:USER"}));  // as the service keeps it
}

}  // namespace
