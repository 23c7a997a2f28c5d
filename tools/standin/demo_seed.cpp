/*
 * Fills the store with a demo account and the documents that belong to it. The account is first
 * added to the identity side, and its sign-in subject is then written into the user document,
 * which ties the two together. The seeders run after that user is stored, as many of them take it
 * as the owner of what they create. A store that already has the user goes through a shorter list
 * of seeders. Seeders also note example parameters for route patterns in the same store, and these
 * can be read back as one object.
 */
#include "tools/standin/demo_seed.h"

#include "tools/standin/demo_seed_account_keys.h"
#include "tools/standin/demo_seed_calibration.h"
#include "tools/standin/demo_seed_dashboard.h"
#include "tools/standin/demo_seed_integrations.h"
#include "tools/standin/demo_seed_issue_detail.h"
#include "tools/standin/demo_seed_people.h"
#include "tools/standin/demo_seed_project_plan.h"
#include "tools/standin/demo_seed_projects.h"
#include "tools/standin/demo_seed_properties.h"
#include "tools/standin/demo_seed_tickets.h"

namespace standin {

// The demo account's voice records (demo_seed_records.cpp).
void seedDemoRecords(StandinServer& server, const Json& user);

namespace {

// The collection that noteDemoRoute writes and demoRouteParameters reads.
const char* const kDemoRoutes = "demo-routes";

// Works on a copy and overwrites any id or times in it. One reading of the clock serves both
// times, so a fresh document has equal "createdAt" and "updatedAt".
Json stampedDoc(Json doc) {
  const std::string now = nowIso8601();
  doc["id"] = newId();
  doc["createdAt"] = now;
  doc["updatedAt"] = now;
  return doc;
}

// Links the user to an item under the field named by key, such as "property". The user is embedded
// whole but the item only by its id, so the item must already be stamped.
Json role(const Json& user, const char* word, const char* type, const char* key, const Json& item) {
  Json r = stampedDoc(Json{{"user", user}, {"role", word}, {"userRoleType", type}, {"status", "ACTIVE"}});
  r[key] = Json{{"id", item["id"]}};
  return r;
}

// A property with one assessment, its scope of works and a report, owned by the demo account.
void seedDemoWork(DocumentStore& store, const Json& user) {
  const Json property = stampedDoc(Json{{"name", "12 Harbour Street"},
                                        {"address", "12 Harbour Street, Millers Point NSW 2000"},
                                        {"propertyType", "HOUSE"},
                                        {"country", "AU"},
                                        {"bedrooms", 3},
                                        {"bathrooms", 2},
                                        {"yearBuilt", 1968},
                                        {"roofType", "Terracotta tile"}});
  store.put("properties", property["id"].get<std::string>(), property);
  const Json propertyRole = role(user, "OWNER", "PROPERTY", "property", property);
  store.put("property-user-roles", propertyRole["id"].get<std::string>(), propertyRole);

  // The id of the property goes into this document, so the property has to be stamped first; the
  // line items and the report refer to the assessment in the same way.
  const Json assessment = stampedDoc(Json{{"name", "Hail damage - north roof"},
                                          {"category", "DAMAGEASSESSMENT"},
                                          {"description", "Cracked tiles and a dented gutter after the storm"},
                                          {"status", "DRAFT"},
                                          {"property", Json{{"id", property["id"]}}}});
  store.put("assessments", assessment["id"].get<std::string>(), assessment);
  const Json assessmentRole = role(user, "OWNER", "ASSESSMENT", "assessment", assessment);
  store.put("assessment-user-roles", assessmentRole["id"].get<std::string>(), assessmentRole);

  const Json ref = Json{{"id", assessment["id"]}};
  // The costs are written out, not computed, and have to agree with quantity times unit price: 14
  // × 12.5 = 175 here and 4 × 95 = 380 for the labour below.
  const Json tiles = stampedDoc(Json{{"name", "Replace cracked roof tiles"},
                                     {"lineItemType", "MATERIAL"},
                                     {"quantity", 14},
                                     {"unit", "each"},
                                     {"unitPrice", 12.5},
                                     {"costBeforeMargin", 175.0},
                                     {"cost", 175.0},
                                     {"approved", false},
                                     {"orderKey", 1},
                                     {"assessment", ref}});
  const Json labour = stampedDoc(Json{{"name", "Roofer - tile replacement"},
                                      {"lineItemType", "LABOUR"},
                                      {"quantity", 4},
                                      {"unit", "hour"},
                                      {"unitPrice", 95.0},
                                      {"costBeforeMargin", 380.0},
                                      {"cost", 380.0},
                                      {"approved", false},
                                      {"orderKey", 2},
                                      {"assessment", ref}});
  store.put("line-items", tiles["id"].get<std::string>(), tiles);
  store.put("line-items", labour["id"].get<std::string>(), labour);
  seedDemoScope(store, assessment);

  const Json report = stampedDoc(Json{{"contentFormat", "MARKDOWN"},
                                      {"status", "NOT_STARTED"},
                                      {"overview", "Storm damage to the north face of the roof."},
                                      {"assessment", ref}});
  store.put("reports", report["id"].get<std::string>(), report);

  // The ids are new each time this runs, so the pages that show these documents can be found only
  // through the noted parameters.
  noteDemoRoute(store, "/properties/:propertyId", Json{{"propertyId", property["id"]}});
  noteDemoRoute(store, "/reports/:reportId/edit", Json{{"reportId", report["id"]}});
}

}  // namespace

// The pattern itself is the document's key, so there is one entry per pattern and noting it again
// puts the newer parameters in its place.
void noteDemoRoute(DocumentStore& store, const std::string& pattern, const Json& params) {
  store.put(kDemoRoutes, pattern, Json{{"pattern", pattern}, {"params", params}});
}

Json demoRouteParameters(const DocumentStore& store) {
  Json out = Json::object();
  // Gives an object from pattern to parameters; an entry without parameters appears with an empty
  // object.
  for (const Json& entry : store.list(kDemoRoutes))
    out[entry.value("pattern", std::string())] = entry.value("params", Json::object());
  return out;
}

void seedDemoData(StandinServer& server) {
  const auto& o = server.options();
  DocumentStore& store = server.store();
  // Has to come before the lookup of the identity record below, which supplies the subject for the
  // user document.
  server.identity().addUser(o.demoEmail, o.demoPassword, Json{{"given_name", "Demo"}, {"family_name", "Assessor"}});
  // The service knows its accounts by their sign-in subject.
  const auto identityRecord = server.identity().userRecord(o.demoEmail);
  // Null when there is no identity record; the user document is then still written, with a null
  // "cognitoId".
  const Json subject = identityRecord ? identityRecord->value("sub", Json()) : Json();
  auto existing = store.findBy("users", "email", o.demoEmail);
  if (!existing.empty()) {
    // The stored subject is replaced by the current one, so that the kept user document matches
    // the account just added to the identity side.
    existing.front()["cognitoId"] = subject;
    store.put("users", existing.front()["id"].get<std::string>(), existing.front());
    // This list leaves out seedDemoWork, seedDemoDashboard, seedDemoClaims, seedDemoProperties and
    // seedDemoPeople. seedDemoWork makes new ids on each run and would add a second property and
    // assessment. The seeders called here run again whenever the user already exists, so one added
    // to this list must cope with finding its own earlier documents.
    seedDemoWorkspace(server, existing.front());
    seedDemoTender(server, existing.front());
    seedDemoPlans(server);
    seedDemoQuotes(server);
    seedDemoQuotesAndReports(store);
    seedDemoSettings(server, existing.front());
    seedDemoAccountKeys(server, existing.front());
    seedDemoCalibration(server, existing.front());
    seedDemoIntegrations(server, existing.front());
    seedDemoModuleSettings(server, existing.front());
    seedDemoTickets(server, existing.front());
    seedDemoProjects(server, existing.front());
    seedDemoFiles(server, existing.front());
    seedDemoIssueDetail(server);
    seedDemoProjectPlan(server);
    seedDemoRecords(server, existing.front());
    seedDemoPropertyDetail(server, existing.front());
    return;
  }
  const std::string now = nowIso8601();
  Json user{{"id", newId()},
            {"email", o.demoEmail},
            {"firstName", "Demo"},
            {"lastName", "Assessor"},
            {"userType", "CONTRACTOR"},
            {"cognitoId", subject},
            {"country", "AU"},
            {"taxRate", 0.1},
            {"taxName", "GST"},
            {"createdAt", now},
            {"updatedAt", now}};
  // Stored before the seeders run, so that they can find the user in the store as well as through
  // the argument.
  store.put("users", user["id"].get<std::string>(), user);
  seedDemoWork(store, user);
  seedDemoWorkspace(server, user);
  seedDemoTender(server, user);
  seedDemoPlans(server);
  seedDemoQuotes(server);
  seedDemoDashboard(store, user);
  seedDemoClaims(server, user);
  seedDemoQuotesAndReports(store);
  seedDemoSettings(server, user);
  seedDemoAccountKeys(server, user);
  seedDemoCalibration(server, user);
  seedDemoIntegrations(server, user);
  seedDemoModuleSettings(server, user);
  // The manager is looked up at this point, so the record has to be in the store before this call;
  // moving the line further up could change what is found.
  seedDemoProperties(store, user, store.get("users", "demo-user-manager"));
  seedDemoTickets(server, user);
  seedDemoProjects(server, user);
  seedDemoIssueDetail(server);
  seedDemoProjectPlan(server);
  seedDemoPeople(store);
  seedDemoPropertyDetail(server, user);
  seedDemoRecords(server, user);
  seedDemoFiles(server, user);
}

}  // namespace standin
