/*
 * Answers the integration routes from the document store alone; no provider is contacted.
 * Instances are listed through instancesOf, which filters by the caller's rights, while customers,
 * sites and jobs are shared collections read through one paging helper and numbered by nextNumber.
 * Handlers check the bearer token first, then the path or body, and write to the store only once
 * those checks have passed. An instance's "owner" field lives only in the store and is erased from
 * a copy, or after the write, before an instance is sent back.
 */
#include <algorithm>
#include <cctype>

#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

// This name serves both the store calls and the access rules on the routes below, so the two must
// keep using the same constant.
constexpr const char* kInstances = "integration-instances";
constexpr const char* kCustomers = "fergus-customers";
constexpr const char* kSites = "fergus-sites";
constexpr const char* kJobs = "fergus-jobs";
// These ids are matched against path segments and stored as "integrationId". Their order here is
// the order of the integrations listing.
const char* const kProviders[] = {"fergus", "xero", "quickbooks", "myob"};

// The match is exact and case-sensitive: "xero" is known, "Xero" is not.
bool knownProvider(const std::string& id) {
  return std::find(std::begin(kProviders), std::end(kProviders), id) != std::end(kProviders);
}

// Taking each byte as unsigned char matters: std::tolower is undefined for negative values, which
// plain char can give for non-ASCII text.
std::string lowerIntegrationRoutes(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// A page of `collection` matching `search` on `field`, as the service relays it from Fergus.
Json pageIntegrationRoutes(DocumentStore& store, const char* collection, const char* key, const Request& req,
                           const std::string& field, const std::optional<long long>& customerId) {
  // Search text and field are both lowered, so "SMI" finds "Smith". A missing parameter reads as
  // empty text, which turns the filter off.
  const std::string search = lowerIntegrationRoutes(req.get_param_value("search"));
  const int limit = req.has_param("limit") ? std::stoi(req.get_param_value("limit")) : 50;
  const int offset = req.has_param("offset") ? std::stoi(req.get_param_value("offset")) : 0;
  std::vector<Json> matches;
  for (const Json& doc : store.list(collection)) {
    // A document without a customerId counts as -1, which no customer path can name, so it drops
    // out whenever a customer is asked for.
    if (customerId && doc.value("customerId", -1LL) != *customerId) continue;
    if (!search.empty() && lowerIntegrationRoutes(doc.value(field, "")).find(search) == std::string::npos) continue;
    matches.push_back(doc);
  }
  // Sorting by id before cutting the page keeps pages consistent between requests, whatever order
  // the store lists in. The ids compare as numbers, so 1002 comes before 1010.
  std::sort(matches.begin(), matches.end(), [](const Json& a, const Json& b) { return a["id"] < b["id"]; });
  Json items = Json::array();
  // With 120 matches, offset 50 and limit 50 give items 50 to 99, and hasMore is true because 100
  // < 120. Offset 100 gives the last 20 and hasMore false. An offset past the end gives an empty
  // page, while "total" still counts every match.
  for (int i = offset; i < static_cast<int>(matches.size()) && i < offset + limit; ++i) items.push_back(matches[i]);
  const bool hasMore = offset + limit < static_cast<int>(matches.size());
  return Json{{key, items}, {"total", matches.size()}, {"hasMore", hasMore}};
}

// The integration's instances the caller may see: the caller's own and the caller's companies'
// (an instance without an owner is shared).
std::vector<Json> instancesOf(DocumentStore& store, const Request& req, const std::string& integrationId) {
  const AccessRules rights(store, routes::callerId(store, req));
  std::vector<Json> out;
  for (Json& doc : store.findBy(kInstances, "integrationId", Json(integrationId))) {
    // The comparison relies on Right being ordered from weaker to stronger, so a caller with write
    // access also passes. Moving the document is fine because the list from findBy is a temporary
    // used only here.
    if (rights.onRecord(kInstances, doc) >= Right::read) out.push_back(std::move(doc));
  }
  return out;
}

// Gives one more than the highest id in the collection, and never less than 1001. An empty
// collection gives 1001, ids 1001 and 1005 give 1006, and seeded ids 3 and 7 still give 1001. A
// document without an id counts as 0.
long long nextNumber(DocumentStore& store, const char* collection) {
  long long max = 1000;
  for (const Json& doc : store.list(collection)) max = std::max(max, doc.value("id", 0LL));
  return max + 1;
}

// Gives none when the value is not an object, the key is absent or its value is not a string, so
// callers can pass unchecked request JSON. An empty string is returned as it is; callers that need
// real text test for that themselves.
std::optional<std::string> textIntegrationRoutes(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || !object[key].is_string()) return std::nullopt;
  return object[key].get<std::string>();
}

// Builds the whole answer from its arguments and stores nothing, so repeating an export gives the
// same ids. The line items come back under "metadata" as they were sent, or as null when the body
// has none.
Json exportReply(const std::string& integrationId, const std::string& assessmentId, const Json& body) {
  Json reply = {{"success", true},
                {"message", "Assessment " + assessmentId + " exported to " + integrationId},
                {"externalUrl", "https://" + integrationId + ".example.test/documents/" + assessmentId},
                {"metadata", Json{{"lineItems", body.is_object() && body.contains("lineItems") ? body["lineItems"]
                                                                                               : Json(nullptr)}}}};
  // The providers name their document differently, so just one of these keys is added. Assessment
  // "a1" sent to xero gives "xeroQuoteId": "xq-a1".
  if (integrationId == "xero") reply["xeroQuoteId"] = "xq-" + assessmentId;
  if (integrationId == "quickbooks") reply["quickBooksInvoiceId"] = "qb-" + assessmentId;
  if (integrationId == "myob") reply["myobInvoiceUid"] = "my-" + assessmentId;
  if (integrationId == "fergus") reply["fergusJobId"] = "fj-" + assessmentId;
  return reply;
}

}  // namespace

// The accounting and job-management integrations the service relays to the providers: the
// integrations and their instances (Fergus accounts), exports, and the Fergus pick-lists. Fergus
// API tokens are taken and never handed back.
void registerIntegrationRoutes(StandinServer& server) {
  // The handlers copy this pointer and run long after this function has returned, so the store
  // must outlive the routes.
  DocumentStore* store = &server.store();

  server.addRoute("GET", R"(/go-api/integrations)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    // On failure the handler stops without writing anything more, relying on requireBearer to have
    // filled in the refusal. The other handlers here do the same.
    if (!routes::requireBearer(req, res)) return;
    Json list = Json::array();
    for (const char* id : kProviders) {
      const auto instances = instancesOf(*store, req, id);
      // Listed as configured (and enabled) when any of its instances is.
      const auto any = [&instances](const char* flag) {
        // A flag missing from an instance counts as true, but a provider with no visible instances
        // gives false, since any_of over an empty list is false.
        return std::any_of(instances.begin(), instances.end(), [flag](const Json& i) { return i.value(flag, true); });
      };
      Json settings = {{"integrationId", id}, {"isEnabled", any("isEnabled")}, {"isConfigured", any("isConfigured")}};
      for (const Json& instance : instances) {
        // The two keys appear only when a default instance exists; without one, the client gets
        // just the id and the flags.
        if (instance.value("isDefault", false)) {
          settings["instanceId"] = instance["instanceId"];
          settings["displayName"] = instance["displayName"];
        }
      }
      list.push_back(settings);
    }
    StandinServer::sendJson(res, 200, Json{{"integrations", list}});
  });

  server.addRoute("GET", R"(/go-api/integrations/fergus/test)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    // One visible instance is enough for success, whether or not it is enabled. The answer is 200
    // either way, with the result in the body.
    const bool configured = !instancesOf(*store, req, "fergus").empty();
    StandinServer::sendJson(res, 200, Json{{"success", configured}});
  });

  server.addRoute("GET", R"(/go-api/integrations/([^/]+)/instances)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    // Separates an unknown provider, which gets 404, from a known one without
                    // instances, which gets 200 and an empty list.
                    if (!knownProvider(p[0])) return StandinServer::sendError(res, 404, "NOT_FOUND", "no such integration");
                    Json list = Json::array();
                    for (const Json& doc : instancesOf(*store, req, p[0])) {
                      Json shown = doc;  // the token was never kept
                      shown.erase("owner");
                      list.push_back(std::move(shown));
                    }
                    StandinServer::sendJson(res, 200, Json{{"instances", list}});
                  });

  server.addRoute("POST", R"(/go-api/integrations/fergus/instances)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    // An empty result means the body could not be used; the handler then returns and leaves the
    // error answer to parseJsonBody.
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    const auto displayName = textIntegrationRoutes(*body, "displayName");
    // The contains test comes first because operator[] on a mutable JSON object would insert a
    // null "auth" into the body. If "auth" is present but not an object, the helper gives none.
    const auto token = body->contains("auth") ? textIntegrationRoutes((*body)["auth"], "apiToken") : std::nullopt;
    if (!displayName || !token || token->empty()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "displayName and auth.apiToken are required");
    }
    // This must be worked out before the put below, or the new instance would be in the list and
    // no account would ever become the default. Only instances the caller can see count, so each
    // caller's first visible account becomes the default.
    const bool first = instancesOf(*store, req, "fergus").empty();
    const std::string id = newId();
    Json instance = {{"integrationId", "fergus"}, {"instanceId", id},       {"displayName", *displayName},
                     {"isEnabled", true},         {"isConfigured", true},   {"isDefault", first},
                     {"customSettings", body->value("customSettings", Json::object())},
                     {"updatedAt", nowIso8601()}};
    // The owner ties the record to its creator; left out, the instance would count as shared. The
    // token itself is not stored, only the fact that one was given, as "isConfigured".
    instance["owner"] = routes::callerId(*store, req);
    store->put(kInstances, id, instance);
    // The owner is erased from a copy, so the stored record keeps it.
    Json shown = instance;
    shown.erase("owner");
    StandinServer::sendJson(res, 201, Json{{"instance", shown}});
  });

  server.addRoute("PUT", R"(/go-api/integrations/fergus/instances/([^/]+))", RouteRule::record(kInstances, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    auto body = StandinServer::parseJsonBody(req, res);
                    if (!body) return;
                    auto instance = store->get(kInstances, p[0]);
                    if (!instance) return StandinServer::sendError(res, 404, "NOT_FOUND", "no such instance");
                    // Fields absent from the body keep their stored values, so a client may send
                    // only what changes.
                    if (auto name = textIntegrationRoutes(*body, "displayName")) (*instance)["displayName"] = *name;
                    // An update enables the account; a new token makes it configured.
                    const auto token =
                        body->contains("auth") ? textIntegrationRoutes((*body)["auth"], "apiToken") : std::nullopt;
                    // This has to run before the next line, which reads the flag: a token sent to
                    // an unconfigured account then both configures and enables it in one request.
                    // Without a token, an account marked as not configured keeps its present
                    // "isEnabled".
                    if (token && !token->empty()) (*instance)["isConfigured"] = true;
                    if (instance->value("isConfigured", true)) (*instance)["isEnabled"] = true;
                    // The settings are replaced as a whole, not merged, so keys left out of the
                    // new object are lost. Any value that is not an object is ignored.
                    if (body->contains("customSettings") && (*body)["customSettings"].is_object()) {
                      (*instance)["customSettings"] = (*body)["customSettings"];
                    }
                    (*instance)["updatedAt"] = nowIso8601();
                    // The put comes before the erase; the other way round, the stored instance
                    // would lose its owner and become shared.
                    store->put(kInstances, p[0], *instance);
                    instance->erase("owner");
                    StandinServer::sendJson(res, 200, Json{{"instance", *instance}});
                  });

  server.addRoute("DELETE", R"(/go-api/integrations/fergus/instances/([^/]+))", RouteRule::record(kInstances, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    // The result of remove decides the answer, so deleting the same instance a
                    // second time gives 404.
                    if (!store->remove(kInstances, p[0])) {
                      return StandinServer::sendError(res, 404, "NOT_FOUND", "no such instance");
                    }
                    StandinServer::sendJson(res, 200, Json{{"success", true}});
                  });

  server.addRoute("POST", R"(/go-api/integrations/fergus/instances/([^/]+)/default)", RouteRule::record(kInstances, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    // Checked before the loop, because with an unknown id the loop would match
                    // nothing and clear the default flag on every instance it visits.
                    if (!store->get(kInstances, p[0])) {
                      return StandinServer::sendError(res, 404, "NOT_FOUND", "no such instance");
                    }
                    for (Json doc : instancesOf(*store, req, "fergus")) {
                      // One pass both sets and clears the flag. With instances A, B and C and a
                      // request for B, B gets true and A and C get false, so the listed instances
                      // end with a single default.
                      doc["isDefault"] = doc["instanceId"] == p[0];
                      store->put(kInstances, doc["instanceId"].get<std::string>(), doc);
                    }
                    StandinServer::sendJson(res, 200, Json{{"success", true}});
                  });

  server.addRoute("DELETE", R"(/go-api/integrations/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!routes::requireBearer(req, res)) return;
    if (!knownProvider(p[0])) return StandinServer::sendError(res, 404, "NOT_FOUND", "no such integration");
    // Fergus accounts keep their credentials and are only disabled; the OAuth connections end.
    for (Json doc : instancesOf(*store, req, p[0])) {
      // Disabling leaves "isConfigured" alone, so a later PUT can enable the account again without
      // a new token. The loop walks a list already copied out of the store, so removing documents
      // does not disturb it.
      if (p[0] == "fergus") {
        doc["isEnabled"] = false;
        store->put(kInstances, doc["instanceId"].get<std::string>(), doc);
      } else {
        store->remove(kInstances, doc["instanceId"].get<std::string>());
      }
    }
    StandinServer::sendJson(res, 200, Json{{"success", true}});
  });

  // Shared by the two export routes, which differ only in whether the path names an instance.
  // Without one, the instance check is skipped. The body is parsed last, so an unknown provider or
  // instance is reported before a malformed body.
  auto exportHandler = [store](const Request& req, Response& res, const std::string& integrationId,
                               const std::optional<std::string>& instanceId, const std::string& assessmentId) {
    if (!routes::requireBearer(req, res)) return;
    if (!knownProvider(integrationId)) return StandinServer::sendError(res, 404, "NOT_FOUND", "no such integration");
    if (instanceId && !store->get(kInstances, *instanceId)) {
      return StandinServer::sendError(res, 404, "NOT_FOUND", "no such instance");
    }
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    StandinServer::sendJson(res, 200, exportReply(integrationId, assessmentId, *body));
  };
  // The 1 is the position of the assessment id among the path's captures, the same as p[1] below.
  // Adding or removing a capture group means changing both.
  server.addRoute("POST", R"(/go-api/integrations/([^/]+)/export/([^/]+))", RouteRule::assessment(Right::read, 1),
                  [exportHandler](const Request& req, Response& res, const Params& p) {
                    exportHandler(req, res, p[0], std::nullopt, p[1]);
                  });
  // The instance id takes position 1 here, which moves the assessment id to 2.
  server.addRoute("POST", R"(/go-api/integrations/([^/]+)/instances/([^/]+)/export/([^/]+))", RouteRule::assessment(Right::read, 2),
                  [exportHandler](const Request& req, Response& res, const Params& p) {
                    exportHandler(req, res, p[0], p[1], p[2]);
                  });

  // Fergus pick-lists.
  server.addRoute("GET", R"(/go-api/integrations/fergus/customers)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    StandinServer::sendJson(
        res, 200, pageIntegrationRoutes(*store, kCustomers, "customers", req, "customerFullName", std::nullopt));
  });
  server.addRoute("GET", R"(/go-api/integrations/fergus/sites)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    StandinServer::sendJson(res, 200, pageIntegrationRoutes(*store, kSites, "sites", req, "name", std::nullopt));
  });
  // The pattern admits only digits, so stoll is never given text that does not start with a
  // number. Other customer ids do not match this route at all.
  server.addRoute("GET", R"(/go-api/integrations/fergus/customers/([0-9]+)/jobs)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!routes::requireBearer(req, res)) return;
                    StandinServer::sendJson(
                        res, 200, pageIntegrationRoutes(*store, kJobs, "jobs", req, "title", std::stoll(p[0])));
                  });
  server.addRoute("POST", R"(/go-api/integrations/fergus/customers)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    const auto fullName = textIntegrationRoutes(*body, "customerFullName");
    if (!fullName || fullName->empty()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "customerFullName is required");
    }
    // Email and phone start as null so that both keys are present in the answer even when no
    // contact is given.
    Json customer = {{"id", nextNumber(*store, kCustomers)}, {"customerFullName", *fullName},
                     {"email", nullptr}, {"phone", nullptr}};
    if (body->contains("mainContact") && (*body)["mainContact"].is_object()) {
      // Items of other types are skipped, and when a type occurs twice the later one wins: two
      // "email" items leave the second address.
      for (const Json& item : (*body)["mainContact"].value("contactItems", Json::array())) {
        if (item.value("type", "") == "email") customer["email"] = item.value("value", "");
        if (item.value("type", "") == "phone") customer["phone"] = item.value("value", "");
      }
    }
    // The store key is the id as text, so customer 1001 is kept under "1001" while its "id" field
    // stays a number, which sorting and nextNumber depend on.
    store->put(kCustomers, std::to_string(customer["id"].get<long long>()), customer);
    StandinServer::sendJson(res, 201, Json{{"customer", customer}});
  });
  server.addRoute("POST", R"(/go-api/integrations/fergus/sites)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    const auto name = textIntegrationRoutes(*body, "name");
    const auto address1 =
        body->contains("siteAddress") ? textIntegrationRoutes((*body)["siteAddress"], "address1") : std::nullopt;
    // Both fields must be present as strings, but unlike a customer's name they may be empty.
    if (!name || !address1) return StandinServer::sendError(res, 400, "INVALID_BODY", "name and address1 are required");
    // The nested "siteAddress" is flattened: only its "address1" is kept, as the plain text
    // "address".
    Json site = {{"id", nextNumber(*store, kSites)}, {"name", *name}, {"address", *address1},
                 {"createdAt", nowIso8601()}, {"isArchived", false}};
    store->put(kSites, std::to_string(site["id"].get<long long>()), site);
    StandinServer::sendJson(res, 201, Json{{"site", site}});
  });
  server.addRoute("POST", R"(/go-api/integrations/fergus/jobs)", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!routes::requireBearer(req, res)) return;
    auto body = StandinServer::parseJsonBody(req, res);
    if (!body) return;
    const auto title = textIntegrationRoutes(*body, "title");
    // The title test must stay first: it fails for a body that is not an object, and so stops
    // operator[] from throwing on one. For an object, a missing key is inserted as null and fails
    // the integer test, as do "12" and 1.5.
    if (!title || !(*body)["customerId"].is_number_integer() || !(*body)["siteId"].is_number_integer()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "title, customerId and siteId are required");
    }
    // The number is taken once and used for the id, the job number and the store key, so they
    // agree: id 1001 gives "J-1001" under key "1001".
    const long long id = nextNumber(*store, kJobs);
    // Read once so that a new job's "createdAt" and "updatedAt" are identical.
    const std::string now = nowIso8601();
    Json job = {{"id", id},
                {"jobNo", "J-" + std::to_string(id)},
                {"title", *title},
                {"description", body->value("description", "")},
                {"jobType", "QUOTE"},
                {"status", "ACTIVE"},
                {"customerId", (*body)["customerId"]},
                {"siteId", (*body)["siteId"]},
                {"createdAt", now},
                {"updatedAt", now}};
    store->put(kJobs, std::to_string(id), job);
    StandinServer::sendJson(res, 201, Json{{"job", job}});
  });
}

}  // namespace standin
