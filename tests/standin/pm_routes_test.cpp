#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

using standin::Json;

// Requests carry whatever token_ holds at the moment of the call, so a test changes the signed-in
// user by assigning that field.
class StandinPmRoutes : public testsupport::StandinTest {
 protected:
  // The base class goes first because standin() and signedToken() come from it. The assertion
  // guards the dereference below it; a fatal failure here also makes the test framework skip the
  // test body.
  void SetUp() override {
    StandinTest::SetUp();
    standin::seedDemoData(standin());
    const auto record = standin().identity().userRecord(standin().options().demoEmail);
    ASSERT_TRUE(record);
    token_ = signedToken(3600, record->value("sub", std::string()));
  }
  // A null body, the default, is sent as no bytes at all and not as the text "null". An empty
  // Json::object() is not null and goes out as "{}".
  testsupport::ProbeReply call(const char* method, const std::string& path, const Json& body = nullptr) {
    return testsupport::httpProbe(method, url(QString::fromStdString(path)),
                                  body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                                  {{"Authorization", "Bearer " + token_.toUtf8()}, {"Content-Type", "application/json"}});
  }
  // A wrong status is recorded but does not stop the test, and the body is still parsed. An empty
  // body gives a null value, while malformed text throws and fails the test. Callers that drop the
  // result use it just for the status check.
  Json json(const testsupport::ProbeReply& reply, int status = 200) {
    EXPECT_EQ(reply.status, status) << reply.body.toStdString();
    return reply.body.isEmpty() ? Json() : Json::parse(reply.body.toStdString());
  }
  Json issue(const std::string& id) { return json(call("GET", "/go-api/pm/issues/" + id)); }
  // A set makes the comparison independent of the reply's order, but it also folds duplicates
  // together; tests that care about duplicates compare sizes instead. An entry without an id shows
  // up as an empty string.
  static std::set<std::string> idsOf(const Json& list) {
    std::set<std::string> ids;
    for (const auto& entry : list) ids.insert(entry.value("id", std::string()));
    return ids;
  }

  QString token_;
};

// Checks the listing twice, before and after one star is taken away, so the flag is seen to follow
// the stored stars.
TEST_F(StandinPmRoutes, TheDemoAccountSeesItsFiveProjectsWithTheirPeopleAndIssues) {
  const Json projects = json(call("GET", "/go-api/pm/projects"));
  const std::set<std::string> starred{"demo-pm-harbour", "demo-pm-office", "demo-pm-archive"};
  // Both sides must match exactly, so an extra project fails as much as a missing one.
  EXPECT_EQ(idsOf(projects), (std::set<std::string>{"demo-pm-harbour", "demo-pm-office", "demo-pm-archive",
                                                    "demo-pm-kitchen", "demo-pm-fence"}));
  // The flag is checked in both directions: count() is 1 for the three starred ids and 0 for the
  // kitchen and fence projects, which must therefore say false.
  for (const auto& project : projects) {
    EXPECT_EQ(project["starred"], starred.count(project["id"]) == 1) << project["id"];
    EXPECT_EQ(project["category"], "PROJECTMANAGEMENT");
    // The reply tells the caller its own starred flag and must leave out the field that names who
    // starred the project.
    EXPECT_FALSE(project.contains("starredBy"));
    EXPECT_FALSE(project["userRoles"].empty());
    EXPECT_TRUE(project["lineItems"].is_array());
    if (project["id"] != "demo-pm-harbour") continue;
    // The team carries the members' names, one member in each of four roles.
    std::set<std::string> roles;
    // Roles are gathered in a set, so the comparison below shows that these four occur and no
    // fifth does, whatever order the team comes in.
    for (const auto& role : project["userRoles"]) {
      roles.insert(role["role"].get<std::string>());
      EXPECT_TRUE(role["user"].contains("email")) << role.dump();
    }
    EXPECT_EQ(roles, (std::set<std::string>{"OWNER", "ADMIN", "MANAGER", "VIEWER"}));
    EXPECT_EQ(project["lineItems"].size(), 51u);
    EXPECT_EQ(project["slug"], "harbour-reno");
  }
  // With the office star gone, three starred projects become two, and the other flags must stay as
  // they were.
  json(call("DELETE", "/go-api/pm/projects/demo-pm-office/star"));
  for (const auto& project : json(call("GET", "/go-api/pm/projects"))) {
    EXPECT_EQ(project["starred"], project["id"] == "demo-pm-harbour" || project["id"] == "demo-pm-archive") << project["id"];
  }
  // The demo tasks: about 50 with sibling keys 1000 apart, and the task with nearly an hour.
  const Json issues = json(call("GET", "/go-api/pm/projects/demo-pm-harbour/issues"));
  EXPECT_EQ(issues.size(), 51u);
  const Json tiles = issue("demo-pm-task-tiles");
  // The value is compared unrounded: a reply that rounded the time to 3600 would fail.
  EXPECT_EQ(tiles["timeSpent"], 3599.6);
  // A key such as 3000 leaves remainder 0, while one placed between two siblings, such as 2500,
  // would leave 500.
  EXPECT_EQ(tiles["orderKey"].get<int>() % 1000, 0);
}

// Tallies the whole plan in one pass over the issue list and then compares the totals, so a
// failure names the total that is off and not the issue behind it.
TEST_F(StandinPmRoutes, TheDemoPlanFillsEveryColumnOverSixWeeksWithFiveLinks) {
  const Json issues = json(call("GET", "/go-api/pm/projects/demo-pm-harbour/issues"));
  // Issues of these types group others. They are left out of the leaf, status and undated tallies,
  // but their links still count because the sum is taken before the skip.
  const std::set<std::string> containers{"SPRINT", "EPIC", "STORY", "FEATURE"};
  std::set<std::string> statuses;
  int leaves = 0, undated = 0, links = 0, sprintsWithChildren = 0, epicsOrFeatures = 0;
  // Filled in a loop of its own, so that a link can be followed to its source wherever that stands
  // in the list.
  std::map<std::string, Json> byId;
  for (const auto& issue : issues) byId[issue["id"].get<std::string>()] = issue;
  for (const auto& issue : issues) {
    const std::string type = issue.value("lineItemType", std::string());
    if (type == "SPRINT" && !issue["childLineItems"].empty()) ++sprintsWithChildren;
    if (type == "EPIC" || type == "FEATURE") ++epicsOrFeatures;
    // A link is counted on the issue that waits, not on its source, so it adds one to the sum. An
    // issue without the field adds 0.
    links += static_cast<int>(issue.value("dependencyLineItems", Json::array()).size());
    if (containers.count(type)) continue;
    ++leaves;
    // A missing, null or non-text status is filed under "none", which the list of expected columns
    // below asks for as well.
    statuses.insert(issue.contains("status") && issue["status"].is_string() ? issue["status"].get<std::string>() : "none");
    // An issue with just one of the two dates is not undated.
    if (!issue.contains("timeStart") && !issue.contains("timeEnd")) ++undated;
  }
  // Leaves and undated tasks have a lower bound, while sprints with children, epics with features,
  // and links must match exactly.
  EXPECT_GE(leaves, 38);
  EXPECT_EQ(sprintsWithChildren, 2);
  EXPECT_EQ(epicsOrFeatures, 3);
  EXPECT_GE(undated, 3);
  EXPECT_EQ(links, 5);
  for (const char* status : {"BACKLOG", "TODAY_ACTIVE", "IN_PROGRESS", "QUEUED", "UNDER_REVIEW", "SUBMITTED", "SUCCEEDED",
                             "APPROVED", "CANCELLED", "REJECTED", "ARCHIVED", "EXPIRED", "none"})
    EXPECT_TRUE(statuses.count(status)) << status;
  // One task starts before the task it waits for ends.
  const Json& waiting = byId["demo-pm-task-dehumidify"];
  // The size must be asserted first, since indexing a constant array past its end is undefined.
  ASSERT_EQ(waiting["dependencyLineItems"].size(), 1u);
  // Looking up an unknown id would add an entry to the map, but adding to a std::map leaves
  // existing references such as waiting valid.
  const Json& source = byId[waiting["dependencyLineItems"][0]["id"].get<std::string>()];
  // The times are compared as text, which agrees with time order as long as both are written in
  // the same format and zone.
  EXPECT_LT(waiting["timeStart"].get<std::string>(), source["timeEnd"].get<std::string>());
}

// Follows the nesting both ways: up from a task to its sprint, and down from the sprint to the
// level below the epic's children.
TEST_F(StandinPmRoutes, IssueRepliesCarryPeopleParentsChildrenAndDependenciesInFull) {
  const Json tiles = issue("demo-pm-task-tiles");
  EXPECT_EQ(tiles["assignedUser"][0]["firstName"], "Demo");
  EXPECT_EQ(tiles["createdBy"]["lastName"], "Assessor");
  EXPECT_EQ(tiles["parentLineItem"]["id"], "demo-pm-story-roof");
  // The chain runs from the tiles task to the roof story, then the epic, then the sprint, so the
  // reply has to nest three parents and not just the nearest one.
  EXPECT_EQ(tiles["parentLineItem"]["parentLineItem"]["parentLineItem"]["id"], "demo-pm-sprint");
  EXPECT_EQ(tiles["dependencyLineItems"][0]["name"], "Book scaffolding");
  const Json sprint = issue("demo-pm-sprint");
  const Json& epic = sprint["childLineItems"][0];
  EXPECT_EQ(epic["id"], "demo-pm-epic");
  EXPECT_FALSE(epic["childLineItems"][0]["childLineItems"].empty()) << "children at every depth";
}

// The steps build on each other: the tiles and flashing tasks keep what earlier updates did to
// them, so moving a step changes the counts expected after it.
TEST_F(StandinPmRoutes, TheUpdateBodyAddsRemovesAndClears) {
  const std::string path = "/go-api/pm/issues/demo-pm-task-tiles";
  // The triple braces around the id make an array holding one object. With one pair fewer, as for
  // parentLineItem below, the value would be a plain object.
  Json updated = json(call("PUT", path, {{"set", {{"assignedUser", {{{"id", "demo-user-site"}}}}}}}));
  EXPECT_EQ(updated["assignedUser"].size(), 2u) << "set adds to the relation";
  // One body mixes both meanings of remove: a list of ids takes entries out of a relation, going
  // from 2 assignees back to 1, and a plain key clears its field.
  updated = json(call("PUT", path, {{"remove", {{"assignedUser", {{{"id", "demo-user-site"}}}}, {"priority", "HIGH"}}}}));
  EXPECT_EQ(updated["assignedUser"].size(), 1u) << "remove drops from it; a body with only remove is accepted";
  EXPECT_FALSE(updated.contains("priority")) << "a plain key in remove clears the field";
  // The value true in place of a list of ids empties the whole relation.
  updated = json(call("PUT", path, {{"remove", {{"dependencyLineItems", true}}}}));
  EXPECT_TRUE(updated["dependencyLineItems"].empty());

  // Dependencies are linked and unlinked one by one; the other links stay.
  const std::string flashing = "/go-api/pm/issues/demo-pm-task-flashing";
  // The flashing task is used because the tiles task has just lost its links. Its count goes from
  // 2 to 3 with the added link and back to 2 with the removed one.
  EXPECT_EQ(json(call("GET", flashing))["dependencyLineItems"].size(), 2u);
  updated = json(call("PUT", flashing, {{"set", {{"dependencyLineItems", {{{"id", "demo-pm-bug-leak"}}}}}}}));
  ASSERT_EQ(updated["dependencyLineItems"].size(), 3u);
  // The new link comes last, and its name, type and status are filled in from the linked issue
  // although the request sent only the id.
  EXPECT_EQ(updated["dependencyLineItems"][2]["name"], "Leak returns after rain");
  EXPECT_EQ(updated["dependencyLineItems"][2]["lineItemType"], "BUG");
  EXPECT_EQ(updated["dependencyLineItems"][2]["status"], "UNDER_REVIEW");
  // An empty set next to remove is accepted and changes nothing by itself.
  updated = json(call("PUT", flashing, {{"set", Json::object()},
                                        {"remove", {{"dependencyLineItems", {{{"id", "demo-pm-task-scaffold"}}}}}}}));
  std::set<std::string> left;
  for (const auto& d : updated["dependencyLineItems"]) left.insert(d["id"].get<std::string>());
  EXPECT_EQ(left, (std::set<std::string>{"demo-pm-task-tiles", "demo-pm-bug-leak"}));
  // Removing a date, the description or the priority clears the field.
  const Json before = json(call("GET", path));
  // The fields must be present beforehand, or finding them absent after the update would prove
  // nothing.
  for (const char* key : {"timeStart", "timeEnd", "description"}) ASSERT_TRUE(before.contains(key)) << key;
  // The priority was cleared earlier in this test, so it is set again to give the next update
  // something to clear.
  json(call("PUT", path, {{"set", {{"priority", "HIGH"}}}}));
  // The field holds HIGH while remove names MEDIUM, and it must be cleared all the same: the key
  // counts, not the value.
  updated = json(call("PUT", path, {{"set", Json::object()},
                                        {"remove", {{"timeStart", true}, {"timeEnd", true}, {"description", true}, {"priority", "MEDIUM"}}}}));
  for (const char* key : {"timeStart", "timeEnd", "description", "priority"}) EXPECT_FALSE(updated.contains(key)) << key;

  // No issue goes under itself or one of its descendants.
  for (const char* parent : {"demo-pm-story-roof", "demo-pm-task-tiles"}) {
    // The story lies directly under the epic and the tiles task one level deeper, so checking just
    // the direct children would let the second move through and close a loop.
    const auto refused = call("PUT", "/go-api/pm/issues/demo-pm-epic", {{"set", {{"parentLineItem", {{"id", parent}}}}}});
    EXPECT_EQ(refused.status, 400) << parent;
  }
  EXPECT_EQ(call("PUT", path, {{"set", {{"parentLineItem", {{"id", "demo-pm-task-tiles"}}}}}}).status, 400);
  // The refused moves must leave the epic where it was.
  EXPECT_EQ(issue("demo-pm-epic")["parentLineItem"]["id"], "demo-pm-sprint");
}

// The deleted task is looked for in three places: the project's list, its parent's children and
// its own address.
TEST_F(StandinPmRoutes, ADeletedIssueLeavesTheListsAndItsParentsChildren) {
  json(call("DELETE", "/go-api/pm/issues/demo-pm-task-paint"));
  const Json issues = json(call("GET", "/go-api/pm/projects/demo-pm-harbour/issues"));
  EXPECT_EQ(idsOf(issues).count("demo-pm-task-paint"), 0u);
  EXPECT_EQ(idsOf(issue("demo-pm-story-ceiling")["childLineItems"]).count("demo-pm-task-paint"), 0u);
  EXPECT_EQ(call("GET", "/go-api/pm/issues/demo-pm-task-paint").status, 404);
}

// Reads the project's remaining collections. Hiding the cost field comes after the checks on the
// full set, since it shortens the list for the rest of the test.
TEST_F(StandinPmRoutes, CustomFieldsFilesAndTheChangeOrder) {
  const Json fields = json(call("GET", "/go-api/pm/projects/demo-pm-harbour/custom-fields"));
  EXPECT_EQ(idsOf(fields), (std::set<std::string>{"demo-pm-field-cost", "demo-pm-field-trade", "demo-pm-field-contact",
                                                  "demo-pm-field-visit", "demo-pm-field-stage", "demo-pm-field-crew"}));
  std::set<std::string> types;
  for (const auto& field : fields) types.insert(field["fieldType"].get<std::string>());
  // Six distinct types among the six fields checked above leave no room for a type used twice.
  EXPECT_EQ(types.size(), 6u) << "one field of each type";
  // Setting deletedAt through an ordinary update hides the field, so 6 fields become 5.
  json(call("PUT", "/go-api/pm/projects/demo-pm-harbour/custom-fields/demo-pm-field-cost", {{"deletedAt", "2026-01-01T00:00:00Z"}}));
  EXPECT_EQ(json(call("GET", "/go-api/pm/projects/demo-pm-harbour/custom-fields")).size(), 5u);

  const Json files = json(call("GET", "/go-api/pm/projects/demo-pm-harbour/files"));
  EXPECT_EQ(files["files"].size(), 10u) << "two files and one of every preview kind";
  ASSERT_EQ(files["lineItems"].size(), 2u) << "the tiles task and the downpipe task";
  // The order of the two tasks is not relied on; the tiles task is recognised by its first
  // attachment. The pointer refers into files, which outlives it, and stays null if nothing
  // matches.
  const Json* tiles = nullptr;
  for (const auto& item : files["lineItems"]) {
    if (item["attachments"][0]["name"] == "Tile supplier quote.txt") tiles = &item;
  }
  ASSERT_TRUE(tiles);
  EXPECT_EQ((*tiles)["attachments"].size(), 3u) << "with a PDF and a photo";

  const Json orders = json(call("GET", "/go-api/pm/projects/demo-pm-harbour/change-orders"));
  ASSERT_EQ(orders["changeOrders"].size(), 2u);
  // The object is compared whole, so an additional key in the delta would fail as well as a wrong
  // count.
  EXPECT_EQ(orders["changeOrders"][0]["delta"], (Json{{"added", 1}, {"removed", 1}, {"changed", 1}, {"unchanged", 1}}));
  EXPECT_EQ(json(call("GET", "/go-api/customer-quotes/demo-pm-change-order/change-order"))["lineItems"].size(), 4u);
}

// One applied order must show all four kinds of line in the task list, and a second attempt must
// be refused.
TEST_F(StandinPmRoutes, ApplyingAChangeOrderChangesTheTasksAndDropsTheOrder) {
  const std::string project = "/go-api/pm/projects/demo-pm-harbour";
  json(call("POST", "/go-api/customer-quotes/demo-pm-change-order-ceiling/apply-change-order", Json::object()));
  const Json issues = json(call("GET", project + "/issues"));
  std::set<std::string> names;
  for (const auto& issue : issues) names.insert(issue["name"].get<std::string>());
  // The added task is looked up by name because its id is not known beforehand. The changed one
  // keeps its id and takes a new name.
  EXPECT_EQ(names.count("Ceiling insulation batts"), 1u) << "ADDED";
  EXPECT_EQ(idsOf(issues).count("demo-pm-task-paint"), 0u) << "REMOVED";
  EXPECT_EQ(issue("demo-pm-task-plaster")["name"], "Patch, sand and seal the plaster") << "CHANGED";
  EXPECT_EQ(issue("demo-pm-task-moisture")["name"], "Log moisture readings") << "UNCHANGED";
  const Json orders = json(call("GET", project + "/change-orders"))["changeOrders"];
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0]["customerQuoteUID"], "demo-pm-change-order");
  // The second attempt gets a conflict, so the same lines cannot be applied to the tasks twice.
  EXPECT_EQ(call("POST", "/go-api/customer-quotes/demo-pm-change-order-ceiling/apply-change-order", Json::object()).status, 409);
}

TEST_F(StandinPmRoutes, ASlugIsTakenOnlyByAnotherProjectAndAProjectFileIsListed) {
  // Returns a copy of the value, since the reply it is read from is gone when the call ends.
  const auto available = [&](const std::string& query) {
    return json(call("GET", "/go-api/pm/projects/slug-availability?" + query))["available"];
  };
  // The harbour project holds this slug: it is taken for the office project, but free when the
  // harbour project itself is excluded, so saving a project with its slug unchanged is possible.
  EXPECT_EQ(available("slug=harbour-reno&excludeId=demo-pm-office"), false);
  EXPECT_EQ(available("slug=harbour-reno&excludeId=demo-pm-harbour"), true);
  EXPECT_EQ(available("slug=elm-court&excludeId=demo-pm-office"), true);
  EXPECT_EQ(call("GET", "/go-api/pm/projects/slug-availability").status, 400);

  // The body only describes a file by bucket, key, type and size; no content is sent with it.
  const Json file = json(call("POST", "/go-api/pm/projects/demo-pm-office/files",
                              {{"name", "photo.png"}, {"key", "content/sha256/ab"}, {"bucket", "b"},
                               {"contentType", "image/png"}, {"size", 4}, {"isImage", true}}),
                         201);
  const Json files = json(call("GET", "/go-api/pm/projects/demo-pm-office/files"));
  // Exactly one entry also shows that the office project had no files before.
  ASSERT_EQ(files["files"].size(), 1u);
  EXPECT_EQ(files["files"][0]["id"], file["id"]);
  // The storage key sits in the nested file object, while isImage stays on the entry around it.
  EXPECT_EQ(files["files"][0]["file"]["key"], "content/sha256/ab");
  EXPECT_EQ(files["files"][0]["isImage"], true);
}

// Finds the company through the demo account's OWNER role, then gathers the other users with an
// active role in it.
TEST_F(StandinPmRoutes, TheDemoCompanyHasThreeActiveColleagues) {
  const std::string demo = standin().store().findBy("users", "email", standin().options().demoEmail).front()["id"];
  std::string company;
  // With several OWNER roles the last one in the list would decide the company; with none the
  // assertion below stops the test.
  for (const auto& role : standin().store().list("entity-user-roles")) {
    if (role["user"]["id"] == demo && role["role"] == "OWNER") company = role["entity"]["id"];
  }
  ASSERT_FALSE(company.empty());
  std::set<std::string> colleagues;
  for (const auto& role : standin().store().list("entity-user-roles")) {
    // A role without a status does not count as active, and a user with several roles in the
    // company is counted once.
    if (role["entity"]["id"] == company && role["user"]["id"] != demo && role.value("status", "") == "ACTIVE") {
      colleagues.insert(role["user"]["id"].get<std::string>());
    }
  }
  EXPECT_EQ(colleagues.size(), 3u);
  // Each count is 0 or 1, so a sum of 2 means that both users are there.
  EXPECT_EQ(colleagues.count("demo-user-admin") + colleagues.count("demo-user-manager"), 2u);
  // Every assignee of the demo tasks is the demo account or one of them.
  for (const auto& issue : json(call("GET", "/go-api/pm/projects/demo-pm-harbour/issues"))) {
    // An issue with no assignees passes, as there is nobody to compare.
    for (const auto& user : issue["assignedUser"]) {
      const std::string id = user["id"];
      EXPECT_TRUE(id == demo || colleagues.count(id)) << id;
    }
  }
}

// Checks that the page parameters point at seeded records and that seeding a filled store leaves
// it the same size.
TEST_F(StandinPmRoutes, TheDemoPagesAndAnExistingDataFolder) {
  const Json routes = standin::demoRouteParameters(standin().store());
  // The keys are page patterns, and each holds the values for the placeholders in its own pattern.
  EXPECT_EQ(routes["/vorta/projects/:id"]["id"], "demo-pm-harbour");
  EXPECT_EQ(routes["/vorta/projects/:id/issues/:issueId"]["issueId"], "demo-pm-task-tiles");
  // Seeding again adds nothing twice.
  standin::seedDemoData(standin());
  // Sizes are compared rather than sets of ids, so a record listed twice would show.
  EXPECT_EQ(json(call("GET", "/go-api/pm/projects")).size(), 5u);
  EXPECT_EQ(json(call("GET", "/go-api/pm/projects/demo-pm-harbour/issues")).size(), 51u);
}

// Attaches a file as the demo account, tries to reach it as an unrelated user, then removes it as
// the demo account again.
TEST_F(StandinPmRoutes, AnAttachmentIsListedRemovedAndReachedByNobodyOutside) {
  const std::string path = "/go-api/pm/issues/demo-pm-task-plaster/attachments";
  const Json file = json(call("POST", path, {{"name", "crack.jpg"}, {"bucket", "b"}, {"key", "k"}, {"contentType", "image/jpeg"}, {"size", 3}}), 201);
  // The exact match also shows that the task had no attachments before.
  EXPECT_EQ(idsOf(json(call("GET", path))), (std::set<std::string>{file["id"].get<std::string>()}));
  EXPECT_EQ(issue("demo-pm-task-plaster")["attachments"].size(), 1u);

  // The outsider needs both a sign-in account and a user record, joined by the subject stored as
  // cognitoId, so that the request comes from a known user who has no role here.
  standin().identity().addUser("stranger@elsewhere.test", "Kestrova-test-1", Json::object());
  const std::string subject = standin().identity().userRecord("stranger@elsewhere.test")->value("sub", std::string());
  standin().store().put("users", "stranger", {{"id", "stranger"}, {"email", "stranger@elsewhere.test"}, {"cognitoId", subject}});
  const QString demoToken = token_;
  token_ = signedToken(3600, subject);
  // The answer is 404 and not a refusal, so an outsider does not learn that the file or the task
  // exists.
  EXPECT_EQ(call("GET", "/go-api/assessment-files/" + file["id"].get<std::string>()).status, 404);
  EXPECT_EQ(call("GET", path).status, 404);
  // Without the demo token back in place, the removal below would be tried as the outsider.
  token_ = demoToken;

  json(call("DELETE", path + "/" + file["id"].get<std::string>()));
  EXPECT_TRUE(json(call("GET", path)).empty());
  // A second removal finds nothing, which shows that the first one took the attachment itself
  // away.
  EXPECT_EQ(call("DELETE", path + "/" + file["id"].get<std::string>()).status, 404);
}

}  // namespace
