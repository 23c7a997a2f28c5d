#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account's support project and tickets: a BUG with its bug details, a comment, an
// attachment and the demo photo assessment, a TASK in progress, one done and one cancelled.
// Added whenever the account has no tickets, also to an existing data folder.
void seedDemoTickets(StandinServer& server, const Json& user);

}  // namespace standin
