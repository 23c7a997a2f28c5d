#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account's personal API keys (an active one in use, an active one never used, a
// revoked one) and its assistant tool servers: personal ones of each transport (one needing a
// secret header to pass its connection test) and one shared by its company. Each record is
// added when missing, also to an existing data folder.
void seedDemoAccountKeys(StandinServer& server, const Json& user);

}  // namespace standin
