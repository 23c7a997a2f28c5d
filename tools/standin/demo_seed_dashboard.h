#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account's dashboard: its assessments over every kind and status, a company with a
// second member who owns a few assessments, and damage items for the distribution.
void seedDemoDashboard(DocumentStore& store, const Json& user);
// The demo account's claims on two properties, with extracted details, evidence photos (their
// bytes in the object store) and one stored agent conversation.
void seedDemoClaims(StandinServer& server, const Json& user);

// A UTC time-stamp `days` before now, in the service's form.
std::string demoTimeAgo(double days);

}  // namespace standin
