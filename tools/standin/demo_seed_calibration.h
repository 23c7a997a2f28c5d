#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account's assistant memories (its own and its company's, the default "KESTROVA"
// one among them) and its rate books: 120 products of its own and 30 of its company's. Each
// record is added when missing, also to an existing data folder.
void seedDemoCalibration(StandinServer& server, const Json& user);

}  // namespace standin
