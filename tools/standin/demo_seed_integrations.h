#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account's integrations: two Fergus accounts ("Main Office", the default, with its
// line-item type mappings, and "Branch"), MYOB connected without export defaults, QuickBooks
// connected but disabled, Xero not connected (so its connection can be made), and a few Fergus
// customers, sites and jobs; each part added when missing.
void seedDemoIntegrations(StandinServer& server, const Json& user);

}  // namespace standin
