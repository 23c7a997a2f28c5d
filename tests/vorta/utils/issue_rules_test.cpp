/*
 * Checks four small rules about issues: which types may sit under which, how progress is counted
 * over a tree, which assignee changes to write, and which initials stand for a user. The tests
 * share no state; small builders make the items, users and JSON they need. Lists are compared in
 * order throughout, so reordering a result counts as a change.
 */
#include <gtest/gtest.h>

#include "vorta/utils/assignee_diff.h"
#include "vorta/utils/issue_rollup.h"
#include "vorta/utils/line_item_type_rules.h"
#include "vorta/utils/user_initials.h"

using brenk::LineItem;
using brenk::LineItemType;
using brenk::ProcessingStatus;
using brenk::User;
using vorta::LineItemTypeRules;

namespace {

struct TypeRuleCase {
  std::optional<QString> parentWire;  // none: the top level
  QList<LineItemType> children;
  const char* label;
};

class TypeRules : public ::testing::TestWithParam<TypeRuleCase> {};

TEST_P(TypeRules, ListAllowedChildrenInOrderWithTheirHeading) {
  const TypeRuleCase& c = GetParam();
  // A missing text means the top level and stays empty instead of going through the lookup. An
  // unknown text does go through it, and ends up as a type without children.
  const std::optional<LineItemType> parent =
      c.parentWire ? std::optional(brenk::lineItemTypeFromString(c.parentWire)) : std::nullopt;
  EXPECT_EQ(LineItemTypeRules::childrenFor(parent), c.children);
  EXPECT_EQ(LineItemTypeRules::childrenLabel(parent), QString::fromUtf8(c.label));
  if (parent) {
    // The top level has no type to ask about, so it is skipped. For the rest, the yes-or-no answer
    // must agree with the list.
    EXPECT_EQ(LineItemTypeRules::canHaveChildren(*parent), !c.children.isEmpty());
  }
}

using T = LineItemType;
// The order is part of the rule and differs by parent: the top level puts features before stories,
// a sprint the other way round. Tasks may nest in tasks, but a bug takes only tasks.
INSTANTIATE_TEST_SUITE_P(
    AllRows, TypeRules,
    ::testing::Values(TypeRuleCase{std::nullopt, {T::sprint, T::epic, T::feature, T::story, T::task, T::bug}, "Items"},
                      TypeRuleCase{QStringLiteral("SPRINT"), {T::epic, T::story, T::feature, T::task, T::bug}, "Items"},
                      TypeRuleCase{QStringLiteral("EPIC"), {T::story, T::feature, T::task, T::bug}, "Stories & features"},
                      TypeRuleCase{QStringLiteral("FEATURE"), {T::story, T::task, T::bug}, "Stories & tasks"},
                      TypeRuleCase{QStringLiteral("STORY"), {T::task, T::bug}, "Tasks"},
                      TypeRuleCase{QStringLiteral("TASK"), {T::task, T::bug}, "Sub-tasks"},
                      TypeRuleCase{QStringLiteral("BUG"), {T::task}, "Investigation tasks"},
                      TypeRuleCase{QStringLiteral("GROUP"), {}, "Items"},
                      TypeRuleCase{QStringLiteral("no such type"), {}, "Items"}),
    [](const ::testing::TestParamInfo<TypeRuleCase>& info) {
      // Test names can't contain spaces, so "no such type" becomes "no_such_type".
      const auto& wire = info.param.parentWire;
      return wire ? QString(*wire).replace(QLatin1Char(' '), QLatin1Char('_')).toStdString() : std::string("TopLevel");
    });

// Children are shared pointers, so one item can be listed twice under a parent.
std::shared_ptr<LineItem> issue(const char* id, const char* type, std::optional<ProcessingStatus> status,
                                QList<std::shared_ptr<LineItem>> children = {}) {
  auto item = std::make_shared<LineItem>(QString::fromUtf8(id));
  item->lineItemType = QString::fromUtf8(type);
  item->status = status;
  item->childLineItems = std::move(children);
  return item;
}

TEST(IssueRollup, CountsLeafTasksAndBugsOnceEach) {
  const auto story = issue("s", "STORY", ProcessingStatus::succeeded,
                           {issue("a", "TASK", ProcessingStatus::succeeded), issue("b", "BUG", ProcessingStatus::todayActive),
                            issue("c", "TASK", ProcessingStatus::backlog)});
  // The story itself isn't counted although it has succeeded. Its three leaves are: one finished,
  // one active, and a backlog item that adds to the total alone.
  EXPECT_EQ(vorta::IssueRollup::of(*story), (vorta::IssueRollup{3, 1, 1}));

  const auto twice = issue("t", "TASK", ProcessingStatus::inProgress);
  const auto approvedWithSubtasks =
      issue("p", "TASK", ProcessingStatus::approved, {twice, twice, issue("d", "TASK", ProcessingStatus::approved)});
  // The item listed twice counts once, giving a total of 2 with "d". The parent is a task but has
  // children, so its own approval adds nothing; approved counts like succeeded.
  EXPECT_EQ(vorta::IssueRollup::of(*approvedWithSubtasks), (vorta::IssueRollup{2, 1, 1}));

  // Nothing here is a task or bug, so the childless story doesn't count as a leaf. In the next
  // check a lone bug counts itself.
  EXPECT_TRUE(vorta::IssueRollup::of(*issue("e", "EPIC", std::nullopt, {issue("s2", "STORY", std::nullopt)})).isEmpty());
  EXPECT_EQ(vorta::IssueRollup::of(*issue("leaf", "BUG", std::nullopt)), (vorta::IssueRollup{1, 0, 0}));
}

std::shared_ptr<User> person(const char* id) { return std::make_shared<User>(QString::fromUtf8(id)); }

brenk::Json assignees(std::initializer_list<const char*> ids) {
  brenk::Json list = brenk::Json::array();
  // The double braces make each entry an object with a single "id" key, the shape in which
  // assignees are written.
  for (const char* id : ids) list.push_back({{"id", id}});
  return brenk::Json{{"assignedUser", list}};
}

TEST(AssigneeDiff, SetsTheAddedAndRemovesTheDroppedById) {
  const auto a = person("A"), b = person("B"), c = person("C");
  // The first list is the old one and the second the new one. B is in both and must show up in
  // neither part.
  const vorta::AssigneeDiff replaced = vorta::computeAssigneeDiff({a, b}, {b, c});
  ASSERT_TRUE(replaced.set && replaced.remove);
  EXPECT_EQ(*replaced.set, assignees({"C"}));
  EXPECT_EQ(*replaced.remove, assignees({"A"}));

  // New objects with the same ids in another order count as no change, so the comparison goes by
  // id and not by pointer or position.
  EXPECT_TRUE(vorta::computeAssigneeDiff({a, b}, {person("B"), person("A")}).isEmpty());

  const vorta::AssigneeDiff nobody = vorta::computeAssigneeDiff({b, a}, {});
  // With nothing to add the part is absent, not an empty list. The removals follow the order of
  // the old list, B then A.
  EXPECT_FALSE(nobody.set);
  ASSERT_TRUE(nobody.remove);
  EXPECT_EQ(*nobody.remove, assignees({"B", "A"}));
}

TEST(UserInitials, UsesTheNamesThenTheEmailThenAQuestionMark) {
  struct InitialsCase {
    std::optional<QString> first, last, email;
    const char* expected;
  };
  // Empty and blank names count as missing, so a first name of one space falls through to the
  // email. One usable name gives a single letter and the email isn't looked at: Kim gives "K", not
  // "X".
  const InitialsCase cases[] = {
      {QStringLiteral("demo"), QStringLiteral("assessor"), std::nullopt, "DA"},
      {QStringLiteral("Kim"), QString(), QStringLiteral("x@y.z"), "K"},
      {QString(), QStringLiteral("lee"), std::nullopt, "L"},
      {QStringLiteral(" "), std::nullopt, QStringLiteral("zed@example.com"), "Z"},
      {std::nullopt, std::nullopt, QString(), "?"},
  };
  for (const InitialsCase& c : cases) {
    User user;
    user.firstName = c.first;
    user.lastName = c.last;
    user.email = c.email;
    EXPECT_EQ(vorta::userInitials(user), QString::fromUtf8(c.expected));
  }
}

}  // namespace
