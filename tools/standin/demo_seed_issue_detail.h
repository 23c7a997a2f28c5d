#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// What the issue pages of the demo project show: the sprint's description and goal, a second
// sprint without issues under it, time on a task and a bug (with an estimate), a bug overdue,
// a task due today, and a second dependency. Once, after the demo project was seeded.
void seedDemoIssueDetail(StandinServer& server);

}  // namespace standin
