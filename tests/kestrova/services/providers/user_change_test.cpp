/*
 * Loads one user's records into a set of holders, changes the signed-in user within the same
 * provider container, and asks the same holders again. Some holders have open subscriptions during
 * the change and others have none, because both kinds must drop the old data. The checks before
 * the change show that each holder really had something to lose. Most holders must come back
 * empty, while the permissions holder falls back to a default set.
 */
#include <gtest/gtest.h>

#include "holder_test_support.h"
#include "kestrova/services/providers/assessment_providers.h"
#include "kestrova/services/providers/company_providers.h"
#include "kestrova/services/providers/events_providers.h"
#include "kestrova/services/providers/paginated_properties_provider.h"
#include "kestrova/services/providers/policy_providers.h"
#include "kestrova/services/providers/properties_providers.h"
#include "kestrova/services/providers/rbac_provider.h"

namespace {

using brenk::Json;
using testsupport::waitUntil;

// Everything one user saw is gone when another signs in, whether the holder is watched, kept
// for the run or read again later.
class UserChangeTest : public testsupport::HolderTest {
 protected:
  // Ann's world: an assessment, a property with a claim, a company and a policy.
  void seedAnn() {
    // The same role, m-ann on entity c1, is stored again below under entity-user-roles, so the two
    // descriptions must be kept in step.
    addAccount(kAnn, "u-ann", Json{{"userRoles", Json::array({{{"id", "m-ann"}, {"role", "OWNER"},
                                                                {"userRoleType", "ENTITY"}, {"entity", {{"id", "c1"}}}}})}});
    // Bob gets an account but no records, so whatever a list holder shows him would be Ann's.
    addAccount(kBob, "u-bob");
    standin().store().put("assessments", "ann-a",
                          Json{{"id", "ann-a"}, {"status", "SUCCEEDED"}, {"user", {{"id", "u-ann"}}}});
    standin().store().put("properties", "ann-p", Json{{"id", "ann-p"}, {"address", "1 Ann St"}});
    // The property document names no user. This role links it to Ann, and the event below names
    // just the property, so it hangs on the same link.
    standin().store().put("property-user-roles", "r-ann-p",
                          Json{{"id", "r-ann-p"}, {"user", {{"id", "u-ann"}}}, {"role", "OWNER"},
                               {"userRoleType", "PROPERTY"}, {"property", {{"id", "ann-p"}}}});
    standin().store().put("events", "ann-e", Json{{"id", "ann-e"}, {"property", {{"id", "ann-p"}}}});
    // A company is a user document with its own userType, and its id must match the entity in
    // Ann's role.
    standin().store().put("users", "c1", Json{{"id", "c1"}, {"userType", "COMPANY"}, {"firstName", "Ann's Co"}});
    standin().store().put("entity-user-roles", "m-ann",
                          Json{{"id", "m-ann"}, {"user", {{"id", "u-ann"}}}, {"role", "OWNER"},
                               {"userRoleType", "ENTITY"}, {"entity", {{"id", "c1"}}}});
    standin().store().put("policies", "ann-pol", Json{{"id", "ann-pol"}, {"user", {{"id", "u-ann"}}}});
  }
};

TEST_F(UserChangeTest, NoHolderShowsThePreviousUsersData) {
  seedAnn();
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  // Watched by screens.
  auto all = holders.subscribe(kestrova::allAssessmentsProvider);
  // The subscriptions are named locals so that they stay open until the test ends, across the
  // sign-out.
  auto properties = holders.subscribe(kestrova::propertiesProvider);
  auto paged = holders.subscribe(kestrova::paginatedPropertiesProvider);
  auto company = holders.subscribe(kestrova::companyProvider);
  auto policies = holders.subscribe(kestrova::policyProvider);
  auto events = holders.subscribe(kestrova::paginatedEventsProvider);
  auto rbac = holders.subscribe(kestrova::rbacControllerProvider);
  // These are ASSERTs because a holder that never loaded Ann's data would pass the emptiness
  // checks below for the wrong reason.
  ASSERT_EQ(run(holders.future(kestrova::allAssessmentsProvider)).size(), 1);
  ASSERT_EQ(run(holders.future(kestrova::propertiesProvider)).size(), 1);
  ASSERT_EQ(run(holders.future(kestrova::paginatedPropertiesProvider)).properties.size(), 1);
  ASSERT_TRUE(run(holders.future(kestrova::companyProvider)));
  ASSERT_EQ(run(holders.future(kestrova::policyProvider)).size(), 1);
  ASSERT_EQ(run(holders.future(kestrova::paginatedEventsProvider)).events.size(), 1);
  // Kept for the run, nobody watching now.
  ASSERT_EQ(run(holders.future(kestrova::assessmentControllerProvider)).recentAssessments.size(), 1);
  ASSERT_EQ(run(holders.future(kestrova::assessmentTotalCountProvider)), 1);
  ASSERT_EQ(run(holders.future(kestrova::allEventsControllerProvider)).size(), 1);
  ASSERT_FALSE(holders.read(kestrova::rbacControllerProvider).empty());

  // Nothing is invalidated by hand here, so the holders have to notice the change of user
  // themselves.
  signOut();
  signIn(kBob);

  // Awaiting the future, instead of reading the current value, lets a reload finish before the
  // check.
  EXPECT_TRUE(run(holders.future(kestrova::allAssessmentsProvider)).isEmpty());
  EXPECT_TRUE(run(holders.future(kestrova::propertiesProvider)).isEmpty());
  EXPECT_TRUE(run(holders.future(kestrova::paginatedPropertiesProvider)).properties.isEmpty());
  EXPECT_FALSE(run(holders.future(kestrova::companyProvider)));
  EXPECT_TRUE(run(holders.future(kestrova::policyProvider)).isEmpty());
  EXPECT_TRUE(run(holders.future(kestrova::paginatedEventsProvider)).events.isEmpty());
  EXPECT_TRUE(run(holders.future(kestrova::assessmentControllerProvider)).recentAssessments.isEmpty());
  EXPECT_EQ(run(holders.future(kestrova::assessmentTotalCountProvider)), 0);
  EXPECT_TRUE(run(holders.future(kestrova::allEventsControllerProvider)).isEmpty());
  // Bob has no roles, so the whole set is compared with the contractor defaults; a leftover
  // permission of Ann's would break the equality.
  EXPECT_EQ(holders.read(kestrova::rbacControllerProvider),
            kestrova::RolePermissions::userTypePermissions().at(brenk::UserType::contractor));
}

}  // namespace
