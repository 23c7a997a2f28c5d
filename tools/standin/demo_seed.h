#pragma once

#include <optional>
#include <string>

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
// The demo document assessment's meeting notes (which name the stand-in's address), its photo
// and the e-mail preview; run after the server is bound, on every start.
void seedDemoTenderDocuments(StandinServer& server);

// The plans of the demo photo assessment: a one-page A3 PDF drawn at 1:100 (the scale printed in
// its title block, so detection answers) and a scanned sketch as an image file; added once.
void seedDemoPlans(StandinServer& server);
// That plan: a one-page PDF on an A3 sheet turned landscape (1191 × 842 points) with a house of
// four rooms and the printed text "SCALE 1:100 @ A3", written object by object.
std::string demoPlanPdf();
// Stores `bytes` in the stand-in's S3 under their content address with the stored-object record
// `id` that names them, and returns that record.
Json storeDemoBytes(StandinServer& server, const std::string& id, const std::string& bytes,
                    const std::string& contentType);

// The bytes of a file of the demo folder (tools/standin/demo); none, with a line on stderr, when
// it is missing.
std::optional<std::string> readDemoFile(const std::string& fileName);

// What the demo property "12 Harbour Street" shows beyond its details: photos (JPEG) and PDF
// documents in the stand-in's S3, a tender assessment, and two claims that share an assessment
// which is also on the property itself; each part added when missing.
void seedDemoPropertyDetail(StandinServer& server, const Json& user);

// The quote request and customer quotes of "demo-tender"; added once.
void seedDemoQuotes(StandinServer& server);

// Quote requests with contractor quotes and customer quotes of "demo-photos", and reports of
// "demo-photos" and "demo-tender" in several statuses and ages; added once.
void seedDemoQuotesAndReports(DocumentStore& store);

// The demo account's company members (an admin, a manager, a pending member), an invitation
// from another company and a policy with a PDF and a Word document; each part added when missing.
void seedDemoSettings(StandinServer& server, const Json& user);
// The account the module's users tab finds and invites (demo_seed_module_settings.cpp).
void seedDemoModuleSettings(StandinServer& server, const Json& user);

// The demo account's file library, with one file shared with a colleague; added once.
void seedDemoFiles(StandinServer& server, const Json& user);

// The program's pages that show one demo record, by route pattern, with the path parameters
// that name it: {"/assessments/:id": {"id": "..."}, ...}. Each seed notes the pages of the
// records it adds; the screen tour opens each route with these.
void noteDemoRoute(DocumentStore& store, const std::string& pattern, const Json& params);
Json demoRouteParameters(const DocumentStore& store);

}  // namespace standin
