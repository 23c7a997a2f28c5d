#include <gtest/gtest.h>

#include "holder_test_support.h"
#include "kestrova/services/providers/memories_provider.h"

namespace {

using brenk::Json;
using kestrova::MemoriesKey;
using kestrova::MemoryScope;
using kestrova::memoriesProvider;

class MemoriesProviderTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "u-ann");
    signIn(kAnn);
  }
  // Waits for the list to settle and returns the names in list order. A failed load is reported as
  // a test failure with its error text and gives an empty list, so callers can go on without a
  // check of their own.
  QStringList names(const MemoriesKey& key) {
    const auto value = settled(memoriesProvider(key));
    EXPECT_TRUE(value.hasValue()) << (value.hasError() ? brenk::errorText(value.error()).toStdString() : "");
    QStringList out;
    if (value.hasValue()) {
      for (const brenk::Memory& m : value.value()) out << m.name;
    }
    return out;
  }
  // Every POST recorded so far, whether it was accepted, refused or is still held.
  std::vector<standin::RecordedRequest> creations() { return standin().requests("POST", "/go-api/memories"); }
  // Writes straight into the store, so these memories add nothing to creations().
  void putMemory(const std::string& id, const std::string& name, const std::string& scope = "user",
                 const std::string& owner = "u-ann") {
    standin().store().put("memories", id,
                          Json{{"id", id}, {"uid", id}, {"name", name}, {"content", "c"}, {"scope", scope}, {"owner", owner}});
  }
};

// Walks the same load through three keys: the user scope, an assessment with an id, and the
// assessment scope without one.
TEST_F(MemoriesProviderTest, AnEmptyScopeGetsTheDefaultMemoryAndOnlyAnAssessmentSendsItsId) {
  const MemoriesKey user{std::nullopt, MemoryScope::user};
  // The store has no memory for Ann, so the load itself must create the default and include it in
  // its result.
  EXPECT_EQ(names(user), QStringList{"KESTROVA"});
  ASSERT_EQ(creations().size(), 1u);
  // Compares the body as text, so both the fields and their order are fixed.
  EXPECT_EQ(creations()[0].jsonBody().dump(),
            R"({"scope":"user","name":"KESTROVA","content":"Kestrova context. Edit to add notes the assistant should remember."})");
  const auto lists = standin().requests("GET", "/go-api/memories");
  // One GET is enough: the created memory joins the list already fetched.
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].query, "scope=user");

  // An assessment the caller works on: its id in the list and in the creation.
  standin().store().put("assessments", "a1", Json{{"id", "a1"}, {"name", "House"}});
  // Makes Ann the owner of a1, the assessment whose memories are asked for next.
  standin().store().put("assessment-user-roles", "r1",
                        Json{{"id", "r1"}, {"user", {{"id", "u-ann"}}}, {"assessment", {{"id", "a1"}}}, {"role", "OWNER"},
                             {"userRoleType", "ASSESSMENT"}});
  EXPECT_EQ(names(MemoriesKey{QStringLiteral("a1"), MemoryScope::assessment}), QStringList{"KESTROVA"});
  EXPECT_EQ(standin().requests("GET", "/go-api/memories").back().query, "scope=assessment&assessment_uid=a1");
  EXPECT_EQ(creations().back().jsonBody().value("assessment_uid", std::string()), "a1");
  // Without an assessment nothing is created for that scope.
  const std::size_t before = creations().size();
  // names() also demands a value here, so the missing assessment must give an empty list and not
  // an error.
  EXPECT_TRUE(names(MemoriesKey{std::nullopt, MemoryScope::assessment}).isEmpty());
  EXPECT_EQ(creations().size(), before);
}

TEST_F(MemoriesProviderTest, ARefusedCreationLeavesTheListWithoutItAndTheNextLoadTriesAgain) {
  putMemory("m1", "kestrova");  // another letter case does not count
  // The last argument limits the refusal to one POST, so the creation of the next load can
  // succeed.
  standin().injectStatus("POST", "/go-api/memories", 403, R"({"message":"no"})", 1);
  const MemoriesKey user{std::nullopt, MemoryScope::user};
  auto hold = container().subscribe(memoriesProvider(user));
  // The 403 on the creation must not fail the load. The list still arrives with the one memory
  // that was stored.
  EXPECT_EQ(names(user), QStringList{"kestrova"});
  EXPECT_EQ(creations().size(), 1u);
  container().invalidate(memoriesProvider(user));
  // Waits for the second creation and then for the end of loading. Reading the names earlier could
  // still give the previous list.
  EXPECT_TRUE(waitUntil([&] { return creations().size() == 2u; }));
  EXPECT_TRUE(waitUntil([&] { return !container().read(memoriesProvider(user)).isLoading(); }));
  // "kestrova" did not count as the default, so both are present, with the newly created one in
  // front.
  EXPECT_EQ(names(user), (QStringList{"KESTROVA", "kestrova"}));
}

TEST_F(MemoriesProviderTest, TwoOverlappingLoadsCreateOneDefaultMemory) {
  const MemoriesKey user{std::nullopt, MemoryScope::user};
  // Keeps the first creation unanswered, which leaves the first load stuck between its list and
  // its default memory.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/memories", 1);
  auto hold = container().subscribe(memoriesProvider(user));
  // One held request means that the first load has its list and is now waiting for the POST.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  // An invalidation while the first load waits for its creation starts a second load. Its list
  // is answered while the creation is still held (a request is recorded when it arrives, before
  // it is answered, so its count alone would not say so), and both answers come after the
  // release, in either order: the second load waits for the creation or sees it ended.
  standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/memories", 1);
  container().invalidate(memoriesProvider(user));
  // Now two are held: the first load's creation and the answer to the second load's list. That
  // second answer shows no default memory, which is the situation that could lead to a duplicate.
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 2; }));
  standin().releaseHeld();
  // The two loads account for one GET each. The third comes after the release, and the final state
  // is read only once it has been sent.
  ASSERT_TRUE(waitUntil([&] { return standin().requests("GET", "/go-api/memories").size() == 3u; }));
  EXPECT_TRUE(waitUntil([&] {
    const auto value = container().read(memoriesProvider(user));
    return !value.isLoading() && value.hasValue();
  }));
  EXPECT_EQ(names(user), QStringList{"KESTROVA"});
  EXPECT_EQ(creations().size(), 1u);
  // The store is checked as well as the list, since a duplicate could exist there without being
  // shown.
  EXPECT_EQ(standin().store().findBy("memories", "name", "KESTROVA").size(), 1u);
}

// Keeps a user list and a company list loaded together, so that a write to one can be seen to
// leave the other alone.
TEST_F(MemoriesProviderTest, WritesReloadTheirOwnKeyAndFailuresCarryTheStatus) {
  const MemoriesKey user{std::nullopt, MemoryScope::user};
  const MemoriesKey company{std::nullopt, MemoryScope::company};
  standin().store().put("users", "c1", Json{{"id", "c1"}, {"userType", "COMPANY"}});
  standin().store().put("entity-user-roles", "m1",
                        Json{{"id", "m1"}, {"user", {{"id", "u-ann"}}}, {"entity", {{"id", "c1"}}}, {"role", "OWNER"},
                             {"userRoleType", "ENTITY"}, {"status", "ACTIVE"}});
  auto holdUser = container().subscribe(memoriesProvider(user));
  auto holdCompany = container().subscribe(memoriesProvider(company));
  // Called for the waiting only. Both lists, with their default memories, must be complete before
  // the requests are counted.
  names(user);
  names(company);
  const auto listsOf = [&](const std::string& scope) {
    std::size_t n = 0;
    // Compares the whole query, so "scope=user" counts just the requests for that scope with no
    // other parameter.
    for (const auto& r : standin().requests("GET", "/go-api/memories")) n += r.query == "scope=" + scope;
    return n;
  };
  const std::size_t userLists = listsOf("user");
  // The content comes before the name in this call: "Notes" is the content and "standards" the
  // name, as the request body below confirms.
  const brenk::Memory made = run(kestrova::createMemory(container(), MemoryScope::company, std::nullopt,
                                                        QStringLiteral("Notes"), QStringLiteral("standards")));
  EXPECT_FALSE(made.uid.isEmpty());
  EXPECT_EQ(creations().back().jsonBody().dump(), R"({"scope":"company","name":"standards","content":"Notes"})");
  // The reload may end after the creation has returned, so the list is polled until the new name
  // appears.
  ASSERT_TRUE(waitUntil([&] { return names(company).contains(QStringLiteral("standards")); }));
  EXPECT_EQ(listsOf("user"), userLists);  // the company entry reloaded, not the user's

  // Content again precedes name. The scope does not go into the PUT body, which holds just the two
  // texts.
  run(kestrova::updateMemory(container(), made.uid, std::nullopt, QStringLiteral("New"), QStringLiteral("renamed"),
                             MemoryScope::company));
  EXPECT_EQ(standin().requests("PUT", "/go-api/memories/" + made.uid.toStdString()).back().jsonBody().dump(),
            R"({"name":"renamed","content":"New"})");
  ASSERT_TRUE(waitUntil([&] { return names(company).contains(QStringLiteral("renamed")); }));

  // Deleting the default memory brings it back with the reload.
  const auto defaults = standin().store().findBy("memories", "name", "KESTROVA");
  std::string userDefault;
  for (const auto& m : defaults) {
    if (m.value("scope", "") == "user") userDefault = m.value("uid", "");
  }
  ASSERT_FALSE(userDefault.empty());
  const std::size_t before = creations().size();
  run(kestrova::deleteMemory(container(), QString::fromStdString(userDefault), std::nullopt, MemoryScope::user));
  // Exactly one more POST than before the deletion: the reload finds no default and creates it
  // again.
  ASSERT_TRUE(waitUntil([&] { return creations().size() == before + 1; }));
  EXPECT_TRUE(waitUntil([&] { return names(user) == QStringList{"KESTROVA"}; }));

  // A refusal reaches the caller and leaves the list as it is.
  const std::size_t listsBefore = listsOf("user");
  EXPECT_FALSE(failure(kestrova::deleteMemory(container(), QStringLiteral("nope"), std::nullopt, MemoryScope::user)).isEmpty());
  // Gives a wrongly started reload the chance to send its request before the count is compared.
  testsupport::nextTurn();
  EXPECT_EQ(listsOf("user"), listsBefore);
  // A 204 is a success status without a list, and the load must still treat it as an error. It
  // applies to one request.
  standin().injectStatus("GET", "/go-api/memories", 204, "", 1);
  container().invalidate(memoriesProvider(user));
  ASSERT_TRUE(waitUntil([&] { return container().read(memoriesProvider(user)).hasError(); }));
  EXPECT_TRUE(brenk::errorText(container().read(memoriesProvider(user)).error()).contains(QStringLiteral("Failed to fetch memories: 204 ")));
}

}  // namespace
