#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account's project-management work: a third active colleague in its company, three
// projects (two starred, one starred but archived), the first with a sprint, an epic, stories,
// tasks and bugs (dates relative to the seeding day), two custom fields, a change order, project
// files of every kind the preview shows, a project image and task attachments. Added when the account has no projects, also to an existing data folder.
void seedDemoProjects(StandinServer& server, const Json& user);

}  // namespace standin
