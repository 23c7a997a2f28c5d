#pragma once

#include "tools/standin/standin_server.h"

namespace standin {

// The demo account and its data, added once to a fresh data folder.
void seedDemoData(StandinServer& server);
// The photo assessments of the demo account ("demo-photos", "demo-basic"); added once.
void seedDemoWorkspace(StandinServer& server, const Json& user);
// The demo assessment's scope of works: groups (one inside another), ungrouped items, a warning,
// citations of several kinds, a code-compliance entry and a dependency.
void seedDemoScope(DocumentStore& store, const Json& assessment);
// The document assessment of the demo account ("demo-tender") with its library folder and voice
// records; added once.
void seedDemoTender(StandinServer& server, const Json& user);
// Quote requests with contractor quotes and customer quotes of "demo-photos", and reports of
// "demo-photos" and "demo-tender" in several statuses and ages; added once.
void seedDemoQuotesAndReports(DocumentStore& store);

// The program's pages that show one demo record, by route pattern, with the path parameters
// that name it: {"/assessments/:id": {"id": "..."}, ...}. Each seed notes the pages of the
// records it adds; the screen tour opens each route with these.
void noteDemoRoute(DocumentStore& store, const std::string& pattern, const Json& params);
Json demoRouteParameters(const DocumentStore& store);

}  // namespace standin
