/*
 * Enriches a demo project that is already in the store: it describes the current sprint, adds a
 * following one and sets times and dependencies on existing issues. The current sprint must be
 * there, and the following sprint marks the work as done, so a later call changes nothing. Changes
 * to existing issues go through one helper that replaces single fields and keeps the rest.
 */
#include "tools/standin/demo_seed_issue_detail.h"

#include "tools/standin/demo_seed_dashboard.h"
#include "tools/standin/pm_records.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

// The description's metadata block as the client writes it.
std::string withBlock(const std::string& text, const Json& block) {
  // The block is an HTML comment after the text, which rendered Markdown doesn't show. Its JSON
  // sits on a line of its own between the two markers, such as {"sprintGoal":"Owner signs off the
  // repairs."}.
  return text + "\n<!-- vorta-meta\n" + block.dump() + "\nvorta-meta -->";
}

// Merges at the top level only: a given key replaces the whole old value, arrays included, so a
// list must be passed complete. An unknown id is ignored and no issue is created.
void change(DocumentStore& store, const char* id, const Json& fields) {
  auto doc = store.get(kIssueCollection, id);
  if (!doc) return;
  for (auto it = fields.begin(); it != fields.end(); ++it) (*doc)[it.key()] = it.value();
  store.put(kIssueCollection, id, *doc);
}

}  // namespace

void seedDemoIssueDetail(StandinServer& server) {
  DocumentStore& store = server.store();
  const auto sprint = store.get(kIssueCollection, "demo-pm-sprint");
  if (!sprint || store.get(kIssueCollection, "demo-pm-sprint-next")) return;

  change(store, "demo-pm-sprint",
         Json{{"description",
               withBlock("Two weeks on **Harbour Street**: make the roof watertight and get the kitchen ready "
                         "for the painters.\n\n- Roof and gutters first\n- Interior once it is dry",
                         Json{{"sprintGoal", "Roof watertight before the forecast rain; ceiling patched and primed."}})}});
  // Project, creator and assignee are taken from the current sprint, so both belong together; that
  // sprint needs all three keys.
  Json next = routes::stamped(Json{{"id", "demo-pm-sprint-next"},
                                   {"name", "Sprint 15 \u2013 Handover"},
                                   {"lineItemType", "SPRINT"},
                                   {"status", "BACKLOG"},
                                   {"assessment", (*sprint)["assessment"]},
                                   {"createdBy", (*sprint)["createdBy"]},
                                   {"assignedUser", (*sprint)["assignedUser"]},
                                   {"orderKey", 90000},
                                   {"messages", Json::array()},
                                   {"attachments", Json::array()}});
  next["description"] = withBlock("Final checks with the owner and the insurer.", Json{{"sprintGoal", "Owner signs off the repairs."}});
  // Negative days lie ahead: the sprint starts in 12 days and ends in 25, so it lasts 13 days.
  next["timeStart"] = demoTimeAgo(-12);
  next["timeEnd"] = demoTimeAgo(-25);
  store.put(kIssueCollection, "demo-pm-sprint-next", next);

  // Time on the leak, overdue since yesterday, with an estimate; the flashing is due today.
  change(store, "demo-pm-bug-leak", Json{{"timeSpent", 5400.0}, {"timeEstimated", 7200.0}, {"timeEnd", demoTimeAgo(1)}});
  // Due at the very moment of seeding, hence today. No estimate is given, unlike the leak.
  change(store, "demo-pm-task-flashing", Json{{"timeSpent", 1260.0}, {"timeEnd", demoTimeAgo(0)}});
  change(store, "demo-pm-task-tiles",
         Json{{"description", "Match the **terracotta** profile of the existing roof.\n\n1. Take a sample to the supplier\n"
                              "2. Order 400 plus 5% spare"},
              {"timeEstimated", 10800.0}});
  // The flashing waits for the scaffolding and for the tiles.
  change(store, "demo-pm-task-flashing",
         Json{{"dependencyLineItems", Json::array({Json{{"id", "demo-pm-task-scaffold"}}, Json{{"id", "demo-pm-task-tiles"}}})}});
}

}  // namespace standin
