/*
 * Checks the team role helpers as plain functions: users and roles are built in memory and passed
 * in, and the returned lists, flags and texts are compared, with no service involved. Two small
 * builders supply the objects, and null pointers or empty optionals stand for missing data. Filter
 * and candidate results are compared as ordered lists, so a change of order fails a test just as a
 * missing entry does.
 */
#include <gtest/gtest.h>

#include "kestrova/services/shared/team_roles.h"

using namespace kestrova;
using brenk::Role;

namespace {

// Passing std::nullopt leaves that field without a value, which is how the tests below reach
// fallback texts such as "selected user" and "this user".
team::UserPtr teamUser(const QString& id, std::optional<QString> first, std::optional<QString> last,
                   std::optional<QString> email) {
  auto u = std::make_shared<brenk::User>(id);
  u->firstName = std::move(first);
  u->lastName = std::move(last);
  u->email = std::move(email);
  return u;
}

// `who` may be null, which gives a role entry without a user; the filter and the candidate list
// both have to pass over such an entry.
team::UserRolePtr teamRoleOf(const QString& id, team::UserPtr who, std::optional<Role> role) {
  auto r = std::make_shared<brenk::UserRole>(id);
  r->user = std::move(who);
  r->role = role;
  return r;
}

}  // namespace

TEST(TeamRoles, FilterIgnoresCaseLooksInNameAndEmailAndSkipsRolesWithoutAUser) {
  const QList<team::UserRolePtr> roles{
      teamRoleOf("r1", teamUser("u1", "Anna", "Smith", "anna@x.test"), Role::owner),
      teamRoleOf("r2", nullptr, Role::admin),
      teamRoleOf("r3", teamUser("u3", "Bo", std::nullopt, "bo.smithers@y.test"), Role::user),
      teamRoleOf("r4", teamUser("u4", std::nullopt, std::nullopt, std::nullopt), Role::viewer)};
  struct Case {
    QString search;
    QStringList ids;
  };
  // The empty search still leaves out r2: an entry without a user is dropped even when there is
  // nothing to filter by.
  for (const Case& c : {Case{"", {"r1", "r3", "r4"}}, Case{"SMI", {"r1", "r3"}}, Case{"Y.TEST", {"r3"}},
                        Case{"nobody", {}}}) {
    QStringList ids;
    for (const auto& r : team::filterUserRoles(roles, c.search)) ids << r->id;
    EXPECT_EQ(ids, c.ids) << c.search.toStdString();
  }
}

TEST(TeamRoles, TheRoleCardLineAndWhichRowsCanChange) {
  const auto member = teamRoleOf("r", teamUser("u", "Cy", std::nullopt, std::nullopt), Role::editor);
  // An email but no name: the explanation and the remove question below use their generic wording
  // and do not show the address.
  const auto nameless = teamRoleOf("n", teamUser("v", std::nullopt, std::nullopt, "v@x.test"), Role::user);
  const auto owner = teamRoleOf("o", teamUser("w", "Wyn", std::nullopt, std::nullopt), Role::owner);
  // The second argument marks the caller's own row and wins over the third, the right to change
  // roles: with both true the text still refuses the change.
  EXPECT_EQ(team::roleExplanation(*member, true, true, "selected user"),
            "View your current role. You cannot modify your own role.");
  EXPECT_EQ(team::roleExplanation(*owner, false, true, "selected user"), "The owner role cannot be modified.");
  EXPECT_EQ(team::roleExplanation(*member, false, true, "selected user"), "Configure role for Cy.");
  EXPECT_EQ(team::roleExplanation(*nameless, false, false, "selected user"),
            "View role for selected user. Only owners and admins can change roles.");

  // This is the accepted case. Each refusal below changes just one input of it (wanted role, own
  // row, target's role, caller's right), so a failure points at a single rule.
  EXPECT_TRUE(team::canChangeRole(true, false, *member, Role::admin));
  EXPECT_FALSE(team::canChangeRole(true, false, *member, Role::owner));   // nobody is made owner
  EXPECT_FALSE(team::canChangeRole(true, true, *member, Role::admin));    // nor changes their own
  EXPECT_FALSE(team::canChangeRole(true, false, *owner, Role::admin));    // nor an owner's
  EXPECT_FALSE(team::canChangeRole(false, false, *member, Role::admin));  // without the right
  EXPECT_TRUE(team::canRemove(true, false, *member));
  EXPECT_FALSE(team::canRemove(true, false, *owner));
  EXPECT_FALSE(team::canRemove(true, true, *member));
  EXPECT_FALSE(team::canRemove(false, false, *member));

  // Both {name} placeholders are replaced, not just the first.
  EXPECT_EQ(team::removeQuestion("Remove {name} from {name}?", *nameless), "Remove this user from this user?");
  EXPECT_EQ(team::roleTitle(std::nullopt), "USER");
  EXPECT_EQ(team::roleTitle(Role::manager), "MANAGER");
}

TEST(TeamRoles, LettersAndInitials) {
  EXPECT_EQ(team::avatarLetter(QString("anna")), "A");
  // An empty name counts as missing, so the letter comes from the email; with neither, the result
  // is U.
  EXPECT_EQ(team::avatarLetter(QString(""), QString("zed@x.test")), "Z");
  EXPECT_EQ(team::avatarLetter(std::nullopt, std::nullopt), "U");
  EXPECT_EQ(team::initials("Anna maria Smith"), "Am");  // case kept
  EXPECT_EQ(team::initials("  Unknown   Contact "), "UC");
  // With empty parts kept, "jane  doe" splits into "jane", "" and "doe". Only the first two parts
  // are used, so "doe" is never reached.
  EXPECT_EQ(team::initials("jane  doe", Qt::KeepEmptyParts), "j");  // an empty part gives nothing
}

TEST(TeamRoles, TheAddDialogOffersCompanyUsersNotOnTheItemByEmailWithTheFoundUser) {
  const auto ann = teamUser("u-ann", "Ann", std::nullopt, "ann@x.test");
  const auto bob = teamUser("u-bob", "Bob", std::nullopt, "bob@x.test");
  const auto cy = teamUser("u-cy", "Cy", std::nullopt, std::nullopt);
  // Bob is listed twice and m5 has no user, so the result has to drop a duplicate and skip a null.
  const QList<team::UserRolePtr> members{teamRoleOf("m1", bob, Role::user), teamRoleOf("m2", ann, Role::owner),
                                         teamRoleOf("m3", cy, Role::user), teamRoleOf("m4", bob, Role::admin),
                                         teamRoleOf("m5", nullptr, Role::user)};
  // A separate object that shares only the id with Ann above: leaving her out shows that people
  // already on the item are matched by user id, not by pointer or email.
  const QList<team::UserRolePtr> existing{teamRoleOf("e1", teamUser("u-ann", std::nullopt, std::nullopt, std::nullopt), Role::owner)};
  const QList<team::UserPtr> company = team::companyCandidates(members, existing);
  QStringList ids;
  for (const auto& u : company) ids << u->id;
  EXPECT_EQ(ids, (QStringList{"u-cy", "u-bob"}));  // once each, by e-mail (none counts as empty)

  const auto fay = teamUser("u-fay", "Fay", std::nullopt, "fay@z.test");
  // Writes a missing email as "-", so that Cy stays visible in the expected lists.
  const auto emailsOf = [](const QList<team::UserPtr>& users) {
    QStringList out;
    for (const auto& u : users) out << u->email.value_or("-");
    return out;
  };
  // A search made only of spaces is treated as empty and offers everybody.
  EXPECT_EQ(emailsOf(team::offeredUsers(company, "  ", nullptr)), (QStringList{"-", "bob@x.test"}));
  EXPECT_EQ(emailsOf(team::offeredUsers(company, "B@X", nullptr)), (QStringList{"bob@x.test"}));
  EXPECT_EQ(emailsOf(team::offeredUsers(company, "Bob", nullptr)), (QStringList{"bob@x.test"}));
  // "@" drops Cy, who has no email, and keeps Bob; Fay is offered as well although she is not in
  // the company list.
  EXPECT_EQ(emailsOf(team::offeredUsers(company, "@", fay)), (QStringList{"bob@x.test", "fay@z.test"}));
  EXPECT_EQ(team::addUsersLabel(1), "Add User");
  EXPECT_EQ(team::addUsersLabel(2), "Add 2 Users");
  EXPECT_EQ(team::addUserDialogRoles().front().role, Role::admin);
  EXPECT_EQ(team::withoutOwner(team::propertyTeamRoles()).size(), 6);
}

TEST(TeamRoles, ContactLabelsAndColourGroups) {
  EXPECT_EQ(team::contactName(nullptr), "Unknown Contact");
  const auto mailOnly = teamUser("u", std::nullopt, std::nullopt, "m@x.test");
  EXPECT_EQ(team::contactName(mailOnly.get()), "m@x.test");
  QStringList labels;
  for (const auto& r : team::offeredContactRoles()) labels << r.label;
  EXPECT_EQ(labels, (QStringList{"User", "Viewer", "Editor", "Manager", "Administrator"}));
  // The group is looked up from the label text, not from the role, so the labels also act as keys;
  // one the lookup does not know, such as "Other", gives an empty group.
  EXPECT_EQ(team::contactRoleGroup(team::contactRoleLabel(Role::owner)), "authority");
  EXPECT_EQ(team::contactRoleGroup(team::contactRoleLabel(Role::editor)), "standard");
  EXPECT_EQ(team::contactRoleGroup(team::contactRoleLabel(Role::guest)), "limited");
  EXPECT_EQ(team::contactRoleGroup("Other"), "");
}
