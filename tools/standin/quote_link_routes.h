#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// What the links of the quotes do, open to anyone holding the link's reference: a contractor
// submits prices through its invite, a customer accepts or declines a sent quote.
void registerQuoteLinkRoutes(StandinServer& server);

}  // namespace standin
