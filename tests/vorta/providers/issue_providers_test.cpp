#include <gtest/gtest.h>

#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/task_list_providers.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

// Gives the first issue of that id, or null when the list has none; the tests use the result
// without a check, so they ask for issues they have stored.
std::shared_ptr<LineItem> byId(const IssueList& issues, const QString& id) {
  for (const auto& issue : issues) {
    if (issue->id == id) return issue;
  }
  return nullptr;
}

class IssueProvidersTest : public testsupport::VortaHolderTest {
 protected:
  void SetUp() override {
    VortaHolderTest::SetUp();
    putProject("p1");
  }
  IssueNotifier& issues() { return container().notifier(issueProvider(QStringLiteral("p1"))); }
  IssueList loaded() { return dataOf(issueProvider(QStringLiteral("p1"))); }
  // Reads the current list at each call. A write may put a new record in the list, so a pointer
  // taken before it can show the old values; ask again after each write.
  std::shared_ptr<LineItem> issue(const char* id) { return byId(loaded(), QString::fromLatin1(id)); }
  // Sees only writes made through the project's list. The detail holder writes to
  // /go-api/pm/issues/ followed by the id, which this does not count.
  std::vector<Json> updatesOf(const std::string& id) { return bodies("PUT", "/go-api/pm/projects/p1/issues/" + id); }
};

TEST_F(IssueProvidersTest, ADropBetweenKeysSendsOneKeyBetweenThem) {
  putIssue("p1", "a", {{"orderKey", 1000}});
  putIssue("p1", "b", {{"orderKey", 2000}});
  putIssue("p1", "c", {{"orderKey", 3000}});
  signIn(kAnn);
  watch(issueProvider(QStringLiteral("p1")));
  // Dropped below a, c lands between the keys 1000 and 2000 and takes the middle, 1500. One
  // request is enough, as no other issue has to move.
  run(issues().reorderIssue(issue("c"), issue("a"), IssueDropPosition::below));
  EXPECT_EQ(updatesOf("c"), (std::vector<Json>{{{"set", {{"orderKey", 1500}}}}}));
  EXPECT_EQ(issue("c")->orderKey, std::optional<qint64>(1500));
  // Above the first: 1000 below its key; below the last: 1000 above.
  run(issues().reorderIssue(issue("a"), issue("c"), IssueDropPosition::above));
  // The order is now a, c, b. With a taken out, c comes first on 1500, so a gets 1500 - 1000 =
  // 500.
  EXPECT_EQ(updatesOf("a").back(), (Json{{"set", {{"orderKey", 500}}}}));
  run(issues().reorderIssue(issue("a"), issue("b"), IssueDropPosition::below));
  // b is the last one on 2000, so a gets 2000 + 1000 = 3000.
  EXPECT_EQ(updatesOf("a").back(), (Json{{"set", {{"orderKey", 3000}}}}));
  // Dropping an issue onto itself sends nothing.
  const std::size_t puts = sentMatching("PUT", ".*");
  run(issues().reorderIssue(issue("b"), issue("b"), IssueDropPosition::above));
  EXPECT_EQ(sentMatching("PUT", ".*"), puts);
}

TEST_F(IssueProvidersTest, WithoutRoomTheSiblingsAreRenumberedOneAfterAnother) {
  putIssue("p1", "a", {{"orderKey", 1000}});
  // No whole number lies between 1000 and 1001, so an issue dropped between a and b cannot get a
  // key of its own without moving others.
  putIssue("p1", "b", {{"orderKey", 1001}});
  putIssue("p1", "c", {{"orderKey", 5000}});
  signIn(kAnn);
  watch(issueProvider(QStringLiteral("p1")));
  // Both records are read before the request count is taken, so that loading the list cannot show
  // up among the calls compared below.
  const auto dragged = issue("c");
  const auto target = issue("b");
  const std::size_t from = standin().requests().size();
  run(issues().reorderIssue(dragged, target, IssueDropPosition::above));
  // a stays on 1000; c and b take 2000 and 3000, in the list's order.
  EXPECT_EQ(moduleCalls(from), (std::vector<std::string>{"PUT /go-api/pm/projects/p1/issues/c",
                                                         "PUT /go-api/pm/projects/p1/issues/b"}));
  EXPECT_EQ(updatesOf("c"), (std::vector<Json>{{{"set", {{"orderKey", 2000}}}}}));
  EXPECT_EQ(updatesOf("b"), (std::vector<Json>{{{"set", {{"orderKey", 3000}}}}}));
}

TEST_F(IssueProvidersTest, MovingAChildToTheTopLevelSendsOnlyTheRemovalOfItsParent) {
  putIssue("p1", "parent", {{"orderKey", 1000}});
  putIssue("p1", "top", {{"orderKey", 2000}});
  putIssue("p1", "child", {{"orderKey", 1000}, {"parentLineItem", {{"id", "parent"}}}});
  signIn(kAnn);
  watch(issueProvider(QStringLiteral("p1")));
  // Two requests follow. The first gives child its place among the top-level issues, behind top:
  // 2000 + 1000 = 3000. The second takes the parent away and names the old one, as a removal has
  // to say what is removed.
  run(issues().reorderIssue(issue("child"), issue("top"), IssueDropPosition::below));
  const auto sentBodies = updatesOf("child");
  ASSERT_EQ(sentBodies.size(), 2u);
  EXPECT_EQ(sentBodies[0], (Json{{"set", {{"orderKey", 3000}}}}));
  EXPECT_EQ(sentBodies[1], (Json{{"remove", {{"parentLineItem", {{"id", "parent"}}}}}}));
  EXPECT_FALSE(issue("child")->parentLineItem);
}

TEST_F(IssueProvidersTest, ReparentingSendsTheNewParentAndTheOldOneOnlyWhenThereWasOne) {
  putIssue("p1", "story");
  putIssue("p1", "other");
  putIssue("p1", "task");
  signIn(kAnn);
  watch(issueProvider(QStringLiteral("p1")));
  run(issues().reparentIssue(issue("task"), issue("story")));
  // The task had no parent before, so the body has no "remove" part; the next move has one, in the
  // same request as the "set".
  EXPECT_EQ(updatesOf("task").back(), (Json{{"set", {{"parentLineItem", {{"id", "story"}}}}}}));
  // The link is kept on both sides: the new parent lists the child, and after the next move the
  // old parent no longer does.
  ASSERT_EQ(issue("story")->childLineItems.size(), 1);
  EXPECT_EQ(issue("story")->childLineItems.front()->id, QStringLiteral("task"));

  run(issues().reparentIssue(issue("task"), issue("other")));
  EXPECT_EQ(updatesOf("task").back(), (Json{{"set", {{"parentLineItem", {{"id", "other"}}}}},
                                            {"remove", {{"parentLineItem", {{"id", "story"}}}}}}));
  EXPECT_TRUE(issue("story")->childLineItems.isEmpty());
  // The service refuses a move under the issue's own subtree; the list stays as it was.
  EXPECT_FALSE(failure(issues().reparentIssue(issue("other"), issue("task"))).isEmpty());
  EXPECT_EQ(issue("task")->parentLineItem->id, QStringLiteral("other"));
}

TEST_F(IssueProvidersTest, CreatingSendsOnlyTheGivenAssignees) {
  signIn(kAnn);
  watch(issueProvider(QStringLiteral("p1")));
  ASSERT_TRUE(loaded().isEmpty());
  auto project = std::make_shared<Assessment>(QStringLiteral("p1"));
  // The assignees are left out here, which is not the same as giving an empty list: only the
  // missing argument falls back to the signed-in user.
  run(issues().createIssue("TASK", "Measure", nullptr, project, std::nullopt, std::nullopt));
  EXPECT_EQ(bodies("POST", "/go-api/pm/projects/p1/issues").back(),
            (Json{{"name", "Measure"}, {"lineItemType", "TASK"}, {"status", "BACKLOG"},
                  {"assignedUser", {{{"id", "ann"}}}}}))
      << "the signed-in user when none are given";
  const auto due = DateTime::parse(QStringLiteral("2026-05-01T10:00:00Z"));
  run(issues().createIssue("BUG", "Drip", loaded().front(), project, due, std::nullopt, QStringLiteral("Wet"),
                           QList<std::shared_ptr<User>>{}));
  const Json body = bodies("POST", "/go-api/pm/projects/p1/issues").back();
  EXPECT_FALSE(body.contains("assignedUser")) << "an explicit empty list sends none";
  // The due date was given without milliseconds and is sent with them.
  EXPECT_EQ(body["timeEnd"], "2026-05-01T10:00:00.000Z");
  EXPECT_EQ(loaded().size(), 2);
}

TEST(IssueBody, NobodySignedInGivesNoAssignees) {
  // Without a list and without a user the result is empty, and newIssueBody then leaves out
  // "assignedUser" instead of sending an empty array.
  EXPECT_TRUE(issueAssignees(std::nullopt, nullptr).isEmpty());
  const Json body = newIssueBody("TASK", "Measure", nullptr, std::nullopt, std::nullopt, std::nullopt, {});
  EXPECT_EQ(body, (Json{{"name", "Measure"}, {"lineItemType", "TASK"}, {"status", "BACKLOG"}}));
}

TEST_F(IssueProvidersTest, DatesReloadTheTaskListsThroughTheListButNotThroughTheDetail) {
  putIssue("p1", "a");
  signIn(kAnn);
  watch(myTasksProvider);
  watch(todaysTasksProvider);
  watch(issueProvider(QStringLiteral("p1")));
  watch(issueDetailProvider(QStringLiteral("a")));
  // All four providers are loaded before anything changes, so that isLoading can later mean only a
  // reload.
  dataOf(myTasksProvider);
  dataOf(todaysTasksProvider);
  dataOf(issueProvider(QStringLiteral("p1")));
  const auto detail = dataOf(issueDetailProvider(QStringLiteral("a")));
  ASSERT_TRUE(detail);

  // The list's reload is held so that it is still loading whatever the machine's speed.
  const std::string day = "2026-05-01T10:00:00.000Z";
  // The held answer belongs to the issue list, which a change in the detail makes reload. While it
  // waits the list has no new value, and the task lists must not have started on their own.
  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/pm/projects/p1/issues.*", 1);
  auto& detailHolder = container().notifier(issueDetailProvider(QStringLiteral("a")));
  run(detailHolder.updateField(Json{{"timeStart", day}}));
  EXPECT_EQ(bodies("PUT", "/go-api/pm/issues/a").back(), (Json{{"set", {{"timeStart", day}}}}));
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; })) << "every issue list reloads";
  EXPECT_TRUE(container().read(issueProvider(QStringLiteral("p1"))).isLoading());
  EXPECT_FALSE(container().read(myTasksProvider).isLoading());
  EXPECT_FALSE(container().read(todaysTasksProvider).isLoading());
  standin().releaseHeld();

  // Waits until the released reload has ended; otherwise its request could be one of the two that
  // are held next.
  const IssueList listed = dataOf(issueProvider(QStringLiteral("p1")));
  // Two answers are held, one for each task list, as both fetch the issues of p1 through this same
  // path.
  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/pm/projects/p1/issues.*", 2);
  run(issues().updateIssue(listed.front(), Json{{"timeStart", day}}));
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 2; })) << "both task lists reload";
  EXPECT_TRUE(container().read(myTasksProvider).isLoading());
  EXPECT_TRUE(container().read(todaysTasksProvider).isLoading());
  standin().releaseHeld();
  dataOf(myTasksProvider);
  dataOf(todaysTasksProvider);
  // A rename changes neither list.
  run(issues().updateIssue(listed.front(), Json{{"name", "Renamed"}}));
  EXPECT_FALSE(container().read(myTasksProvider).isLoading());
}

// The issue's reload is read before a dependency is added and delivered after the addition's
// answer: the page keeps the dependency.
TEST_F(IssueProvidersTest, AReloadReadBeforeAChangeAndDeliveredAfterItKeepsTheChange) {
  putIssue("p1", "a");
  putIssue("p1", "b");
  signIn(kAnn);
  const QString id = QStringLiteral("a");
  watch(issueDetailProvider(id));
  ASSERT_TRUE(dataOf(issueDetailProvider(id)));
  auto& detail = container().notifier(issueDetailProvider(id));
  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/pm/issues/a", 1);
  // The task is kept and not run to its end, since its answer is held and the change has to be
  // made in the meantime.
  QCoro::Task<> reload = detail.refresh();
  // The service must have the reload's request before the change is sent. If the change came
  // first, the reload would already contain the dependency and the test would show nothing.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  run(detail.updateField(Json{{"dependencyLineItems", Json::array({{{"id", "b"}}})}}));
  standin().releaseHeld();
  // A task can only be moved, not copied. Waiting for it here makes sure that the old answer has
  // been delivered before the detail is read.
  run(std::move(reload));
  const auto shown = dataOf(issueDetailProvider(id));
  ASSERT_TRUE(shown);
  ASSERT_EQ(shown->dependencyLineItems.size(), 1);
  EXPECT_EQ(shown->dependencyLineItems.front()->id, QStringLiteral("b"));
}

TEST_F(IssueProvidersTest, ClearingThePriorityKeepsItOnTheCallersRecordButNotInTheList) {
  putIssue("p1", "a", {{"priority", "HIGH"}});
  signIn(kAnn);
  watch(issueProvider(QStringLiteral("p1")));
  // This pointer is taken before the write and compared after it: the caller's record still says
  // HIGH, while the list holds another record without a priority.
  const auto record = issue("a");
  // The second argument sets nothing and the third removes the priority, naming its present value.
  // The empty "set" is still sent.
  run(issues().updateIssue(record, Json::object(), Json{{"priority", "HIGH"}}));
  EXPECT_EQ(bodies("PUT", "/go-api/pm/projects/p1/issues/a").back(),
            (Json{{"set", Json::object()}, {"remove", {{"priority", "HIGH"}}}}));
  EXPECT_EQ(record->priority, std::optional<QString>("HIGH"));
  EXPECT_FALSE(issue("a")->priority.has_value());
}

}  // namespace
