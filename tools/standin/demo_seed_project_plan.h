#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo project's plan over six weeks around the seeding day: an earlier sprint with a
// feature of make-safe tasks, later tasks under both epics, statuses of every board column
// (queued, submitted and expired among them, one task without a status), a few undated tasks
// and two more dependencies, one whose task starts before the task it waits for ends. Once,
// after the demo project and its issue pages were seeded.
void seedDemoProjectPlan(StandinServer& server);

}  // namespace standin
