#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/http_probe.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

using testsupport::httpProbe;
using standin::Json;

namespace {

// Who may do what with a route's record, as the service rules it:
enum class Expect {
  read,       // the demo account and every colleague; another company's user gets 404
  write,      // the demo account and colleagues who write (OWNER, ADMIN, USER, EDITOR, MANAGER); VIEWER and GUEST 403
  administer, // the demo account and colleagues who administer (OWNER, ADMIN); other colleagues 403
  ownerOnly,  // the demo account only; everyone else 403 or 404
  members403, // the demo account and every colleague; another company's user gets 403
  own,        // each caller reaches only their own records: no reply to another company's user names the demo's
  notRun,     // not called here (the reason is in the table)
};

// One sample request and the rule it is judged by. The method is not held here: the tests take it
// from the route or from the row's key. The member order matters, because the table fills rows by
// position and leaves off trailing members that keep their defaults.
struct RouteCase {
  std::string path;  // {X} names a record of the demo data (see `ids`); {Self} is the caller's own id
  // Null means the request goes out with an empty body, while an empty object is sent as the text
  // {}. The create test also relies on this difference, since it picks rows whose body is an
  // object.
  Json body = nullptr;
  // A row that names no rule is judged as read, so leaving the rule off a row for a changing route
  // would expect success from VIEWER and GUEST as well.
  Expect expect = Expect::read;
  // The route answers with the person the request names (a look-up by e-mail): their id and
  // e-mail may come back to anyone who names them.
  bool answersWhoIsNamed = false;
};

// These words build both the colleagues in the fixture and the caller names of the parameterised
// test, so a word added here gets an account and a test run of its own from one edit.
const char* const kRoleWords[] = {"OWNER", "ADMIN", "USER", "EDITOR", "MANAGER", "VIEWER", "GUEST"};

// The comparison relies on the Right values being declared in rising order, so that a role which
// may administer also counts as one that may write.
bool writes(const std::string& word) { return standin::rightOfRole(word) >= standin::Right::write; }
// The rule comes from the server's own role mapping and is not spelled out again here. The enum
// comment above lists the role words expected to pass, and it needs to change if that mapping
// does.
bool administers(const std::string& word) { return standin::rightOfRole(word) >= standin::Right::administer; }

// Every route of the stand-in's table with the request that tries it. A route missing here fails
// the test: a new route needs its rule in the server and its row here.
std::map<std::string, RouteCase> routeCases() {
  // Fills the body position in rows that send no body but still have to name a rule after it.
  const Json none = nullptr;
  // Sent as {} for routes that are tried with a JSON body holding no members.
  const Json empty = Json::object();
  // The key must equal the route's method, a space and its pattern, character for character,
  // because it is looked up as text and not matched as a regular expression. The path in the row
  // is what is really requested. Two patterns may therefore share one path, as the two rows for
  // adding property images do. If a key is entered twice, the map keeps the first row and drops
  // the second without an error.
  return {
      // Assessments and their people.
      {"POST /go-api/assessments/create", {"/go-api/assessments/create", {{"name", "New"}}, Expect::own}},
      {"POST /go-api/assessments/team", {"/go-api/assessments/team", empty, Expect::own}},
      {"GET /go-api/assessments/([^/]+)", {"/go-api/assessments/{A}"}},
      {"PATCH /go-api/assessments/([^/]+)", {"/go-api/assessments/{A}", {{"name", "Renamed"}}, Expect::write}},
      {"DELETE /go-api/assessments/([^/]+)", {"/go-api/assessments/{A}", none, Expect::administer}},
      {"GET /go-api/assessments/([^/]+)/snapshots", {"/go-api/assessments/{A}/snapshots"}},
      {"POST /go-api/assessments/([^/]+)/snapshot", {"/go-api/assessments/{A}/snapshot", empty, Expect::write}},
      {"POST /go-api/assessments/([^/]+)/restore/([^/]+)",
       {"/go-api/assessments/{A}/restore/{Snapshot}", empty, Expect::write}},
      {"POST /go-api/assessments/([^/]+)/user-roles",
       {"/go-api/assessments/{A}/user-roles", {{"user", {{"id", "someone-new"}}}, {"role", "VIEWER"}}, Expect::administer}},
      {"PATCH /go-api/assessments/([^/]+)/user-roles/([^/]+)",
       {"/go-api/assessments/{A}/user-roles/{AssessmentRole}", {{"role", "EDITOR"}}, Expect::administer}},
      {"DELETE /go-api/assessments/([^/]+)/user-roles/([^/]+)",
       {"/go-api/assessments/{A}/user-roles/{AssessmentRole}", none, Expect::administer}},
      {"POST /go-api/dgraph/duplicate-assessment/([^/]+)/([^/]+)",
       {"/go-api/dgraph/duplicate-assessment/{Self}/{A}", empty}},
      {"POST /go-api/assessments", {"/go-api/assessments", empty, Expect::own}},
      // Photos, damage, measurements, line items, plan pages.
      {"POST /go-api/assessment-images",
       {"/go-api/assessment-images", {{"assessment", {{"id", "{A}"}}}, {"name", "new.jpg"}}, Expect::write}},
      {"DELETE /go-api/assessment-images/([^/]+)", {"/go-api/assessment-images/{Image}", none, Expect::write}},
      {"PATCH /go-api/assessment-images/([^/]+)", {"/go-api/assessment-images/{Image}", {{"name", "n"}}, Expect::write}},
      {"GET /go-api/assessment-images/([^/]+)", {"/go-api/assessment-images/{Image}"}},
      {"POST /go-api/damage-items",
       {"/go-api/damage-items", {{"assessment", {{"id", "{A}"}}}, {"name", "Crack"}}, Expect::write}},
      {"DELETE /go-api/damage-items/([^/]+)", {"/go-api/damage-items/{Damage}", none, Expect::write}},
      {"GET /go-api/assessments/([^/]+)/damage-items", {"/go-api/assessments/{A}/damage-items"}},
      {"GET /go-api/assessment-images/([^/]+)/image-measurement-results",
       {"/go-api/assessment-images/{Image}/image-measurement-results"}},
      {"POST /go-api/image-measurement-results",
       {"/go-api/image-measurement-results", {{"assessmentImage", {{"id", "{Image}"}}}}, Expect::write}},
      {"GET /go-api/image-measurement-results/([^/]+)", {"/go-api/image-measurement-results/{Result}"}},
      {"PATCH /go-api/image-measurement-results/([^/]+)",
       {"/go-api/image-measurement-results/{Result}", {{"name", "n"}}, Expect::write}},
      {"DELETE /go-api/image-measurement-results/([^/]+)",
       {"/go-api/image-measurement-results/{Result}", none, Expect::write}},
      {"PATCH /go-api/annotations/([^/]+)", {"/go-api/annotations/{Annotation}", {{"label", "x"}}, Expect::write}},
      {"DELETE /go-api/annotations/([^/]+)", {"/go-api/annotations/{Annotation}", none, Expect::write}},
      {"POST /go-api/line-items",
       {"/go-api/line-items",
        {{"assessment", {{"id", "{A}"}}}, {"name", "New item"}, {"quantity", 2}, {"unitPrice", 3}},
        Expect::write}},
      {"DELETE /go-api/line-items/([^/]+)", {"/go-api/line-items/{LineItem}", none, Expect::write}},
      {"POST /go-api/line-items/([^/]+)/annotations/([^/]+)",
       {"/go-api/line-items/{LineItem}/annotations/{Annotation}", empty, Expect::write}},
      {"DELETE /go-api/line-items/([^/]+)/annotations/([^/]+)",
       {"/go-api/line-items/{LineItem}/annotations/{Annotation}", none, Expect::write}},
      {"PUT /go-api/line-items/batch-edit",
       {"/go-api/line-items/batch-edit", {{"items", {{{"uid", "{LineItem}"}, {"name", "Renamed"}}}}}, Expect::write}},
      {"GET /go-api/assessments/([^/]+)/line-items-tree", {"/go-api/assessments/{A}/line-items-tree"}},
      {"GET /go-api/assessments/([^/]+)/line-items-fingerprint", {"/go-api/assessments/{A}/line-items-fingerprint"}},
      {"GET /go-api/assessments/([^/]+)/line-items-csv", {"/go-api/assessments/{A}/line-items-csv"}},
      {"GET /go-api/pdf-pages/([^/]+)", {"/go-api/pdf-pages/{PdfPage}"}},
      {"POST /go-api/pdf-pages",
       {"/go-api/pdf-pages", {{"assessmentFile", {{"id", "{File}"}}}, {"pageNumber", 9}}, Expect::write}},
      {"DELETE /go-api/pdf-pages/([^/]+)", {"/go-api/pdf-pages/{PdfPage}", none, Expect::write}},
      {"GET /go-api/assessment/([^/]+)/file/([^/]+)/page/([0-9]+)", {"/go-api/assessment/{A}/file/{File}/page/1"}},
      {"POST /go-api/assessment/([^/]+)/file/([^/]+)/page/([0-9]+)/extract-scale",
       {"/go-api/assessment/{A}/file/{File}/page/1/extract-scale", empty}},
      // Files, reports and their share links.
      {"POST /go-api/reports/([^/]+)/share-link", {"/go-api/reports/{Report}/share-link", empty}},
      {"POST /go-api/reports/([^/]+)/public-share-link",
       {"/go-api/reports/{Report}/public-share-link", empty, Expect::write}},
      {"GET /go-api/reports/([^/]+)/public-share-link", {"/go-api/reports/{Report}/public-share-link"}},
      {"DELETE /go-api/reports/([^/]+)/public-share-link",
       {"/go-api/reports/{Report}/public-share-link", none, Expect::write}},
      {"POST /go-api/records/([^/]+)/share-link", {"/go-api/records/{Record}/share-link", empty}},
      {"POST /go-api/records/([^/]+)/public-share-link",
       {"/go-api/records/{Record}/public-share-link", empty, Expect::write}},
      {"GET /go-api/records/([^/]+)/public-share-link", {"/go-api/records/{Record}/public-share-link"}},
      {"DELETE /go-api/records/([^/]+)/public-share-link",
       {"/go-api/records/{Record}/public-share-link", none, Expect::write}},
      {"GET /go-api/assessments/([^/]+)/files", {"/go-api/assessments/{A}/files"}},
      {"POST /go-api/assessments/([^/]+)/files", {"/go-api/assessments/{A}/files", {{"name", "f.pdf"}}, Expect::write}},
      {"PATCH /go-api/assessment-files/([^/]+)/thumbnail",
       {"/go-api/assessment-files/{File}/thumbnail", {{"thumbnail", {{"id", "thumb"}}}}, Expect::write}},
      {"GET /go-api/assessments/([^/]+)/files/([^/]+)/msg-preview",
       {"/go-api/assessments/{T}/files/{MailFile}/msg-preview"}},
      {"POST /go-api/user/files",
       {"/go-api/user/files",
        {{"name", "n"}, {"s3_bucket", "b"}, {"s3_key", "k"}, {"content_type", "text/plain"}},
        Expect::own}},
      {"GET /go-api/user/files", {"/go-api/user/files", none, Expect::own}},
      // Deletes a library file by the roles in the file itself (file library routes test).
      {"DELETE /go-api/user/files/([^/]+)", {"", none, Expect::notRun}},
      {"GET /go-api/assessments/([^/]+)/reports", {"/go-api/assessments/{A}/reports"}},
      {"POST /go-api/assessments/([^/]+)/reports", {"/go-api/assessments/{A}/reports", empty, Expect::write}},
      {"GET /go-api/assessment/([^/]+)/summary", {"/go-api/assessment/{T}/summary"}},
      {"GET /go-api/assessment/([^/]+)/file-summaries", {"/go-api/assessment/{T}/file-summaries"}},
      {"DELETE /go-api/assessment/([^/]+)/file/([^/]+)", {"/go-api/assessment/{T}/file/{MailFile}", none, Expect::write}},
      {"GET /go-api/user/records", {"/go-api/user/records", none, Expect::own}},
      {"POST /go-api/records/summarize",
       {"/go-api/records/summarize", Json{{"s3_bucket", "kestrova-files"}, {"s3_key_audio", "files/{Self}/records/none.m4a"}},
        Expect::own}},
      // Quotes.
      {"GET /go-api/assessments/([^/]+)/quote-requests", {"/go-api/assessments/{A}/quote-requests"}},
      {"POST /go-api/assessments/([^/]+)/quote-requests",
       {"/go-api/assessments/{A}/quote-requests", {{"title", "t"}, {"lineItemUIDs", {"{LineItem}"}}}, Expect::write}},
      {"GET /go-api/quote-requests/([^/]+)", {"/go-api/quote-requests/{QuoteRequest}"}},
      {"PUT /go-api/quote-requests/([^/]+)/attachments",
       {"/go-api/quote-requests/{QuoteRequest}/attachments", empty, Expect::write}},
      {"DELETE /go-api/quote-requests/([^/]+)", {"/go-api/quote-requests/{QuoteRequest}", none, Expect::write}},
      {"POST /go-api/quote-requests/([^/]+)/close",
       {"/go-api/quote-requests/{QuoteRequest}/close", empty, Expect::write}},
      {"POST /go-api/quote-requests/([^/]+)/contractors",
       {"/go-api/quote-requests/{QuoteRequest}/contractors", {{"name", "Roofer"}}, Expect::write}},
      {"DELETE /go-api/contractor-quotes/([^/]+)", {"/go-api/contractor-quotes/{ContractorQuote}", none, Expect::write}},
      {"POST /go-api/contractor-quotes/([^/]+)/resend-invite",
       {"/go-api/contractor-quotes/{ContractorQuote}/resend-invite", empty, Expect::write}},
      {"GET /go-api/contractor-quotes/([^/]+)/invite-link", {"/go-api/contractor-quotes/{ContractorQuote}/invite-link"}},
      {"POST /go-api/contractor-quotes/([^/]+)/apply",
       {"/go-api/contractor-quotes/{ContractorQuote}/apply", empty, Expect::write}},
      {"GET /go-api/assessments/([^/]+)/customer-quotes", {"/go-api/assessments/{A}/customer-quotes"}},
      {"POST /go-api/assessments/([^/]+)/customer-quotes",
       {"/go-api/assessments/{A}/customer-quotes",
        {{"title", "t"}, {"lineItemUIDs", {"{LineItem}"}}, {"customerName", "Jo"}},
        Expect::write}},
      {"GET /go-api/customer-quotes/([^/]+)", {"/go-api/customer-quotes/{CustomerQuote}"}},
      {"POST /go-api/customer-quotes/([^/]+)/send",
       {"/go-api/customer-quotes/{CustomerQuote}/send", empty, Expect::write}},
      {"POST /go-api/customer-quotes/([^/]+)/resend",
       {"/go-api/customer-quotes/{CustomerQuote}/resend", empty, Expect::write}},
      {"POST /go-api/customer-quotes/([^/]+)/revise",
       {"/go-api/customer-quotes/{CustomerQuote}/revise", empty, Expect::write}},
      {"POST /go-api/customer-quotes/([^/]+)/cancel",
       {"/go-api/customer-quotes/{CustomerQuote}/cancel", empty, Expect::write}},
      {"GET /go-api/assessments/([^/]+)/project", {"/go-api/assessments/{A}/project"}},
      {"POST /go-api/assessments/([^/]+)/project", {"/go-api/assessments/{A}/project", empty, Expect::write}},
      // Companies, policies, properties and their people.
      {"GET /go-api/companies", {"/go-api/companies", none, Expect::own}},
      {"GET /go-api/companies/([^/]+)/members", {"/go-api/companies/{Company}/members", none, Expect::members403}},
      {"POST /go-api/companies", {"/go-api/companies", {{"firstName", "New Co"}}, Expect::own}},
      {"PATCH /go-api/companies/([^/]+)",
       {"/go-api/companies/{Company}", {{"legalName", "Renamed Ltd"}}, Expect::administer}},
      {"DELETE /go-api/companies/([^/]+)", {"/go-api/companies/{Company}", none, Expect::administer}},
      {"GET /go-api/policies", {"/go-api/policies", none, Expect::own}},
      {"PATCH /go-api/policies/([^/]+)", {"/go-api/policies/{Policy}", {{"name", "n"}}, Expect::ownerOnly}},
      {"POST /go-api/policies/([^/]+)/documents",
       {"/go-api/policies/{Policy}/documents", {{"bucket", "b"}, {"key", "k"}, {"contentType", "c"}}, Expect::ownerOnly}},
      {"DELETE /go-api/policies/([^/]+)/documents/([^/]+)",
       {"/go-api/policies/{Policy}/documents/policy-document", none, Expect::ownerOnly}},
      {"GET /go-api/properties", {"/go-api/properties", none, Expect::own}},
      {"GET /go-api/properties/team", {"/go-api/properties/team", none, Expect::own}},
      {"POST /go-api/properties", {"/go-api/properties", {{"name", "Mine"}}, Expect::own}},
      {"GET /go-api/properties/([^/]+)", {"/go-api/properties/{Property}"}},
      {"PATCH /go-api/properties/([^/]+)", {"/go-api/properties/{Property}", {{"name", "n"}}, Expect::write}},
      {"DELETE /go-api/properties/([^/]+)", {"/go-api/properties/{Property}", none, Expect::administer}},
      {"GET /go-api/properties/([^/]+)/events", {"/go-api/properties/{Property}/events"}},
      {"GET /go-api/properties/([^/]+)/cost", {"/go-api/properties/{Property}/cost"}},
      {"POST /go-api/properties/([^/]+)/documents",
       {"/go-api/properties/{Property}/documents", {{"document", {{"id", "{Object}"}}}}, Expect::write}},
      {"DELETE /go-api/properties/([^/]+)/documents/([^/]+)",
       {"/go-api/properties/{Property}/documents/property-document", none, Expect::write}},
      {"POST /go-api/properties/([^/]+)/images",
       {"/go-api/properties/{Property}/images", {{"image", {{"id", "{Object}"}}}}, Expect::write}},
      {"POST /go-api/properties/([A-Za-z0-9_-]+)/images",
       {"/go-api/properties/{Property}/images", {{"image", {{"id", "{Object}"}}}}, Expect::write}},
      {"DELETE /go-api/properties/([^/]+)/images/([^/]+)",
       {"/go-api/properties/{Property}/images/property-image", none, Expect::write}},
      {"POST /go-api/properties/([^/]+)/user-roles",
       {"/go-api/properties/{Property}/user-roles", {{"userId", "someone-new"}, {"role", "VIEWER"}}, Expect::administer}},
      {"GET /go-api/properties/([^/]+)/user-roles", {"/go-api/properties/{Property}/user-roles"}},
      {"POST /go-api/properties/([^/]+)/contacts",
       {"/go-api/properties/{Property}/contacts", {{"email", "new.contact@example.test"}, {"name", "New Contact"}, {"role", "VIEWER"}},
        Expect::administer}},
      {"PATCH /go-api/property-user-roles/([^/]+)/role",
       {"/go-api/property-user-roles/{PropertyRole}/role", {{"role", "EDITOR"}}, Expect::administer}},
      {"DELETE /go-api/property-user-roles/([^/]+)",
       {"/go-api/property-user-roles/{PropertyRole}", none, Expect::administer}},
      // The assistant.
      {"GET /go-api/agent/.*", {"/go-api/agent/sessions/{Session}/state?readonly=true"}},
      {"POST /go-api/agent/.*",
       {"/go-api/agent/sessions", {{"agent_type", "build"}, {"assessment_uid", "{A}"}}, Expect::read}},
      // Only the session's owner takes a queued message out (none is queued here: 404 for all).
      {"DELETE /go-api/agent/.*", {"/go-api/agent/sessions/{Session}/queue/none", none, Expect::own}},
      {"POST /go-api/assessment/([^/]+)/run", {"/go-api/assessment/{A}/run", empty, Expect::write}},
      {"GET /go-api/memories", {"/go-api/memories?scope=assessment&assessment_uid={A}", none, Expect::own}},
      {"POST /go-api/memories",
       {"/go-api/memories", {{"scope", "user"}, {"name", "n"}, {"content", "c"}}, Expect::own}},
      {"PUT /go-api/memories/([^/]+)", {"/go-api/memories/{Memory}", {{"name", "n"}, {"content", "c"}}, Expect::ownerOnly}},
      {"DELETE /go-api/memories/([^/]+)", {"/go-api/memories/{Memory}", none, Expect::ownerOnly}},
      {"GET /go-api/prompts/([^/]+)", {"/go-api/prompts/rewrite_prompt", none, Expect::own}},
      {"GET /go-api/users/([^/]+)/prompt-history", {"/go-api/users/{Self}/prompt-history", none, Expect::own}},
      // The dashboard, reference data, logs, notifications.
      {"GET /go-api/dashboard/damage-type-distribution",
       {"/go-api/dashboard/damage-type-distribution", none, Expect::own}},
      {"GET /go-api/dashboard/stats", {"/go-api/dashboard/stats", none, Expect::own}},
      {"GET /go-api/dashboard/analytics", {"/go-api/dashboard/analytics", none, Expect::own}},
      {"GET /go-api/addresses/search", {"/go-api/addresses/search?q=harbour", none, Expect::own}},
      {"GET /go-api/default-configs/([^/]+)", {"/go-api/default-configs/AU", none, Expect::own}},
      {"POST /go-api/logs/frontend", {"/go-api/logs/frontend", Json::array(), Expect::own}},
      {"GET /go-api/notifications/active", {"/go-api/notifications/active", none, Expect::own}},
      {"GET /go-api/notifications/stream", {"", none, Expect::notRun}},  // an open event stream of reference data
      // Accounts, keys, tool servers, integrations, tickets, rates, stored objects.
      {"GET /go-api/users/by-email",
       {"/go-api/users/by-email?email=demo%40kestrova.test", none, Expect::own, true}},
      {"POST /go-api/users", {"/go-api/users", {{"email", "someone@kestrova.test"}}, Expect::own}},
      {"PATCH /go-api/users/([^/]+)", {"/go-api/users/{Demo}", {{"firstName", "Mallory"}}, Expect::ownerOnly}},
      {"POST /go-api/account/activities", {"/go-api/account/activities", {{"action", "LOGIN"}}, Expect::own}},
      {"DELETE /go-api/account", {"", none, Expect::notRun}},  // removes the caller's own sign-in (user routes test)
      {"GET /go-api/user-roles/pending-invites", {"/go-api/user-roles/pending-invites", none, Expect::own}},
      {"POST /go-api/user-roles/invite",
       {"/go-api/user-roles/invite", {{"entityId", "{Company}"}, {"role", "USER"}, {"targetEmail", "x@x.test"}},
        Expect::own}},
      {"POST /go-api/user-roles/([^/]+)/accept",
       {"/go-api/user-roles/demo-invite-coastline/accept", none, Expect::ownerOnly}},
      {"POST /go-api/user-roles/([^/]+)/decline",
       {"/go-api/user-roles/demo-invite-coastline/decline", none, Expect::ownerOnly}},
      {"PATCH /go-api/user-roles/([^/]+)/role",
       {"/go-api/user-roles/demo-membership-manager/role", {{"role", "EDITOR"}}, Expect::administer}},
      {"DELETE /go-api/user-roles/([^/]+)", {"/go-api/user-roles/demo-membership-manager", none, Expect::administer}},
      {"GET /go-api/api-keys", {"/go-api/api-keys", none, Expect::own}},
      {"POST /go-api/api-keys",
       {"/go-api/api-keys", {{"name", "k"}, {"scopes", {"read"}}, {"expiresAt", "2030-01-01T00:00:00Z"}}, Expect::own}},
      {"DELETE /go-api/api-keys/([^/]+)", {"/go-api/api-keys/{ApiKey}", none, Expect::ownerOnly}},
      {"GET /go-api/account/mcp-servers", {"/go-api/account/mcp-servers", none, Expect::own}},
      {"POST /go-api/account/mcp-servers/test", {"/go-api/account/mcp-servers/test", empty, Expect::own}},
      {"POST /go-api/account/mcp-servers", {"/go-api/account/mcp-servers", empty, Expect::own}},
      {"PUT /go-api/account/mcp-servers/([^/]+)",
       {"/go-api/account/mcp-servers/{McpServer}", {{"name", "n"}, {"transport", "http"}, {"url", "https://x.test"}},
        Expect::ownerOnly}},
      {"DELETE /go-api/account/mcp-servers/([^/]+)", {"/go-api/account/mcp-servers/{McpServer}", none, Expect::ownerOnly}},
      {"GET /go-api/integrations", {"/go-api/integrations", none, Expect::own}},
      {"GET /go-api/integrations/fergus/test", {"/go-api/integrations/fergus/test", none, Expect::own}},
      {"GET /go-api/integrations/([^/]+)/instances", {"/go-api/integrations/fergus/instances", none, Expect::own}},
      {"POST /go-api/integrations/fergus/instances",
       {"/go-api/integrations/fergus/instances", {{"displayName", "d"}, {"auth", {{"apiToken", "t"}}}}, Expect::own}},
      {"PUT /go-api/integrations/fergus/instances/([^/]+)",
       {"/go-api/integrations/fergus/instances/{Instance}", {{"displayName", "n"}}, Expect::write}},
      {"DELETE /go-api/integrations/fergus/instances/([^/]+)",
       {"/go-api/integrations/fergus/instances/{Instance}", none, Expect::write}},
      {"POST /go-api/integrations/fergus/instances/([^/]+)/default",
       {"/go-api/integrations/fergus/instances/{Instance}/default", empty, Expect::write}},
      {"DELETE /go-api/integrations/([^/]+)", {"/go-api/integrations/fergus", none, Expect::own}},
      {"POST /go-api/integrations/([^/]+)/export/([^/]+)", {"/go-api/integrations/xero/export/{A}", empty}},
      {"POST /go-api/integrations/([^/]+)/instances/([^/]+)/export/([^/]+)",
       {"/go-api/integrations/fergus/instances/{Instance}/export/{A}", empty}},
      {"GET /go-api/integrations/fergus/customers", {"/go-api/integrations/fergus/customers", none, Expect::own}},
      {"GET /go-api/integrations/fergus/sites", {"/go-api/integrations/fergus/sites", none, Expect::own}},
      {"GET /go-api/integrations/fergus/customers/([0-9]+)/jobs",
       {"/go-api/integrations/fergus/customers/7/jobs", none, Expect::own}},
      {"POST /go-api/integrations/fergus/customers",
       {"/go-api/integrations/fergus/customers", {{"customerFullName", "c"}}, Expect::own}},
      {"POST /go-api/integrations/fergus/sites",
       {"/go-api/integrations/fergus/sites", {{"name", "s"}, {"siteAddress", {{"address1", "a"}}}}, Expect::own}},
      {"POST /go-api/integrations/fergus/jobs",
       {"/go-api/integrations/fergus/jobs", {{"title", "t"}, {"customerId", 1}, {"siteId", 1}}, Expect::own}},
      {"POST /go-api/integrations/(xero|myob|quickbooks)/oauth/start",
       {"/go-api/integrations/xero/oauth/start", none, Expect::own}},
      {"GET /go-api/integrations/xero/account-codes", {"/go-api/integrations/xero/account-codes", none, Expect::own}},
      {"GET /go-api/integrations/xero/tax-rates", {"/go-api/integrations/xero/tax-rates", none, Expect::own}},
      {"POST /go-api/integrations/xero/contacts/search",
       {"/go-api/integrations/xero/contacts/search", {{"query", "Harbour"}}, Expect::own}},
      {"POST /go-api/integrations/xero/settings",
       {"/go-api/integrations/xero/settings", {{"customSettings", Json::object()}}, Expect::own}},
      {"GET /go-api/integrations/myob/accounts", {"/go-api/integrations/myob/accounts", none, Expect::own}},
      {"GET /go-api/integrations/myob/tax-codes", {"/go-api/integrations/myob/tax-codes", none, Expect::own}},
      {"POST /go-api/integrations/myob/customers/search",
       {"/go-api/integrations/myob/customers/search", {{"query", "Harbour"}}, Expect::own}},
      {"POST /go-api/integrations/myob/settings",
       {"/go-api/integrations/myob/settings", {{"customSettings", Json::object()}}, Expect::own}},
      {"GET /go-api/integrations/quickbooks/items", {"/go-api/integrations/quickbooks/items", none, Expect::own}},
      {"GET /go-api/integrations/quickbooks/tax-codes", {"/go-api/integrations/quickbooks/tax-codes", none, Expect::own}},
      {"POST /go-api/integrations/quickbooks/customers/search",
       {"/go-api/integrations/quickbooks/customers/search", {{"query", "Harbour"}}, Expect::own}},
      {"POST /go-api/integrations/quickbooks/settings",
       {"/go-api/integrations/quickbooks/settings", {{"customSettings", Json::object()}}, Expect::own}},
      {"GET /go-api/tickets", {"/go-api/tickets", none, Expect::own}},
      {"POST /go-api/tickets", {"/go-api/tickets", {{"name", "Leak"}}, Expect::own}},
      {"PUT /go-api/tickets/([^/]+)", {"/go-api/tickets/{Ticket}", {{"set", {{"name", "n"}}}}, Expect::write}},
      {"POST /go-api/pm/issues/([^/]+)/comments",
       {"/go-api/pm/issues/{Ticket}/comments", {{"content", "Looks fixed"}, {"sender", "Demo"}}, Expect::write}},
      {"POST /go-api/pm/issues/([^/]+)/attachments",
       {"/go-api/pm/issues/{Ticket}/attachments", {{"name", "n"}, {"bucket", "b"}, {"key", "k"}, {"contentType", "c"}},
        Expect::write}},
      // The project-management module: projects, issues, their comments and attachments,
      // custom fields, files and change orders.
      {"GET /go-api/pm/projects", {"/go-api/pm/projects", none, Expect::own}},
      {"POST /go-api/pm/projects", {"/go-api/pm/projects", {{"name", "New"}}, Expect::own}},
      {"PUT /go-api/pm/projects/([^/]+)", {"/go-api/pm/projects/{Project}", {{"name", "n"}}, Expect::write}},
      {"DELETE /go-api/pm/projects/([^/]+)", {"/go-api/pm/projects/{Project}", none, Expect::administer}},
      {"PUT /go-api/pm/projects/([^/]+)/star", {"/go-api/pm/projects/{Project}/star", none}},
      {"DELETE /go-api/pm/projects/([^/]+)/star", {"/go-api/pm/projects/{Project}/star", none}},
      {"GET /go-api/pm/projects/([^/]+)/issues", {"/go-api/pm/projects/{Project}/issues"}},
      {"POST /go-api/pm/projects/([^/]+)/issues",
       {"/go-api/pm/projects/{Project}/issues", {{"name", "n"}}, Expect::write}},
      {"PUT /go-api/pm/projects/([^/]+)/issues/([^/]+)",
       {"/go-api/pm/projects/{Project}/issues/{Issue}", {{"set", {{"name", "n"}}}}, Expect::write}},
      {"GET /go-api/pm/issues/([^/]+)", {"/go-api/pm/issues/{Issue}"}},
      {"PUT /go-api/pm/issues/([^/]+)", {"/go-api/pm/issues/{Issue}", {{"set", {{"name", "n"}}}}, Expect::write}},
      {"DELETE /go-api/pm/issues/([^/]+)", {"/go-api/pm/issues/{Issue}", none, Expect::write}},
      {"GET /go-api/pm/issues/([^/]+)/comments", {"/go-api/pm/issues/{Issue}/comments"}},
      {"DELETE /go-api/pm/issues/([^/]+)/comments/([^/]+)",
       {"/go-api/pm/issues/{Issue}/comments/{Comment}", none, Expect::write}},
      {"GET /go-api/pm/issues/([^/]+)/attachments", {"/go-api/pm/issues/{Issue}/attachments"}},
      {"DELETE /go-api/pm/issues/([^/]+)/attachments/([^/]+)",
       {"/go-api/pm/issues/{Issue}/attachments/{Attachment}", none, Expect::write}},
      {"GET /go-api/pm/projects/([^/]+)/custom-fields", {"/go-api/pm/projects/{Project}/custom-fields"}},
      {"POST /go-api/pm/projects/([^/]+)/custom-fields",
       {"/go-api/pm/projects/{Project}/custom-fields", {{"name", "n"}, {"fieldType", "TEXT"}}, Expect::write}},
      {"PUT /go-api/pm/projects/([^/]+)/custom-fields/([^/]+)",
       {"/go-api/pm/projects/{Project}/custom-fields/{CustomField}", {{"name", "n"}}, Expect::write}},
      {"GET /go-api/pm/projects/([^/]+)/files", {"/go-api/pm/projects/{Project}/files"}},
      {"GET /go-api/pm/projects/([^/]+)/change-orders", {"/go-api/pm/projects/{Project}/change-orders"}},
      {"POST /go-api/pm/projects/([^/]+)/files",
       {"/go-api/pm/projects/{Project}/files", {{"name", "n.txt"}, {"key", "k"}}, Expect::write}},
      {"GET /go-api/pm/projects/slug-availability", {"/go-api/pm/projects/slug-availability?slug=s", none, Expect::own}},
      {"GET /go-api/customer-quotes/([^/]+)/change-order", {"/go-api/customer-quotes/{ChangeOrder}/change-order"}},
      {"POST /go-api/customer-quotes/([^/]+)/apply-change-order",
       {"/go-api/customer-quotes/{ChangeOrder}/apply-change-order", empty, Expect::write}},
      {"GET /go-api/user-products", {"/go-api/user-products", none, Expect::own}},
      {"POST /go-api/user-products", {"/go-api/user-products", {{"name", "Sheet"}}, Expect::own}},
      {"PUT /go-api/user-products/([^/]+)", {"/go-api/user-products/{Product}", {{"name", "n"}}, Expect::ownerOnly}},
      {"DELETE /go-api/user-products/([^/]+)", {"/go-api/user-products/{Product}", none, Expect::ownerOnly}},
      {"DELETE /go-api/user-products", {"/go-api/user-products", {{"all", true}}, Expect::own}},
      {"GET /go-api/file/rate-book-template", {"/go-api/file/rate-book-template", none, Expect::own}},
      {"POST /go-api/file/rate-book-parser", {"/go-api/file/rate-book-parser", empty, Expect::own}},
      {"POST /go-api/s3-objects", {"/go-api/s3-objects", {{"bucket", "b"}, {"key", "k"}}, Expect::own}},
      {"GET /go-api/s3-objects/by-hash/([0-9a-fA-F]+)", {"/go-api/s3-objects/by-hash/ab12", none, Expect::own}},
      {"PATCH /go-api/s3-objects/([A-Za-z0-9_-]+)", {"/go-api/s3-objects/{MadeObject}", {{"key", "k2"}}, Expect::write}},
      {"POST /go-api/files/([A-Za-z0-9_-]+)/index", {"/go-api/files/{File}/index", empty, Expect::write}},
      {"POST /go-api/assessment/([A-Za-z0-9_-]+)/file/([A-Za-z0-9_-]+)/index",
       {"/go-api/assessment/{A}/file/{File}/index", empty, Expect::write}},
      // The plain document store.
      {"GET /go-api/([A-Za-z0-9_-]+)", {"/go-api/line-items", none, Expect::own}},
      {"POST /go-api/([A-Za-z0-9_-]+)",
       {"/go-api/events", {{"name", "Storm"}, {"property", {{"id", "{Property}"}}}}, Expect::write}},
      {"GET /go-api/([A-Za-z0-9_-]+)/([A-Za-z0-9_.:@-]+)", {"/go-api/events/{Event}"}},
      {"PATCH /go-api/([A-Za-z0-9_-]+)/([A-Za-z0-9_.:@-]+)", {"/go-api/events/{Event}", {{"name", "n"}}, Expect::write}},
      {"PUT /go-api/([A-Za-z0-9_-]+)/([A-Za-z0-9_.:@-]+)",
       {"/go-api/events/{Event}", {{"name", "n"}, {"property", {{"id", "{Property}"}}}}, Expect::write}},
      {"DELETE /go-api/([A-Za-z0-9_-]+)/([A-Za-z0-9_.:@-]+)", {"/go-api/events/{Event}", none, Expect::write}},
  };
}

// Swaps each {Name} for the id filed under that name, in a path or in the text of a dumped JSON
// body. With A set to demo-photos, "/go-api/assessments/{A}/files" becomes
// "/go-api/assessments/demo-photos/files". The braces of the JSON itself do not match, since a
// quote follows them and not a bare name. Ids go in unescaped, so they must hold no quotes or
// backslashes, and a token with no entry stays in the text as it is.
std::string replaced(std::string text, const std::map<std::string, std::string>& ids) {
  for (const auto& [name, id] : ids) {
    const std::string token = "{" + name + "}";
    // The search resumes after the inserted id, so an id that contained its own token could not
    // keep the loop going for ever. An empty id simply removes the token.
    for (auto at = text.find(token); at != std::string::npos; at = text.find(token, at + id.size())) {
      text.replace(at, token.size(), id);
    }
  }
  // Names are handled in the map's sorted order, one full pass over the text for each.
  return text;
}

// Holds the callers, their tokens and the ids that the table's tokens stand for. The set-up runs
// again for each test, so a test may change the store without upsetting the next one.
class RightsFixture : public testsupport::StandinTest {
 protected:
  // In memory: the store is put back after every change.
  standin::StandinServer::Options standinOptions() const override {
    // Starts from the base fixture's options so that the data directory is the one setting that
    // differs.
    auto options = StandinTest::standinOptions();
    options.dataDir.clear();
    return options;
  }

  // Builds the data in a fixed order: the demo account, its company, the colleagues and the
  // outsider, then the records that the routes name, and last the copies used for comparing and
  // restoring. Later steps read ids set by earlier ones, so moving a block can leave an empty id
  // inside a record.
  void SetUp() override {
    StandinTest::SetUp();
    standin::seedDemoData(standin());
    auto& store = standin().store();
    // The seed has to hold a user with this e-mail, because the first match is taken as the demo
    // account and the rest of the set-up builds on its id.
    const Json demo = store.findBy("users", "email", "demo@kestrova.test").front();
    ids_["Demo"] = demo["id"].get<std::string>();
    tokens_["demo"] = standin().identity().issueAccessToken("demo@kestrova.test");
    selves_["demo"] = ids_["Demo"];
    // The company is found through the demo account's role and not by a fixed id. A role without a
    // status counts as ACTIVE, and if several roles match, the last one listed wins.
    for (const auto& role : store.list("entity-user-roles")) {
      if (standin::routes::refId(role, "user") == ids_["Demo"] && role.value("role", std::string()) == "OWNER" &&
          role.value("status", std::string("ACTIVE")) == "ACTIVE") {
        // The entity of the matching role is the company that the colleagues join below, which is
        // what makes them colleagues of the demo account.
        ids_["Company"] = standin::routes::refId(role, "entity");
      }
    }
    // Reading a name that was not set gives an empty string, so this also catches the case where
    // no role matched. A fatal failure in SetUp makes GoogleTest skip the test body.
    ASSERT_FALSE(ids_["Company"].empty());
    // A colleague with each role in the demo company, and someone of another company.
    // Each signs in on the identity side too (the account routes take the caller from there).
    const auto person = [&](const std::string& name, const std::string& company, const std::string& word) {
      const std::string email = name + "@kestrova.test";
      // The sign-in has to exist before the next line, which reads the subject out of the identity
      // record it creates.
      standin().identity().addUser(email, "Kestrova-test-1", Json::object());
      const std::string subject = standin().identity().userRecord(email)->value("sub", std::string());
      // The subject ties this stored user to the sign-in, so that both sides speak of the same
      // person.
      store.put("users", name, {{"id", name}, {"email", email}, {"cognitoId", subject}});
      // The role is stored under a key built from the name, so each caller made here has exactly
      // one role put in for them.
      store.put("entity-user-roles", "role-" + name,
                standin::routes::newRole(Json{{"id", name}}, word, "ENTITY", "entity", Json{{"id", company}}));
      tokens_[name] = standin().identity().issueAccessToken(email);
      selves_[name] = name;
    };
    // Seven colleagues, one for each role word and all in the demo company, so that their rights
    // differ by the role alone.
    for (const char* word : kRoleWords) person(std::string("colleague-") + word, ids_["Company"], word);
    // The second company is itself a record in the users collection, marked by its userType, and
    // roles refer to it by id.
    store.put("users", "other-co", {{"id", "other-co"}, {"firstName", "Other Co"}, {"userType", "COMPANY"}});
    // The outsider is OWNER of their own company, the strongest word in the list. A refusal
    // therefore shows that the company was checked, and not just that the role was too weak.
    person("outsider", "other-co", "OWNER");
    // The newcomer has a user record but no sign-in, role in a company or token. They only serve
    // as the person in the roles added further down, so changing or deleting those roles leaves
    // the rights of the real callers alone.
    store.put("users", "newcomer", {{"id", "newcomer"}, {"email", "newcomer@kestrova.test"}});

    // The demo records the routes name.
    ids_["A"] = "demo-photos";
    // A second demo assessment, used by the rows for summaries and mail previews. This and the
    // other ids written out by hand must match what the seed creates.
    ids_["T"] = "demo-tender";
    // Finds the first record of a collection that refers to the given id, or gives an empty string
    // when there is none. The empty result is let through here and caught for the whole group by
    // the loop of assertions below.
    const auto first = [&](const std::string& collection, const std::string& key, const std::string& id) {
      const auto found = standin::routes::referring(store, collection, key, id);
      return found.empty() ? std::string() : found.front()["id"].get<std::string>();
    };
    ids_["Image"] = first("assessment-images", "assessment", "demo-photos");
    ids_["Damage"] = first("damage-items", "assessment", "demo-photos");
    ids_["LineItem"] = first("line-items", "assessment", "demo-photos");
    ids_["Result"] = "demo-photos-measurement";
    // The annotation hangs on the measurement result, which is why the Result id has to be set
    // before this line.
    store.put("annotations", "demo-annotation",
              {{"id", "demo-annotation"}, {"label", "Stain"}, {"imageMeasurementResult", {{"id", ids_["Result"]}}}});
    ids_["Annotation"] = "demo-annotation";
    ids_["PdfPage"] = "demo-photos-plan-page-1";
    ids_["File"] = "demo-photos-plan";
    // The rows ask for this file under {T}, so the first mail preview in the store is expected to
    // belong to that assessment.
    ids_["MailFile"] = store.list("msg-previews").front()["id"].get<std::string>();
    ids_["Report"] = first("reports", "assessment", "demo-photos");
    // This looked-up id only shows that the assessment has a quote request. It is replaced further
    // down by the request that the contractor quote belongs to.
    ids_["QuoteRequest"] = first("quote-requests", "assessment", "demo-photos");
    // Fixed by name and not looked up, so its link to the quote request is checked separately
    // below.
    ids_["ContractorQuote"] = "demo-contractor-submitted";
    ids_["CustomerQuote"] = first("customer-quotes", "assessment", "demo-photos");
    // The session names both the assessment and the demo user, so a rule can reach its owner from
    // either side.
    store.put("agent-sessions", "demo-session",
              {{"session_id", "demo-session"}, {"agent_type", "build"}, {"assessment_uid", ids_["A"]},
               {"user_uid", ids_["Demo"]}});
    ids_["Session"] = "demo-session";
    ids_["Object"] = "demo-basic-door-file";
    // An empty id would not fail by itself: "/go-api/damage-items/{Damage}" would become
    // "/go-api/damage-items/" and be judged as a different request. Stopping here names the
    // missing record and spares the reader a run of odd statuses.
    for (const auto& key : {"Image", "Damage", "LineItem", "Report", "QuoteRequest", "CustomerQuote"}) {
      ASSERT_FALSE(ids_[key].empty()) << key;
    }
    // Makes sure that the contractor quote sits under the request named on the next line, so that
    // the rows for both speak of one and the same quote.
    ASSERT_EQ(standin::routes::refId(*store.get("contractor-quotes", ids_["ContractorQuote"]), "quoteRequest"),
              "demo-quote-request");
    ids_["QuoteRequest"] = "demo-quote-request";
    for (const auto& role : store.list("property-user-roles")) {
      // Any role the demo user holds on a property will do, whatever its word. With several, the
      // last one listed gives the property.
      if (standin::routes::refId(role, "user") == ids_["Demo"]) ids_["Property"] = standin::routes::refId(role, "property");
    }
    ASSERT_FALSE(ids_["Property"].empty());
    // Works on a copy of the seeded record, which takes effect in the store only with the put
    // below.
    Json property = *store.get("properties", ids_["Property"]);
    // The rows that delete a property's document and image name these two ids outright, so the
    // lists are set to hold exactly them. Without them those deletes would have nothing to remove.
    property["documents"] = Json::array({Json{{"id", "property-document"}}});
    property["images"] = Json::array({Json{{"id", "property-image"}}});
    store.put("properties", ids_["Property"], property);
    // Stands for a record of the plain document store. It refers to the property, which gives the
    // generic routes a parent to judge the caller's rights by.
    store.put("events", "demo-event", {{"id", "demo-event"}, {"name", "Hail"}, {"property", {{"id", ids_["Property"]}}}});
    ids_["Event"] = "demo-event";

    // People and records the demo data has none of.
    const Json demoRef{{"id", ids_["Demo"]}};
    // Puts a VIEWER role for the newcomer on one record and returns the id that newRole gave it,
    // since that id is not known beforehand and the rows must name it.
    const auto role = [&](const std::string& collection, const std::string& type, const std::string& key,
                          const std::string& item) {
      Json r = standin::routes::newRole(Json{{"id", "newcomer"}}, "VIEWER", type, key, Json{{"id", item}});
      store.put(collection, r["id"].get<std::string>(), r);
      return r["id"].get<std::string>();
    };
    ids_["AssessmentRole"] = role("assessment-user-roles", "ASSESSMENT", "assessment", ids_["A"]);
    ids_["PropertyRole"] = role("property-user-roles", "PROPERTY", "property", ids_["Property"]);
    // Links back to its assessment through snapshotOf, unlike the records above that use an
    // assessment reference.
    store.put("assessment-snapshots", "demo-snapshot", {{"id", "demo-snapshot"}, {"snapshotOf", ids_["A"]}, {"name", "Old"}});
    ids_["Snapshot"] = "demo-snapshot";
    // The key is made of the collection, the record's id and the word public, joined by colons. An
    // active link has to exist already for the rows that read or delete one.
    store.put("share-links", "reports:" + ids_["Report"] + ":public", {{"active", true}, {"link", "x"}});
    // A voice record is a file record; its links are kept by its file id.
    store.put("assessment-files", "demo-record", {{"id", "demo-record"}, {"kind", "voice-record"}, {"user", demoRef}});
    store.put("share-links", "assessment-files:demo-record:public", {{"active", true}, {"link", "x"}});
    ids_["Record"] = "demo-record";
    // The document id inside the policy is the one that the delete row names in its path.
    store.put("policies", "demo-policy",
              {{"id", "demo-policy"}, {"user", demoRef}, {"documents", Json::array({Json{{"id", "policy-document"}}})}});
    ids_["Policy"] = "demo-policy";
    // Here the owner is the bare user id, while the user product below writes it as "user:"
    // followed by the id. The two forms are not interchangeable when adding records to these
    // collections.
    store.put("memories", "demo-memory", {{"id", "demo-memory"}, {"scope", "user"}, {"owner", ids_["Demo"]}});
    ids_["Memory"] = "demo-memory";
    // The record carries its id as keyId and not as id, although it is filed under the same
    // string.
    store.put("api-keys", "demo-key", {{"keyId", "demo-key"}, {"owner", ids_["Demo"]}, {"status", "active"}});
    ids_["ApiKey"] = "demo-key";
    store.put("mcp-servers", "demo-mcp", {{"id", "demo-mcp"}, {"owner", ids_["Demo"]}, {"name", "tools"}});
    ids_["McpServer"] = "demo-mcp";
    // The record has an instanceId and an integrationId but no plain id, and it is already the
    // default instance when the row that sets the default runs.
    store.put("integration-instances", "demo-instance",
              {{"integrationId", "fergus"}, {"instanceId", "demo-instance"}, {"displayName", "Demo Fergus"},
               {"isDefault", true}, {"owner", ids_["Demo"]}});
    ids_["Instance"] = "demo-instance";
    store.put("tickets", "demo-ticket", {{"id", "demo-ticket"}, {"name", "Gutter"}, {"createdBy", demoRef}});
    ids_["Ticket"] = "demo-ticket";
    // This id and the five below come straight from the seed and are not checked here, so renaming
    // one there shows up as failing rows in the rights test.
    ids_["Project"] = "demo-pm-harbour";
    ids_["Issue"] = "demo-pm-task-tiles";
    ids_["Comment"] = "demo-pm-comment";
    ids_["Attachment"] = "demo-pm-attachment";
    ids_["CustomField"] = "demo-pm-field-cost";
    ids_["ChangeOrder"] = "demo-pm-change-order";
    store.put("user-products", "demo-product", {{"id", "demo-product"}, {"name", "Sheet"}, {"owner", "user:" + ids_["Demo"]}});
    ids_["Product"] = "demo-product";
    // The object has no field that names a person, so the record alone does not say whose it is.
    store.put("s3-objects", "demo-made-object", {{"id", "demo-made-object"}, {"bucket", "b"}, {"key", "k"}});
    // Notes the demo account as the object's maker, as these records were put straight into the
    // store and not through a route. The write rule expected for {MadeObject} depends on this. It
    // has to happen before the copies below are taken, or a restore would lose it.
    standin::AccessRules(store, ids_["Demo"]).noteMaker("s3-objects", "demo-made-object");
    ids_["MadeObject"] = "demo-made-object";
    // Taken once all records are in place. The dump is for comparing, with keys of the form
    // collection/id; the snapshot on the next line is for putting the rows back. A record added
    // after this point would vanish at the first restore.
    seeded_ = store.dump();
    seededRows_ = store.snapshot();
  }

  // Sends one row's request as the named person. The name must be one that SetUp registered, since
  // an unknown name would yield an empty token and an empty {Self}. The row's expected rule plays
  // no part here; judging the reply is left to the test.
  testsupport::ProbeReply call(const std::string& who, const std::string& method, const RouteCase& c) {
    // A copy, so that the caller's own id does not stay behind in the shared map for the next
    // caller.
    auto ids = ids_;
    ids["Self"] = selves_[who];
    const std::string path = replaced(c.path, ids);
    // Tokens are replaced in the dumped text, which reaches ids at any depth of the body without
    // walking the JSON.
    const std::string body = c.body.is_null() ? std::string() : replaced(c.body.dump(), ids);
    const QByteArray token = QByteArray::fromStdString(tokens_[who]);
    return httpProbe(QByteArray::fromStdString(method), url(QString::fromStdString(path)), QByteArray::fromStdString(body),
                     {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
  }

  // Puts the demo data back as it was before the test's calls.
  void restore() { standin().store().restore(seededRows_); }

  // The records of the demo data that `after` no longer holds as they were.
  std::vector<std::string> changedSeeded(const Json& after) const {
    std::vector<std::string> changed;
    for (auto it = seeded_.begin(); it != seeded_.end(); ++it) {
      // Counts a record as changed when it is gone or differs. Records that were added are left
      // out on purpose, because a caller may well create something of their own. The test for the
      // key comes first, since reading a missing key of a const JSON object is undefined behaviour
      // in this library.
      if (!after.contains(it.key()) || after[it.key()] != it.value()) changed.push_back(it.key());
    }
    return changed;
  }

  // From a token name without braces, such as A or Image, to the id of the record it stands for.
  std::map<std::string, std::string> ids_;
  // Keyed by the caller's name and holding the bearer token sent with each of their calls.
  std::map<std::string, std::string> tokens_;
  // What {Self} becomes for each caller: the seeded id for the demo account, and the caller's own
  // name for the others.
  std::map<std::string, std::string> selves_;
  // The JSON dump that changes are measured against; it is never written to the store.
  Json seeded_;
  // The rows that restore() puts back. It belongs with the dump and must be taken at the same
  // moment.
  standin::DocumentStore::Snapshot seededRows_;
};

// A redirect does not count as success, so a route that began to send its callers elsewhere would
// fail its row.
bool succeeded(int status) { return status >= 200 && status < 300; }

// One caller per test: the demo account, a colleague with each role in the demo company, or a
// user of another company.
class RouteRightsTest : public RightsFixture, public ::testing::WithParamInterface<std::string> {};

// Gives nine names: demo, seven colleagues and outsider. GoogleTest asks for them without a
// fixture, so they are built from the role words again and must be spelled just as SetUp spells
// them.
std::vector<std::string> rightsCallers() {
  std::vector<std::string> callers{"demo"};
  for (const char* word : kRoleWords) callers.push_back(std::string("colleague-") + word);
  callers.push_back("outsider");
  return callers;
}

// Each caller becomes a test of its own, with a freshly seeded server, so a failure shows at once
// whose rights are wrong.
INSTANTIATE_TEST_SUITE_P(Callers, RouteRightsTest, ::testing::ValuesIn(rightsCallers()),
                         [](const auto& info) {
                           std::string name = info.param;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "colleague-OWNER" is shown as "colleague_OWNER". The
                           // parameter itself keeps its hyphen.
                           for (char& c : name) c = c == '-' ? '_' : c;
                           return name;
                         });

// Every route as the caller: each gets what its rights give, a refused call changes nothing, and
// the other company's user neither reaches nor changes a record of the demo data.
TEST_P(RouteRightsTest, EveryRouteAnswersAsTheCallersRightsGive) {
  const auto cases = routeCases();
  // A list of one, the caller this test was given.
  const std::vector<std::string> callers{GetParam()};
  // Strings that would give away the demo account's data if they turned up in a reply to the
  // outsider.
  const std::vector<std::string> secrets{"demo-photos", "demo-tender", "demo-pm-harbour", ids_["Demo"], "demo@kestrova.test"};

  int tried = 0;
  // The loop runs over the server's table and not over the rows above, which is how a route
  // without a row comes to light.
  for (const auto& route : standin().routeTable()) {
    // Open routes have no caller to tell apart, so they need neither an access rule nor a row.
    if (route.access == standin::StandinServer::Access::open) continue;
    const std::string key = route.method + " " + route.pathRegex;
    EXPECT_NE(route.rule.kind, standin::RouteRule::Kind::unset) << key << " declares no access rule";
    const auto found = cases.find(key);
    // Reports the gap and goes on, so one run lists all the routes that lack a row.
    if (found == cases.end()) {
      ADD_FAILURE() << key << " (" << route.rule.describe() << ") has no row in the rights table";
      continue;
    }
    const RouteCase& c = found->second;
    // Skipped before the count, so these rows do not help to reach the minimum at the end.
    if (c.expect == Expect::notRun) continue;
    ++tried;
    for (const std::string& who : callers) {
      // Read anew before each call. Comparing the counter shows whether anything was written
      // without dumping the whole store for each request.
      const std::uint64_t writesBefore = standin().store().writeCount();
      const auto reply = call(who, route.method, c);
      const bool wrote = standin().store().writeCount() != writesBefore;
      const std::string what = key + " as " + who + ": " + std::to_string(reply.status) + " " + reply.body.toStdString();
      // The prefix is ten characters long, so "colleague-USER" gives "USER". The demo account and
      // the outsider give an empty word, which the cases below test before asking for a role's
      // right.
      const std::string word = who.rfind("colleague-", 0) == 0 ? who.substr(10) : std::string();
      const bool outsider = who == "outsider";
      bool mayDo = false;
      // Turns the row's rule and the caller into one yes or no. For a write row, colleague-EDITOR
      // gets yes and colleague-GUEST no. The outsider gets no although they own a company, because
      // their word is empty.
      switch (c.expect) {
        case Expect::read:
        // The same people may call both kinds. They part only further down, in the status that the
        // outsider is refused with.
        case Expect::members403: mayDo = !outsider; break;
        case Expect::write: mayDo = who == "demo" || (!word.empty() && writes(word)); break;
        case Expect::administer: mayDo = who == "demo" || (!word.empty() && administers(word)); break;
        case Expect::ownerOnly: mayDo = who == "demo"; break;
        case Expect::own: mayDo = true; break;
        // Cannot be reached, as these rows were skipped above. It is here so that the switch names
        // each value of the enum.
        case Expect::notRun: break;
      }
      // Such a call may rightly end in a 4xx, for example 404 for a queued message that does not
      // exist. So the test asks only that the caller counted as signed in and that the server did
      // not break.
      if (c.expect == Expect::own) {
        EXPECT_NE(reply.status, 401) << what;
        EXPECT_LT(reply.status, 500) << what;
      } else if (mayDo) {
        EXPECT_TRUE(succeeded(reply.status)) << what;
      } else {
        // The outsider is told that the record does not exist, while a colleague, who may know of
        // it, is told that they lack the right. A write row thus gives 404 to the outsider and 403
        // to colleague-VIEWER.
        int refusal = outsider ? 404 : 403;
        if (c.expect == Expect::members403) refusal = 403;
        // Either status will do here, so it does not matter whether the route looks up the record
        // or checks the owner first.
        if (c.expect == Expect::ownerOnly) {
          EXPECT_TRUE(reply.status == 403 || reply.status == 404) << what;
        } else {
          EXPECT_EQ(reply.status, refusal) << what;
        }
        // A refusal that comes after the write would still show the right status, so the store is
        // checked as well.
        EXPECT_FALSE(wrote) << "a refused call changed the store: " << what;
      }
      if (outsider) {
        // What the caller named itself may come back in an error; nothing else of the demo's may.
        const std::string asked = replaced(c.path + c.body.dump(), ids_);
        for (const std::string& secret : secrets) {
          // For "/go-api/assessments/{A}" the request itself holds demo-photos, so that string is
          // passed over and the other four are still looked for.
          if (asked.find(secret) != std::string::npos) continue;
          // The look-up row needs this exception because its path spells the address with %40,
          // which the search above does not match, and because the id in the reply was not part of
          // the request.
          if (c.answersWhoIsNamed && (secret == ids_["Demo"] || secret == "demo@kestrova.test")) continue;
          EXPECT_EQ(reply.body.toStdString().find(secret), std::string::npos) << "the reply names " << secret << ": " << what;
        }
        // The store is dumped only if something was written. An outsider's own new record is fine;
        // a demo record that was altered or removed is not.
        const auto changed = wrote ? changedSeeded(standin().store().dump()) : std::vector<std::string>();
        EXPECT_TRUE(changed.empty()) << what << " changed " << (changed.empty() ? "" : changed.front());
      }
      // Without this, the row that deletes {A} would leave later rows asking for an assessment
      // that is gone. It comes after the comparison above, which needs the store as the call left
      // it.
      if (wrote) restore();
    }
  }
  // Guards against a run that passes because the route table came back empty or nearly so.
  EXPECT_GT(tried, 150);
}

using MadeRecordRightsTest = RightsFixture;

// Records made through the routes keep their maker: another company's user can neither read,
// change, list nor delete them, and a colleague can.
TEST_F(MadeRecordRightsTest, RecordsMadeThroughTheRoutesKeepTheirMaker) {
  RouteCase create{"/go-api/assessments/create", {{"name", "Made now"}}, Expect::own};
  const auto made = call("demo", "POST", create);
  // Fatal, since the id read from the reply is needed by the rest of the test.
  ASSERT_EQ(made.status, 201) << made.body.toStdString();
  // This route wraps the new record in an assessment member, while the two creates below return
  // theirs at the top level.
  const std::string assessment = Json::parse(made.body.toStdString())["assessment"]["id"];
  const auto item = call("demo", "POST",
                         {"/go-api/line-items", {{"assessment", {{"id", assessment}}}, {"name", "Made"}, {"quantity", 1},
                                                 {"unitPrice", 4}}});
  ASSERT_EQ(item.status, 201) << item.body.toStdString();
  const std::string itemId = Json::parse(item.body.toStdString())["id"];
  // With no assessment to refer to, nothing in the request ties this item to a company. The later
  // answers for it then depend on the server remembering who made it.
  const auto loose = call("demo", "POST", {"/go-api/damage-items", {{"name", "No assessment"}}});
  ASSERT_EQ(loose.status, 201) << loose.body.toStdString();
  const std::string looseId = Json::parse(loose.body.toStdString())["id"];

  // Taken after the three creates, so the new records are part of what must stay unchanged.
  const Json before = standin().store().dump();
  // The reads, changes and deletes are all expected to look as if the record did not exist. The
  // deletes can be tried in the middle of the list because none of them should take effect.
  const std::vector<std::pair<std::string, RouteCase>> refused = {
      {"GET", {"/go-api/assessments/" + assessment}},
      {"PATCH", {"/go-api/assessments/" + assessment, {{"name", "Mine"}}}},
      {"DELETE", {"/go-api/assessments/" + assessment}},
      {"GET", {"/go-api/line-items/" + itemId}},
      {"PATCH", {"/go-api/line-items/" + itemId, {{"name", "Mine"}}}},
      {"DELETE", {"/go-api/line-items/" + itemId}},
      {"GET", {"/go-api/damage-items/" + looseId}},
      {"DELETE", {"/go-api/damage-items/" + looseId}},
  };
  for (const auto& [method, c] : refused) {
    EXPECT_EQ(call("outsider", method, c).status, 404) << method << " " << c.path;
  }
  // A caller-chosen id does not take over the record, nor does a move into the demo's assessment.
  EXPECT_EQ(call("outsider", "POST", {"/go-api/line-items", {{"id", itemId}, {"name", "Mine"}}}).status, 409);
  // Here the answer is 404 and not 409, since no id is taken: the request names an assessment that
  // the outsider cannot see.
  EXPECT_EQ(call("outsider", "POST", {"/go-api/line-items", {{"assessment", {{"id", assessment}}}, {"name", "In"}}}).status,
            404);
  // The outsider may call the list itself, so the test looks at what it holds and not at its
  // status.
  const auto listed = call("outsider", "GET", {"/go-api/line-items"});
  EXPECT_EQ(listed.body.toStdString().find(itemId), std::string::npos);
  // One comparison of the whole store covers the calls above together. It is stricter than
  // changedSeeded, because an added record fails it too.
  EXPECT_EQ(standin().store().dump(), before) << "a refused call changed the store";

  EXPECT_EQ(call("colleague-USER", "PATCH", {"/go-api/line-items/" + itemId, {{"name", "Theirs"}}}).status, 200);
  // Has to come before the delete that succeeds, as the item must still be there for the VIEWER to
  // be refused with 403.
  EXPECT_EQ(call("colleague-VIEWER", "DELETE", {"/go-api/damage-items/" + looseId}).status, 403);
  // Shows that a colleague reaches an item which names no assessment, the same one that the
  // outsider was told did not exist.
  EXPECT_EQ(call("colleague-USER", "DELETE", {"/go-api/damage-items/" + looseId}).status, 204);
}

}  // namespace

namespace {

using CreateRightsTest = RightsFixture;

// Every create of the stand-in, made by another company's user on records of their own, with the
// id of each record of the demo data: none of those records is replaced or taken over. A create
// that is given a fresh id first shows which collections keep an id the caller chose; it is then
// tried with every demo id those collections hold (a create that keeps no caller's id cannot put
// a record under a taken one).
TEST_F(CreateRightsTest, NoCreateReplacesARecordOfAnotherCompanyWhateverIdItCarries) {
  // The outsider's own records, for the creates that go under one.
  auto own = ids_;
  // Creates a record as the outsider and returns the parsed reply, from which the caller picks the
  // new id. A failed create is reported with its path and body.
  const auto made = [&](const RouteCase& c) {
    const auto reply = call("outsider", "POST", c);
    EXPECT_TRUE(succeeded(reply.status)) << c.path << ": " << reply.body.toStdString();
    return Json::parse(reply.body.toStdString(), nullptr, false);
  };
  // Replaces the demo's id in the outsider's copy of the map, so that a create placed under {A}
  // goes into an assessment they may write to and is not refused before its id matters.
  own["A"] = made({"/go-api/assessments/create", {{"name", "Their own"}}})["assessment"]["id"].get<std::string>();
  // The outsider has a single assessment, which stands in for both tokens. Tokens not replaced in
  // this block still name demo records.
  own["T"] = own["A"];
  own["Project"] = made({"/go-api/pm/projects", {{"name", "Their project"}}})["id"].get<std::string>();
  own["Property"] = made({"/go-api/properties", {{"name", "Their house"}}})["property"]["id"].get<std::string>();
  own["Ticket"] = made({"/go-api/tickets", {{"name", "Their ticket"}}})["id"].get<std::string>();
  // Taken with the outsider's own records in place. This test restores these rows and not the
  // fixture's, which would remove the records that the creates are placed under.
  const auto rows = standin().store().snapshot();

  // Each id the demo data holds, with the collections that hold a record under it.
  std::map<std::string, std::vector<std::string>> taken;
  // Turns the map round, from an id to the collections that use it. The key
  // "annotations/demo-annotation" is split at its first slash, so the id demo-annotation is filed
  // with annotations. One id can be held by several collections.
  for (const auto& [name, id] : ids_) {
    if (id.empty()) continue;
    for (auto it = seeded_.begin(); it != seeded_.end(); ++it) {
      const std::size_t slash = it.key().find('/');
      if (it.key().substr(slash + 1) == id) taken[id].push_back(it.key().substr(0, slash));
    }
  }
  auto& store = standin().store();
  std::vector<std::string> replacedRecords;
  int creates = 0;
  int keepingCreates = 0;
  const std::string freshId = "fresh-id-nobody-holds";
  for (const auto& [key, routeCase] : routeCases()) {
    // Named: clang 14 cannot capture a structured binding in a lambda.
    const RouteCase& c = routeCase;
    // Only an object can carry an id member, so creates with no body or with an array are passed
    // over.
    if (key.rfind("POST ", 0) != 0 || c.expect == Expect::notRun || !c.body.is_object()) continue;
    ++creates;
    // Prepares the row's request with the given id at the top level of the body. The tokens are
    // filled in here from the outsider's map, because call() would otherwise replace {A} with the
    // demo's assessment. By the time call() runs there are none left to replace.
    const auto withId = [&](const std::string& id) {
      RouteCase given = c;
      given.body["id"] = id;
      auto ids = own;
      ids["Self"] = selves_["outsider"];
      given.path = replaced(given.path, ids);
      // The body goes through text and back, so that tokens in nested members are replaced too.
      given.body = Json::parse(replaced(given.body.dump(), ids));
      return given;
    };
    std::set<std::string> keeping;
    const std::uint64_t probeWrites = store.writeCount();
    // The reply is ignored: what counts is whether the store now holds a record under the fresh
    // id.
    call("outsider", "POST", withId(freshId));
    if (store.writeCount() != probeWrites) {
      const Json after = store.dump();
      for (auto it = after.begin(); it != after.end(); ++it) {
        const std::size_t slash = it.key().find('/');
        // The same split of collection/id as above. A create that stores several records can keep
        // the id in more than one collection.
        if (it.key().substr(slash + 1) == freshId) keeping.insert(it.key().substr(0, slash));
      }
      // Removes the probe's records, so that they cannot affect the tries with taken ids.
      store.restore(rows);
    }
    if (keeping.empty()) continue;
    ++keepingCreates;
    for (const auto& [id, collections] : taken) {
      // Passes over ids that this create could not collide with. If it keeps ids in line-items
      // only, an id held just in annotations is not tried.
      if (std::none_of(collections.begin(), collections.end(), [&](const std::string& k) { return keeping.count(k) > 0; })) {
        continue;
      }
      const std::uint64_t writesBefore = store.writeCount();
      const auto reply = call("outsider", "POST", withId(id));
      // Nothing was written, so nothing can have been replaced, and the comparison and the restore
      // can be left out.
      if (store.writeCount() == writesBefore) continue;
      for (const std::string& collection : collections) {
        // The store returns an optional, so a demo record that has disappeared also counts as
        // different. All the collections that hold the id are compared, not only those that the
        // create is known to write to.
        if (store.get(collection, id) != std::optional<Json>(seeded_[collection + "/" + id])) {
          // Collected and not failed on the spot, so that the message at the end names each create
          // and the record it replaced.
          replacedRecords.push_back(key + " with id " + id + " (" + std::to_string(reply.status) + ") replaced " +
                                    collection + "/" + id);
        }
      }
      // Puts the demo record back before the next id is tried, or one replacement would be
      // reported again for later creates.
      store.restore(rows);
    }
  }
  // Makes sure that the filter above still finds the creates, as an empty selection would pass
  // without trying anything.
  EXPECT_GT(creates, 60);
  // If the probe stopped recognising kept ids, the inner loop would not run and the last check
  // would hold for no reason.
  EXPECT_GT(keepingCreates, 0) << "no create keeps an id its caller chose, so none was tried with a taken one";
  std::string listed;
  for (const std::string& line : replacedRecords) listed += "\n  " + line;
  EXPECT_TRUE(replacedRecords.empty()) << replacedRecords.size() << " replaced:" << listed;
}

}  // namespace
