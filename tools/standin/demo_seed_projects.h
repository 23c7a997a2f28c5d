#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account's project-management work: a third active colleague in its company, three
// projects (two starred, one starred but archived), the first with a sprint, an epic, stories,
// tasks and bugs (dates relative to the seeding day), two custom fields, a change order and two
// project files. Added when the account has no projects, also to an existing data folder.
void seedDemoProjects(StandinServer& server, const Json& user);
// The first project's further custom fields (one of each type in all), values on two tasks, a
// second comment and a PDF and a photo on the tiles task (demo_seed_issue_content.cpp).
void seedDemoIssueContent(StandinServer& server, const std::string& projectId, const std::string& demoId);

}  // namespace standin
