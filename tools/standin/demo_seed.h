#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account and its data, added once to a fresh data folder.
void seedDemoData(StandinServer& server);
// The photo assessments of the demo account ("demo-photos", "demo-basic"); added once.
void seedDemoWorkspace(StandinServer& server, const Json& user);

}  // namespace standin
