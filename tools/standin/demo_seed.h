#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account and its data, added once to a fresh data folder.
void seedDemoData(StandinServer& server);

}  // namespace standin
