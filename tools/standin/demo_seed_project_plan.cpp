/*
 * Adds a second batch of demo issues around the ones demo_seed_projects.cpp stored. The plan takes
 * its project, its creator and its third colleague from issues already in the store, so those must
 * be seeded first; without the current sprint it does nothing. Each table row goes through
 * demoIssueDoc with a sibling key that continues the first batch's numbering, and the two
 * dependencies are added last, because addDependency edits issues that are already stored.
 */
#include "tools/standin/demo_seed_project_plan.h"

#include "tools/standin/demo_seed_projects.h"
#include "tools/standin/pm_records.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

// A parent that is itself in this table stands above its children. Days may be fractions: -21 to
// -20.9 is a job of 2.4 hours. The order of the rows sets the order of siblings.
const DemoIssueSeed kDemoPlanIssues[] = {
    {"demo-pm-sprint-prev", "Sprint 13 \u2013 Make safe", "SPRINT", "IN_PROGRESS", "", "demo", -21, -8, "HIGH"},
    {"demo-pm-feature-safe", "Emergency make-safe", "FEATURE", "IN_PROGRESS", "demo-pm-sprint-prev", "demo", -21, -8, "HIGH"},
    {"demo-pm-task-tarp", "Tarp the damaged roof section", "TASK", "SUCCEEDED", "demo-pm-feature-safe", "site", -21, -20, "HIGH"},
    {"demo-pm-task-power", "Isolate power to the kitchen", "TASK", "SUCCEEDED", "demo-pm-feature-safe", "demo-user-manager", -21, -20.9, ""},
    {"demo-pm-task-damage-photos", "Photograph the storm damage", "TASK", "APPROVED", "demo-pm-feature-safe", "demo", -20, -19, "MEDIUM"},
    {"demo-pm-task-claim", "Lodge the insurance claim", "TASK", "SUBMITTED", "demo-pm-feature-safe", "demo", -18, -14, "HIGH"},
    {"demo-pm-task-quotes", "Collect three roofing quotes", "TASK", "REJECTED", "demo-pm-feature-safe", "demo-user-admin", -18, -12, ""},
    {"demo-pm-task-skip", "Hire a skip bin", "TASK", "CANCELLED", "demo-pm-feature-safe", "site", -17, -16, "LOW"},
    {"demo-pm-task-permit", "Council permit for the scaffolding", "TASK", "EXPIRED", "demo-pm-feature-safe", "demo-user-admin", -16, -9, "MEDIUM"},
    {"demo-pm-task-asbestos", "Asbestos test of the ceiling sheet", "TASK", "QUEUED", "demo-pm-feature-safe", "demo", -15, -8, "HIGH"},
    {"demo-pm-bug-tarp", "Tarp lifted in the wind", "BUG", "ARCHIVED", "demo-pm-feature-safe", "site", -14, -13, "MEDIUM"},
    {"demo-pm-task-dehumidify", "Run the dehumidifier", "TASK", "IN_PROGRESS", "demo-pm-feature-safe", "demo-user-manager", -12, -5, ""},
    {"demo-pm-task-assessor", "Meet the insurer's assessor", "TASK", "DRAFT", "demo-pm-feature-safe", "demo", -10, -10, "MEDIUM"},
    {"demo-pm-task-owner-brief", "Brief the owner on the plan", "TASK", "NOT_STARTED", "demo-pm-feature-safe", "demo", kNoDay, kNoDay, ""},
    {"demo-pm-task-ridge", "Repoint the ridge capping", "TASK", "NOT_STARTED", "demo-pm-epic", "site", 7, 10, "MEDIUM"},
    {"demo-pm-task-solar", "Refit the solar panels", "TASK", "QUEUED", "demo-pm-epic", "demo-user-manager", 8, 14, ""},
    {"demo-pm-bug-gutter-joint", "Gutter joint drips", "BUG", "SUBMITTED", "demo-pm-epic", "site", 5, 6, "MEDIUM"},
    {"demo-pm-task-roof-check", "Final roof walk-over", "TASK", "BACKLOG", "demo-pm-epic", "demo", 12, 13, "HIGH"},
    {"demo-pm-task-electrician", "Electrician safety check", "TASK", "TODAY_ACTIVE", "demo-pm-epic-inside", "demo-user-admin", 0, 0.1, "HIGH"},
    {"demo-pm-task-cornice", "Replace the kitchen cornice", "TASK", "NOT_STARTED", "demo-pm-epic-inside", "demo", 8, 12, ""},
    {"demo-pm-task-carpet", "Relay the hallway carpet", "TASK", "BACKLOG", "demo-pm-epic-inside", "demo-user-manager", 14, 16, "LOW"},
    {"demo-pm-task-smoke-alarms", "Test the smoke alarms", "TASK", "EXPIRED", "demo-pm-epic-inside", "site", 17, 17.1, ""},
    {"demo-pm-task-clean", "Builder's clean", "TASK", "BACKLOG", "demo-pm-epic-inside", "", 19, 21, "LOW"},
    {"demo-pm-task-pantry", "Rehang the pantry door", "TASK", "BACKLOG", "demo-pm-epic-inside", "demo", kNoDay, kNoDay, ""},
    {"demo-pm-task-walls", "Wash down the walls", "TASK", "", "demo-pm-epic-inside", "", kNoDay, kNoDay, ""},
};

// The id of the first assignee of an issue, or "" when it has none.
std::string firstAssignee(const DocumentStore& store, const char* issueId) {
  const auto doc = store.get(kIssueCollection, issueId);
  if (!doc || !doc->contains("assignedUser") || (*doc)["assignedUser"].empty()) return {};
  return (*doc)["assignedUser"][0].value("id", std::string());
}

// Appends to the dependencies the issue already has and writes the whole record back; an unknown
// issue is left alone. Nothing looks for duplicates, so the caller must run this once per pair.
void addDependency(DocumentStore& store, const char* issueId, const char* dependsOn) {
  auto doc = store.get(kIssueCollection, issueId);
  if (!doc) return;
  Json deps = doc->value("dependencyLineItems", Json::array());
  deps.push_back(Json{{"id", dependsOn}});
  (*doc)["dependencyLineItems"] = deps;
  store.put(kIssueCollection, issueId, *doc);
}

}  // namespace

void seedDemoProjectPlan(StandinServer& server) {
  DocumentStore& store = server.store();
  const auto sprint = store.get(kIssueCollection, "demo-pm-sprint");
  // The plan's own sprint marks that it was seeded, so a later run keeps edited issues and does
  // not add the dependencies twice.
  if (!sprint || store.get(kIssueCollection, "demo-pm-sprint-prev")) return;
  const std::string projectId = routes::refId(*sprint, "assessment");
  const std::string demoId = routes::refId(*sprint, "createdBy");
  // The first seed gives this bug to "site", so its assignee is the third colleague, whoever that
  // turned out to be.
  const std::string siteId = firstAssignee(store, "demo-pm-bug-leak");

  // Sprint 13 goes before Sprint 14; the others follow their siblings of the first seed.
  std::map<std::string, long long> nextKey{{"", -1000}, {"demo-pm-epic", 2000}, {"demo-pm-epic-inside", 2000}};
  for (const DemoIssueSeed& seed : kDemoPlanIssues) {
    // The sum is taken before use: the new top-level sprint gets -1000 + 1000 = 0, before Sprint
    // 14 at 1000, and the first new task under an epic gets 3000, after the stories at 1000 and
    // 2000. A parent not named above starts from 0.
    const long long key = (nextKey[seed.parent] += 1000);
    store.put(kIssueCollection, seed.id, demoIssueDoc(seed, projectId, demoId, siteId, key));
  }
  // The claim needs the photographs; the dehumidifier starts while the asbestos test still runs.
  addDependency(store, "demo-pm-task-claim", "demo-pm-task-damage-photos");
  // By the table the test runs from day -15 to -8 and the dehumidifier starts on -12, an overlap
  // of four days; the claim starts on -18, after its photographs end on -19.
  addDependency(store, "demo-pm-task-dehumidify", "demo-pm-task-asbestos");
}

}  // namespace standin
