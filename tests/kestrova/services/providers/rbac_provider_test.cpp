/*
 * Checks how role records and the user type turn into permissions, first through plain function
 * calls on parsed users, then through holders that follow sign-in and sign-out. Two results are
 * kept apart throughout: the permissions shown to a user, and the editing permissions that hold
 * beyond what the user administers. An active role on a single property widens only the first; a
 * company role widens both.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/user.h"
#include "holder_test_support.h"
#include "kestrova/services/providers/rbac_provider.h"

namespace {

using brenk::Json;
using brenk::Role;
using kestrova::Permission;
using kestrova::PermissionSet;

// A null status leaves the key out altogether, which is how the record without a status is made.
Json role(const char* word, const char* type, const char* status = "ACTIVE") {
  Json r{{"id", std::string("r-") + word + type}, {"userRoleType", type}};
  if (word) r["role"] = word;
  if (status) r["status"] = status;
  return r;
}

// Users are built from JSON, so the parsing of roles, types and statuses is tested along with the
// calculation.
brenk::User userWith(const char* type, Json roles) {
  return brenk::User::fromJson(Json{{"id", "u1"}, {"userType", type}, {"userRoles", std::move(roles)}});
}

// Lets a braced list stand inside a test macro: the call's parentheses keep the preprocessor from
// splitting it at the commas.
PermissionSet of(std::initializer_list<Permission> list) { return PermissionSet(list); }

TEST(RolePermissionsTest, TableGrantsEachRoleItsShare) {
  const auto& table = kestrova::RolePermissions::rolePermissions();
  // Fixed sizes make any change to the table show up here. The gap between owner and admin, 31 -
  // 26 = 5, matches the five permissions that the loop below finds missing for admins.
  EXPECT_EQ(table.at(Role::owner).size(), 31u);
  EXPECT_EQ(table.at(Role::admin).size(), 26u);
  EXPECT_EQ(table.at(Role::user).size(), 10u);
  EXPECT_EQ(table.at(Role::guest), of({Permission::viewAssessments, Permission::viewProperties, Permission::viewReports}));
  for (Permission p : {Permission::deleteUsers, Permission::manageCompanyUsers, Permission::editSystemSettings,
                       Permission::bypassApproval, Permission::emergencyAccess}) {
    EXPECT_FALSE(table.at(Role::admin).count(p)) << kestrova::permissionName(p).toStdString();
  }
  EXPECT_TRUE(table.at(Role::user).count(Permission::editAssessments));
  EXPECT_FALSE(table.at(Role::user).count(Permission::deleteAssessments));
  // These roles have no entry at all, so code that looks up a role must allow for a missing key.
  // In the cases further down, an editor falls back to the permissions of the user type.
  for (Role none : {Role::editor, Role::manager, Role::viewer}) EXPECT_FALSE(table.count(none));
  // The written form is the permission's name in capitals without separators.
  EXPECT_EQ(kestrova::toJson(Permission::viewAssessments), QStringLiteral("VIEWASSESSMENTS"));
  EXPECT_EQ(kestrova::toJson(Permission::emergencyAccess), QStringLiteral("EMERGENCYACCESS"));
}

TEST(RolePermissionsTest, PermissionsOfAUser) {
  const PermissionSet contractor = {Permission::viewAssessments,   Permission::viewProperties,
                                    Permission::viewReports,       Permission::viewDamageItems,
                                    Permission::createDamageItems, Permission::editDamageItems};
  const PermissionSet guest = {Permission::viewAssessments, Permission::viewProperties, Permission::viewReports};
  struct Case {
    const char* name;
    const char* type;
    Json roles;
    PermissionSet shown;
    bool editsAssessments;  // beyond the assessments it administers itself
  };
  // Only active roles count, and one without a status is treated as active; pending and declined
  // ones leave the user type's own set. A role found in the table replaces that set instead of
  // adding to it: an inspector who is a guest on a property sees just the three guest permissions.
  // Editing follows another rule: the admin on one property gets false, while a plain user of a
  // company gets true. A pending company membership shows only viewCompany.
  const Case cases[] = {
      {"contractor without roles", "CONTRACTOR", Json::array(), contractor, false},
      {"active editor role only", "CONTRACTOR", Json::array({role("EDITOR", "PROPERTY")}), contractor, false},
      {"pending admin role", "CONTRACTOR", Json::array({role("EDITOR", "PROPERTY"), role("ADMIN", "PROPERTY", "PENDING")}),
       contractor, false},
      {"declined owner role", "CONTRACTOR", Json::array({role("OWNER", "ASSESSMENT", "DECLINED")}), contractor, false},
      {"guest on a property", "INSPECTOR", Json::array({role("GUEST", "PROPERTY")}), guest, false},
      {"company user without roles", "COMPANY", Json::array(), {}, false},
      {"pending company membership", "COMPANY", Json::array({role("ADMIN", "ENTITY", "PENDING")}),
       of({Permission::viewCompany}), false},
      {"inspector without roles", "INSPECTOR", Json::array(),
       kestrova::RolePermissions::userTypePermissions().at(brenk::UserType::inspector), true},
      // A role on one property shows its permissions, but speaks for that property alone.
      {"admin on one property", "CONTRACTOR", Json::array({role("ADMIN", "PROPERTY")}),
       kestrova::RolePermissions::rolePermissions().at(Role::admin), false},
      {"user of a company", "CONTRACTOR", Json::array({role("USER", "ENTITY")}),
       kestrova::RolePermissions::rolePermissions().at(Role::user), true},
      {"status-less admin of a company", "CONTRACTOR", Json::array({role("ADMIN", "ENTITY", nullptr)}),
       kestrova::RolePermissions::rolePermissions().at(Role::admin), true},
  };
  for (const Case& c : cases) {
    const brenk::User user = userWith(c.type, c.roles);
    // Both calculations get the same user, so a case such as the admin on one property shows where
    // they part.
    EXPECT_EQ(kestrova::calculatePermissions(&user), c.shown) << c.name;
    EXPECT_EQ(kestrova::calculateEditingPermissions(&user).count(Permission::editAssessments) > 0, c.editsAssessments)
        << c.name;
  }
  // A null pointer means nobody is signed in and gives an empty set.
  EXPECT_TRUE(kestrova::calculatePermissions(nullptr).empty());
}

class RbacProviderTest : public testsupport::HolderTest {};

TEST_F(RbacProviderTest, FollowsTheSignedInUser) {
  addAccount(kAnn, "u-ann", Json{{"userRoles", Json::array({role("USER", "ENTITY")})}});
  addAccount(kBob, "u-bob", Json{{"userType", "CONTRACTOR"}});
  brenk::ProviderContainer& holders = container();
  // The flag holder stays subscribed over both sign-ins, so it has to follow the change of user
  // instead of being built afresh for each.
  auto flag = holders.subscribe(kestrova::canEditAssessmentsProvider);
  EXPECT_TRUE(holders.read(kestrova::rbacControllerProvider).empty());
  EXPECT_FALSE(holders.read(kestrova::canEditAssessmentsProvider));
  signIn(kAnn);
  EXPECT_TRUE(holders.read(kestrova::canEditAssessmentsProvider));
  // The size of the table's entry for the user role, which reaches Ann through her company.
  EXPECT_EQ(holders.read(kestrova::rbacControllerProvider).size(), 10u);
  signOut();
  signIn(kBob);
  EXPECT_FALSE(holders.read(kestrova::canEditAssessmentsProvider));
  // Bob has no roles, so he gets the six permissions of a contractor. Anything left over from Ann
  // would show in this count.
  EXPECT_EQ(holders.read(kestrova::rbacControllerProvider).size(), 6u);
}

}  // namespace
