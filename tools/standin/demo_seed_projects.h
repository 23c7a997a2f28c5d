#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// One demo issue: its dates in days from the seeding day.
struct DemoIssueSeed {
  const char* id;
  const char* name;
  const char* type;
  const char* status;    // "" for none
  const char* parent;    // "" at the top level
  const char* assignee;  // "demo" for the demo account, "site" for the third colleague, "" for nobody
  double startDay;       // kNoDay for none
  double dueDay;
  const char* priority;  // "" for none
};

constexpr double kNoDay = 99;

// The issue record of a seed in the project, with the sibling order key.
Json demoIssueDoc(const DemoIssueSeed& seed, const std::string& projectId, const std::string& demoId,
                  const std::string& siteId, long long orderKey);

// The demo account's project-management work: a third active colleague in its company, three
// projects (two starred, one starred but archived), the first with a sprint, an epic, stories,
// tasks and bugs (dates relative to the seeding day), two custom fields, a change order, project
// files of every kind the preview shows, a project image and task attachments. Added when the account has no projects, also to an existing data folder.
void seedDemoProjects(StandinServer& server, const Json& user);
// The first project's further custom fields (one of each type in all), values on two tasks, a
// second comment and a PDF and a photo on the tiles task (demo_seed_issue_content.cpp).
void seedDemoIssueContent(StandinServer& server, const std::string& projectId, const std::string& demoId);

}  // namespace standin
