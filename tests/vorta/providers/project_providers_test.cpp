#include <gtest/gtest.h>

#include "tests/vorta/providers/vorta_holder_test_support.h"
#include "vorta/providers/project_providers.h"
#include "vorta/providers/task_list_providers.h"

using namespace brenk;
using namespace vorta;

namespace {

using testsupport::waitUntil;

// Keeps the order and any repeated id, so one comparison covers the order, the number and the
// choice of projects.
QStringList idsOf(const ProjectList& projects) {
  QStringList ids;
  for (const auto& p : projects) ids << p->id;
  return ids;
}

class ProjectProvidersTest : public testsupport::VortaHolderTest {
 protected:
  ProjectNotifier& projects() { return container().notifier(projectProvider); }
};

TEST_F(ProjectProvidersTest, NobodySignedInGivesNoProjectsAndRefusesACreate) {
  EXPECT_TRUE(dataOf(projectProvider).isEmpty());
  EXPECT_EQ(sent("GET", "/go-api/pm/projects"), 0u);
  // The exception is kept as a pointer so that its type and message can both be checked. An
  // exception of another type would pass the catch below and fail the test.
  const std::exception_ptr refused = caught(projects().createProject("Roof", std::nullopt, ProcessingStatus::notStarted));
  ASSERT_TRUE(refused);
  try {
    std::rethrow_exception(refused);
  } catch (const StateError& e) {
    EXPECT_EQ(e.message(), QStringLiteral("Cannot create project: no authenticated user."));
  }
  // The create is refused before a request goes out.
  EXPECT_EQ(sent("POST", "/go-api/pm/projects"), 0u);
}

TEST_F(ProjectProvidersTest, TheListIsNewestFirstWithUndatedProjectsLast) {
  // The projects are stored in neither the expected order nor its reverse, so the result cannot
  // come from the order of storage.
  putProject("old", {{"updatedAt", "2026-01-02T00:00:00.000Z"}});
  putProject("undated");
  putProject("new", {{"updatedAt", "2026-03-02T00:00:00.000Z"}});
  signIn(kAnn);
  EXPECT_EQ(idsOf(dataOf(projectProvider)), (QStringList{"new", "old", "undated"}));
}

TEST_F(ProjectProvidersTest, WritesSendTheirBodiesAndChangeTheListInPlace) {
  putProject("p1", {{"updatedAt", "2026-03-02T00:00:00.000Z"}});
  signIn(kAnn);
  watch(projectProvider);
  ASSERT_EQ(idsOf(dataOf(projectProvider)), QStringList{"p1"});

  // The description is an empty string here and not a missing one; both must be left out of the
  // body.
  const auto created = run(projects().createProject("Roof", QString(), ProcessingStatus::notStarted));
  EXPECT_EQ(bodies("POST", "/go-api/pm/projects").back(), (Json{{"name", "Roof"}, {"status", "NOT_STARTED"}}))
      << "an empty description is not sent";
  // The new project goes in front of the ones already listed.
  EXPECT_EQ(idsOf(dataOf(projectProvider)), (QStringList{created->id, "p1"}));

  // A record whose "starred" is none counts as unstarred: starring it is a PUT.
  auto unknown = std::make_shared<Assessment>(QStringLiteral("p1"));
  ASSERT_FALSE(unknown->starred.has_value());
  const auto starred = run(projects().toggleStar(unknown));
  EXPECT_EQ(sent("PUT", "/go-api/pm/projects/p1/star"), 1u);
  EXPECT_EQ(starred->starred, std::optional<bool>(true));
  // The record returned by the first call is passed on, as it says starred; the bare record would
  // still count as unstarred and send a second PUT.
  run(projects().toggleStar(starred));
  EXPECT_EQ(sent("DELETE", "/go-api/pm/projects/p1/star"), 1u);

  const auto renamed = run(projects().updateProject(starred, Json{{"status", "ARCHIVED"}}));
  // The fields are sent as they are, without the "set" and "remove" parts that an update of an
  // issue has.
  EXPECT_EQ(bodies("PUT", "/go-api/pm/projects/p1").back(), (Json{{"status", "ARCHIVED"}}));
  const ProjectList shown = dataOf(projectProvider);
  ASSERT_EQ(idsOf(shown), (QStringList{created->id, "p1"})) << "the entry keeps its place";
  EXPECT_EQ(shown[1]->status, std::optional<ProcessingStatus>(ProcessingStatus::archived));

  // A failed write reaches the caller and leaves the list as it was.
  standin().injectStatus("DELETE", "/go-api/pm/projects/p1", 403, R"({"error":"no"})");
  EXPECT_FALSE(failure(projects().deleteProject(renamed)).isEmpty());
  EXPECT_EQ(idsOf(dataOf(projectProvider)), (QStringList{created->id, "p1"}));
}

TEST_F(ProjectProvidersTest, ADeleteRemovesEveryEntryOfTheId) {
  putProject("p1");
  putProject("p2");
  signIn(kAnn);
  // The stored projects have one p1 each, so the repeated entry can come only from an answer
  // written by hand.
  const std::string twice = R"([{"id":"p1"},{"id":"p2"},{"id":"p1"}])";
  standin().overrideRoute("GET", "/go-api/pm/projects",
                          [twice](const standin::Request&, standin::Response& res, const standin::Params&) {
                            res.set_content(twice, "application/json");
                          });
  watch(projectProvider);
  ASSERT_EQ(idsOf(dataOf(projectProvider)), (QStringList{"p1", "p2", "p1"}));
  standin().clearOverrides();
  // A new record with nothing but the id is passed, so the entries have to be matched by id and
  // not by pointer.
  run(projects().deleteProject(std::make_shared<Assessment>(QStringLiteral("p1"))));
  EXPECT_EQ(idsOf(dataOf(projectProvider)), QStringList{"p2"});
}

TEST_F(ProjectProvidersTest, ARepliedListOfTheWrongShapeIsTheHoldersError) {
  signIn(kAnn);
  // The replies are text that is no JSON, an object in place of the array, and an array whose
  // second entry is no project. One bad entry makes the whole list an error and is not skipped.
  for (const char* reply : {"", R"({"projects":[]})", R"([{"id":"p1"}, 3])"}) {
    SCOPED_TRACE(reply);
    const std::string text = reply;
    standin().overrideRoute("GET", "/go-api/pm/projects",
                            [text](const standin::Request&, standin::Response& res, const standin::Params&) {
                              res.set_content(text, "application/json");
                            });
    run(projects().refresh());
    EXPECT_TRUE(container().read(projectProvider).hasError());
  }
}

TEST_F(ProjectProvidersTest, EveryNewListValueMakesBothTaskListsFetchAgain) {
  putProject("p1");
  signIn(kAnn);
  watch(myTasksProvider);
  watch(todaysTasksProvider);
  dataOf(myTasksProvider);
  dataOf(todaysTasksProvider);
  // The count is taken once both task lists have loaded, so their first fetches are already in it.
  const std::size_t before = sent("GET", "/go-api/pm/projects/p1/issues");
  ASSERT_GE(before, 1u);
  const auto listed = dataOf(projectProvider);
  // Starring replaces the list's value. With p1 as the only project, two task lists make 1 + 1 = 2
  // further fetches.
  run(projects().toggleStar(listed.front()));
  // One fetch per project for each list (Today's Tasks reads both of its parts from one fetch).
  EXPECT_TRUE(waitUntil([&] { return sent("GET", "/go-api/pm/projects/p1/issues") == before + 2; }));
  // The fetches are counted when they are sent, so the test also waits until both task lists have
  // taken in their answers.
  EXPECT_TRUE(waitUntil([&] {
    return !container().read(myTasksProvider).isLoading() && !container().read(todaysTasksProvider).isLoading();
  }));
}

}  // namespace
