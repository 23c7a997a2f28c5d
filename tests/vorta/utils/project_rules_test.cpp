/*
 * Pins down the plain rules behind the project screens: which projects a filter keeps and in what
 * order, issue counts, card colours, date wording, role rights and change order number formats.
 * The tests build small records in memory, pass them to free functions and compare the results
 * with literals. Where a result depends on the present moment or the local zone, the test fixes
 * the zone first and then a fake clock, so the outcome does not vary with the machine.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/line_item.h"
#include "brenk_common/models/user_role.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scoped_time_zone.h"
#include "vorta/screens/project/tabs/overview_tab.h"
#include "vorta/screens/project/tabs/team_tab.h"
#include "vorta/utils/change_order_format.h"
#include "vorta/utils/project_list_rules.h"

using brenk::DateTime;
using brenk::ProcessingStatus;
using brenk::Role;

namespace {

// Only the id is required. A missing name or status is stored as nullopt rather than as an empty
// value, because the filter and sort cases depend on that difference. The starred flag is always
// set, to false unless the caller says otherwise.
std::shared_ptr<brenk::Assessment> project(const QString& id, std::optional<QString> name, std::optional<ProcessingStatus> status,
                                           std::optional<QString> description = std::nullopt, bool starred = false) {
  auto out = std::make_shared<brenk::Assessment>(id);
  out->name = std::move(name);
  out->status = status;
  out->description = std::move(description);
  out->starred = starred;
  return out;
}

// Keeps the order of the records, so one comparison of the ids checks both which projects passed
// and how they were sorted.
QStringList projectIdsOf(const vorta::ProjectRecords& projects) {
  QStringList out;
  for (const auto& p : projects) out << p->id;
  return out;
}

// The text in what is printed when a case fails; the expected ids are in output order.
struct FilterCase {
  const char* what;
  vorta::ProjectFilter filter;
  QStringList expected;
};

class ProjectFilterTable : public ::testing::TestWithParam<FilterCase> {};

// a: "roof repairs"; b: "Banana" whose description shouts ROOF; c: no name; d: archived "apple",
// starred; e: starred "Cherry" without a status.
vorta::ProjectRecords sampleProjects() {
  // The capitals are mixed on purpose. Compared in lower case the names run apple, banana, cherry,
  // roof repairs; compared by character code, "Banana" and "Cherry" would come before "apple" and
  // the name cases would fail.
  return {project("a", QStringLiteral("roof repairs"), ProcessingStatus::inProgress),
          project("b", QStringLiteral("Banana"), ProcessingStatus::notStarted, QStringLiteral("Fix the ROOF first")),
          project("c", std::nullopt, ProcessingStatus::inProgress),
          project("d", QStringLiteral("apple"), ProcessingStatus::archived, std::nullopt, true),
          project("e", QStringLiteral("Cherry"), std::nullopt, std::nullopt, true)};
}

TEST_P(ProjectFilterTable, KeepsWhatPassesInTheChosenOrder) {
  // The sample list is built anew for each case, so no case can see changes made by another.
  EXPECT_EQ(projectIdsOf(vorta::filterProjects(sampleProjects(), GetParam().filter)), GetParam().expected) << GetParam().what;
}

// Fills the filter by position, so it relies on the fields of ProjectFilter being declared in this
// order: search, statuses, sort order, starred only.
vorta::ProjectFilter with(QString search, vorta::StatusSet statuses, vorta::SortOrder order, bool starred) {
  return vorta::ProjectFilter{std::move(search), std::move(statuses), order, starred};
}

// An empty search, an empty status set and a false starred flag each switch their check off. For
// example " Roof " is trimmed and lowered to "roof", which matches the name of a and the
// description of b. With a status set chosen, d fails because it is archived and e because it has
// no status to match.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProjectFilterTable,
    ::testing::Values(
        FilterCase{"nothing set: as given", with({}, {}, vorta::SortOrder::defaultOrder, false), {"a", "b", "c", "d", "e"}},
        FilterCase{"search trimmed, any case, name or description",
                   with(QStringLiteral(" Roof "), {}, vorta::SortOrder::defaultOrder, false), {"a", "b"}},
        FilterCase{"a selected status drops the project without one",
                   with({}, {ProcessingStatus::inProgress, ProcessingStatus::notStarted}, vorta::SortOrder::defaultOrder, false),
                   {"a", "b", "c"}},
        FilterCase{"starred only", with({}, {}, vorta::SortOrder::defaultOrder, true), {"d", "e"}},
        FilterCase{"A to Z in lower case, no name first", with({}, {}, vorta::SortOrder::nameAZ, false),
                   {"c", "d", "b", "e", "a"}},
        FilterCase{"Z to A, no name last", with({}, {}, vorta::SortOrder::nameZA, false), {"a", "e", "b", "d", "c"}},
        FilterCase{"starred first keeps each group's order", with({}, {}, vorta::SortOrder::starredFirst, false),
                   {"d", "e", "a", "b", "c"}},
        FilterCase{"newest first is the list's own order", with({}, {}, vorta::SortOrder::updatedAtNewest, false),
                   {"a", "b", "c", "d", "e"}}));

TEST(ProjectListRules, TheDefaultFilterHidesArchivedUnlessEveryProjectIsArchived) {
  // The options are the distinct statuses found in the list, in a fixed order rather than by first
  // appearance: inProgress comes first in the sample and occurs twice, yet it is listed once and
  // after notStarted. The project without a status adds nothing.
  const auto options = vorta::projectStatusOptions(sampleProjects());
  EXPECT_EQ(options, (QList<ProcessingStatus>{ProcessingStatus::notStarted, ProcessingStatus::inProgress, ProcessingStatus::archived}));
  EXPECT_EQ(vorta::defaultProjectStatusFilter(options), (vorta::StatusSet{ProcessingStatus::notStarted, ProcessingStatus::inProgress}));
  const vorta::ProjectRecords archived{project("x", QStringLiteral("x"), ProcessingStatus::archived),
                                       project("y", QStringLiteral("y"), ProcessingStatus::archived)};
  // Leaving archived out of a list that holds nothing else gives an empty set. The filter reads an
  // empty set as no status filter, so both projects stay visible instead of the screen turning up
  // blank.
  const vorta::StatusSet none = vorta::defaultProjectStatusFilter(vorta::projectStatusOptions(archived));
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(projectIdsOf(vorta::filterProjects(archived, with({}, none, vorta::SortOrder::defaultOrder, false))),
            (QStringList{"x", "y"}));
}

TEST(ProjectListRules, StatsCountDoneAndActiveIssues) {
  brenk::Assessment p(QStringLiteral("p"));
  for (ProcessingStatus status : {ProcessingStatus::succeeded, ProcessingStatus::approved, ProcessingStatus::inProgress,
                                  ProcessingStatus::notStarted}) {
    // The issues share one id, so the counts have to be per entry and not per distinct id.
    auto issue = std::make_shared<brenk::LineItem>(QStringLiteral("i"));
    issue->status = status;
    p.lineItems.append(issue);
  }
  // Succeeded and approved count as done, inProgress as active, and notStarted only adds to the
  // total. That gives 2 done of 4, a fraction of 0.5.
  const vorta::ProjectStats stats = vorta::ProjectStats::from(p);
  EXPECT_EQ(stats.total, 4);
  EXPECT_EQ(stats.done, 2);
  EXPECT_EQ(stats.active, 1);
  EXPECT_DOUBLE_EQ(stats.fraction(), 0.5);
  // A project without issues must give 0; dividing 0 by 0 would give a value that is not a number
  // and could not be drawn as progress.
  EXPECT_DOUBLE_EQ(vorta::ProjectStats::from(brenk::Assessment(QStringLiteral("q"))).fraction(), 0.0);
}

// A project's colour follows from its id alone, so a change to any step of the hash would give
// existing projects other colours. The expected values are literals, not a second copy of the
// algorithm that could drift along with the first.
TEST(ProjectListRules, TheColourComesFromTheOneAtATimeHashOfTheId) {
  // Worked by hand from the hash's steps.
  EXPECT_EQ(vorta::projectIdHash(QStringLiteral("p1")), 884303636u);
  EXPECT_EQ(vorta::projectIdHash(QStringLiteral("a")), 170824770u);
  EXPECT_EQ(vorta::projectIdHash(QString()), 1u) << "0 becomes 1";
  EXPECT_EQ(vorta::projectColor(QStringLiteral("p1")), QColor(0x059669));
  EXPECT_EQ(vorta::projectColor(QStringLiteral("a")), QColor(0x2563EB));
  EXPECT_EQ(vorta::projectColor(QStringLiteral("project-42")), QColor(0xDB2777));
}

TEST(ProjectListRules, CardDatesCountWholeDays) {
  // The zone is fixed before any date is formatted, since which day a moment falls on depends on
  // it.
  const testsupport::ScopedTimeZone zone("UTC");
  const testsupport::FakeClock clock(DateTime::fromParts(2025, 3, 12, 12, 0, 0, 0, 0, true));
  const DateTime now = clock.now();
  // Now is noon on 12 March. One hour back is still the 12th, and 30 hours back is 06:00 on the
  // 11th. Six days is the last distance told in days; at seven the text becomes day/month/year
  // without leading zeros.
  EXPECT_EQ(vorta::projectCardDate(now.addSeconds(-3600), clock), "Today");
  EXPECT_EQ(vorta::projectCardDate(now.addSeconds(-30 * 3600), clock), "Yesterday");
  EXPECT_EQ(vorta::projectCardDate(now.addSeconds(-6 * 86400), clock), "6d ago");
  EXPECT_EQ(vorta::projectCardDate(now.addSeconds(-7 * 86400), clock), "5/3/2025");
}

// The user gets two entries: the role under test, then owner. If a later entry could grant the
// right, the editor, viewer, user and guest rounds would wrongly pass as managers.
TEST(ProjectListRules, OnlyTheFirstRoleOfTheSignedInUserDecidesTheManageRight) {
  auto me = std::make_shared<brenk::User>(QStringLiteral("me"));
  auto member = [&](Role role) {
    auto entry = std::make_shared<brenk::UserRole>(QStringLiteral("r"));
    entry->user = me;
    entry->role = role;
    return entry;
  };
  brenk::Assessment p(QStringLiteral("p"));
  for (Role role : {Role::owner, Role::admin, Role::manager, Role::editor, Role::viewer, Role::user, Role::guest}) {
    p.userRoles = {member(role), member(Role::owner)};
    // The project rule and the team tab's rule are held to the same expectation, so the two
    // screens cannot disagree about who may manage.
    const bool manages = role == Role::owner || role == Role::admin || role == Role::manager;
    EXPECT_EQ(vorta::canManageProject(p, me), manages) << brenk::toWire(role).toStdString();
    EXPECT_EQ(vorta::teamrules::canManageUsers(p.userRoles, me), manages) << brenk::toWire(role).toStdString();
  }
  // Without an entry for the user, or without a user at all, the answer is no rather than a
  // default role.
  p.userRoles.clear();
  EXPECT_FALSE(vorta::canManageProject(p, me)) << "no role entry";
  EXPECT_FALSE(vorta::canManageProject(p, nullptr));
}

TEST(ProjectTeamRules, TheOwnerRowAndOnesOwnRowAreNeverEnabled) {
  brenk::UserRole editor(QStringLiteral("r1"));
  editor.role = Role::editor;
  brenk::UserRole owner(QStringLiteral("r2"));
  owner.role = Role::owner;
  for (Role row : vorta::teamrules::roleRows()) {
    // The two flags say whether the signed-in user may manage members and whether the entry is
    // their own. This is the one combination that enables rows, and even here the owner row stays
    // off, so nobody can be made an owner from this list.
    EXPECT_EQ(vorta::teamrules::roleRowEnabled(row, editor, true, false), row != Role::owner);
    EXPECT_FALSE(vorta::teamrules::roleRowEnabled(row, editor, true, true)) << "one's own role";
    EXPECT_FALSE(vorta::teamrules::roleRowEnabled(row, owner, true, false)) << "an owner's role";
    EXPECT_FALSE(vorta::teamrules::roleRowEnabled(row, editor, false, false)) << "without the right";
  }
}

TEST(ProjectOverviewRules, RelativeTimesAndTheLocalDate) {
  const testsupport::ScopedTimeZone zone("Australia/Sydney");  // UTC+11 in March
  // In UTC this moment is still 4 March, so the date in the last case shows that the local day is
  // used: a UTC date would read 04/03/2025.
  const DateTime at = DateTime::fromParts(2025, 3, 4, 20, 0, 0, 0, 0, true);  // 5 March, 07:00 local
  testsupport::FakeClock clock(at);
  const struct {
    qint64 seconds;
    // The cases sit on both sides of each change of unit. Parts of a unit are cut off, not
    // rounded: 23 hours 59 minutes is still "23h ago". A moment 30 seconds ahead of the clock
    // reads "just now" instead of a negative age.
    const char* text;
  } cases[] = {{-30, "just now"},          {59, "just now"},           {60, "1m ago"},         {59 * 60, "59m ago"},
               {3600, "1h ago"},           {23 * 3600 + 59 * 60, "23h ago"}, {86400, "1d ago"},
               {6 * 86400 + 23 * 3600, "6d ago"}, {7 * 86400, "05/03/2025"}};
  for (const auto& c : cases) {
    clock.set(at.addSeconds(c.seconds));
    EXPECT_EQ(vorta::formatOverviewRelative(at, clock), c.text) << c.seconds;
  }
}

TEST(ProjectOverviewRules, MembersAreRankedAndNamed) {
  // A lower rank comes first. The roles after manager are only required to follow it; their order
  // among themselves is left open here.
  EXPECT_LT(vorta::overviewRoleRank(Role::owner), vorta::overviewRoleRank(Role::admin));
  EXPECT_LT(vorta::overviewRoleRank(Role::admin), vorta::overviewRoleRank(Role::manager));
  for (Role other : {Role::editor, Role::user, Role::viewer, Role::guest}) {
    EXPECT_LT(vorta::overviewRoleRank(Role::manager), vorta::overviewRoleRank(other));
  }
  brenk::User user(QStringLiteral("u"));
  // Without a first or last name the e-mail stands in for the name and lends its first letter,
  // raised to a capital. Once that is gone too, fixed placeholders are used, so a member row is
  // never blank.
  user.email = QStringLiteral("kim@example.com");
  EXPECT_EQ(vorta::overviewMemberName(user), "kim@example.com");
  EXPECT_EQ(vorta::overviewInitials(user), "K");
  user.email.reset();
  EXPECT_EQ(vorta::overviewMemberName(user), "Unnamed user");
  EXPECT_EQ(vorta::overviewInitials(user), "?");
  user.firstName = QStringLiteral("ann");
  user.lastName = QStringLiteral("lee");
  EXPECT_EQ(vorta::overviewInitials(user), "AL");
}

TEST(ChangeOrderFormat, NumbersAreTheSameOnEveryMachine) {
  // Quantities keep at most four decimals and drop trailing zeros; money has exactly two, with the
  // minus after the dollar sign. Rounding comes before grouping and before the sign is chosen:
  // 999.99999 becomes 1,000 with its comma, and -0.00001 becomes 0 without a minus.
  const struct {
    double value;
    const char* quantity;
    const char* money;
  } cases[] = {{1234.5, "1,234.5", "$1,234.50"},  {2.5, "2.5", "$2.50"},           {0.333333, "0.3333", "$0.33"},
               {1234567, "1,234,567", "$1,234,567.00"}, {-5, "-5", "$-5.00"},     {0, "0", "$0.00"},
               {999.99999, "1,000", "$1,000.00"}, {-0.00001, "0", "$0.00"}};
  for (const auto& c : cases) {
    EXPECT_EQ(vorta::formatChangeOrderQuantity(c.value), c.quantity) << c.value;
    EXPECT_EQ(vorta::formatChangeOrderMoney(c.value), c.money) << c.value;
  }
}

TEST(ChangeOrderFormat, TheAcceptanceDateIsTheDateAsWritten) {
  // Auckland is ahead of UTC and Los Angeles behind it, so a wrong conversion in either direction
  // moves the date in at least one of them.
  for (const char* zone : {"Pacific/Auckland", "America/Los_Angeles", "UTC"}) {
    const testsupport::ScopedTimeZone tz(zone);
    // A time with a zone is shown by its UTC date: 09:30 on the 5th at +10:00 is 23:30 on the 4th
    // in UTC. A time without a zone keeps its own date; taken to UTC from Los Angeles, 23:30 would
    // slip to the 5th.
    EXPECT_EQ(vorta::formatAcceptanceDate(DateTime::parse(QStringLiteral("2025-03-04T23:30:00Z"))), "2025-03-04") << zone;
    EXPECT_EQ(vorta::formatAcceptanceDate(DateTime::parse(QStringLiteral("2025-03-05T09:30:00+10:00"))), "2025-03-04") << zone;
    EXPECT_EQ(vorta::formatAcceptanceDate(DateTime::parse(QStringLiteral("2025-03-04T23:30:00"))), "2025-03-04") << zone;
  }
}

}  // namespace
