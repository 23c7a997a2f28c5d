#include <algorithm>
#include <cctype>
#include <ctime>

#include "tools/standin/html_text.h"
#include "tools/standin/route_support.h"
#include "tools/standin/standin_server.h"

namespace standin {

namespace {

constexpr const char* kAccountingInstances = "integration-instances";
constexpr const char* kAccountingStates = "accounting-oauth-states";
constexpr long long kStateLifetimeSeconds = 600;
// The three accounting platforms the service connects through their own consent pages.
constexpr const char* kAccountingPlatforms = "(xero|myob|quickbooks)";

// What the stand-in plays of each accounting platform: its name, the name of the organisation
// or company the demo consent connects, and its records as that platform sends them (Xero in
// camelCase, MYOB and QuickBooks in PascalCase).
struct AccountingPlatform {
  const char* id;
  const char* name;
  const char* nameKey;      // where the connected name goes in customSettings
  const char* connectedAs;  // the organisation or company name
  const char* customersKey;
  const char* searchField;  // the customer record's name key
  const char* accountsPath;
  const char* accountsKey;
  const char* taxPath;
  const char* taxKey;
  const char* searchPath;
  // The three default keys a settings save may store.
  const char* defaultKeys[3];
};

const AccountingPlatform kXero{"xero", "Xero", "tenantName", "Harbour Roofing Pty Ltd", "contacts", "name",
                     "account-codes", "accountCodes", "tax-rates", "taxRates", "contacts/search",
                     {"defaultContactId", "defaultAccountCode", "defaultTaxType"}};
const AccountingPlatform kMyob{"myob", "MYOB", "companyName", "Harbour Roofing (MYOB file)", "customers", "DisplayName",
                     "accounts", "accounts", "tax-codes", "taxCodes", "customers/search",
                     {"defaultCustomerUid", "defaultAccountUid", "defaultTaxCodeUid"}};
const AccountingPlatform kQuickBooks{"quickbooks", "QuickBooks", "companyName", "Harbour Roofing LLC", "customers",
                           "DisplayName", "items", "items", "tax-codes", "taxCodes", "customers/search",
                           {"defaultCustomerId", "defaultItemId", "defaultTaxCodeRef"}};

const AccountingPlatform& accountingPlatformOf(const std::string& id) {
  if (id == "myob") return kMyob;
  if (id == "quickbooks") return kQuickBooks;
  return kXero;
}

Json accountingCustomersOf(const AccountingPlatform& p) {
  if (&p == &kXero) {
    return Json::array({{{"contactID", "c-1001"}, {"name", "Bayside Strata Management"}, {"email", "accounts@bayside.test"}},
                        {{"contactID", "c-1002"}, {"name", "Harbour Insurance Group"}, {"email", "claims@harbour.test"}},
                        {{"contactID", "c-1003"}, {"name", "Northside Property Partners"}, {"company", "NPP"}},
                        {{"contactID", "c-1004"}, {"name", "Baker Family Trust"}}});
  }
  if (&p == &kMyob) {
    return Json::array({{{"UID", "m-cu-1"}, {"DisplayName", "Bayside Strata Management"}},
                        {{"UID", "m-cu-2"}, {"DisplayName", "Harbour Insurance Group"}},
                        {{"UID", "m-cu-3"}, {"FirstName", "Nina"}, {"LastName", "Baker"}}});
  }
  return Json::array({{{"Id", "58"}, {"DisplayName", "Bayside Strata Management"}, {"email", "accounts@bayside.test"}},
                      {{"Id", "59"}, {"DisplayName", "Harbour Insurance Group"}, {"phone", "02 9000 1000"}},
                      {{"Id", "60"}, {"DisplayName", "Baker Family Trust"}}});
}

Json accountingAccountsOf(const AccountingPlatform& p) {
  if (&p == &kXero) {
    return Json::array({{{"code", "200"}, {"name", "Sales"}, {"type", "REVENUE"}},
                        {{"code", "260"}, {"name", "Other Revenue"}, {"type", "REVENUE"}},
                        {{"code", "270"}, {"name", "Insurance Repairs"}, {"type", "REVENUE"}}});
  }
  if (&p == &kMyob) {
    return Json::array({{{"UID", "m-ac-1"}, {"Name", "Sales - Repairs"}, {"DisplayID", "4-1000"}, {"Type", "Income"}},
                        {{"UID", "m-ac-2"}, {"Name", "Sales - Materials"}, {"DisplayID", "4-2000"}, {"Type", "Income"}},
                        {{"UID", "m-ac-3"}, {"Name", "Other Income"}, {"Type", "Income"}}});
  }
  return Json::array({{{"Id", "1"}, {"Name", "Roof repairs"}, {"Type", "Service"}},
                      {{"Id", "2"}, {"Name", "Materials"}, {"Type", "NonInventory"}},
                      {{"Id", "3"}, {"Name", "Call-out fee"}, {"Type", "Service"}}});
}

Json accountingTaxOf(const AccountingPlatform& p) {
  if (&p == &kXero) {
    return Json::array({{{"taxType", "OUTPUT"}, {"name", "GST on Income"}, {"rate", 10}},
                        {{"taxType", "EXEMPTOUTPUT"}, {"name", "GST Free Income"}, {"rate", 0}},
                        {{"taxType", "OUTPUT2"}, {"name", "Sales Tax"}, {"rate", 12.5}}});
  }
  if (&p == &kMyob) {
    return Json::array({{{"UID", "m-tx-1"}, {"Code", "GST"}, {"Description", "Goods & Services Tax"}},
                        {{"UID", "m-tx-2"}, {"Code", "FRE"}, {"Description", "GST Free"}},
                        {{"UID", "m-tx-3"}, {"Code", "N-T"}}});
  }
  return Json::array({{{"Id", "TAX"}, {"Name", "Taxable"}}, {{"Id", "NON"}, {"Name", "Non-taxable"}}});
}

std::string lowerAccounting(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string trimmedAccounting(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

void accountingPage(Response& res, int status, const std::string& title, const std::string& body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  res.set_content("<!doctype html><html><head><meta charset=\"utf-8\"><title>" + htmlEscape(title) +
                      "</title></head><body style=\"font-family:sans-serif;margin:3em\">" + body + "</body></html>",
                  "text/html; charset=utf-8");
}

long long accountingNowSeconds() { return static_cast<long long>(std::time(nullptr)); }

// The caller's instances of the platform (its own and its companies').
std::vector<Json> accountingConnectionsOf(DocumentStore& store, const AccessRules& rights, const std::string& integrationId) {
  std::vector<Json> out;
  for (Json& doc : store.findBy(kAccountingInstances, "integrationId", Json(integrationId))) {
    if (rights.onRecord(kAccountingInstances, doc) >= Right::read) out.push_back(std::move(doc));
  }
  return out;
}

// The connected instance the platform's calls act on: the default one, else the first; none
// without a configured connection.
std::optional<Json> accountingConnectionOf(DocumentStore& store, const Request& req, const std::string& integrationId) {
  const AccessRules rights(store, routes::callerId(store, req));
  std::optional<Json> found;
  for (Json& doc : accountingConnectionsOf(store, rights, integrationId)) {
    if (!doc.value("isConfigured", true)) continue;
    if (!found || doc.value("isDefault", false)) found = std::move(doc);
  }
  return found;
}

// Stores the connection the consent made: the state's owner's instance of the platform, made or
// refreshed, configured and enabled, with the platform's name kept in its custom settings.
void configureAccountingConnection(DocumentStore& store, const AccountingPlatform& platform, const std::string& owner) {
  const AccessRules rights(store, owner);
  std::optional<Json> instance;
  for (Json& doc : accountingConnectionsOf(store, rights, platform.id)) {
    if (doc.value("owner", std::string()) == owner) instance = std::move(doc);
  }
  if (!instance) {
    const std::string id = newId();
    instance = Json{{"integrationId", platform.id}, {"instanceId", id}, {"displayName", platform.name},
                    {"isDefault", true},           {"customSettings", Json::object()}, {"owner", owner}};
  }
  (*instance)["isEnabled"] = true;
  (*instance)["isConfigured"] = true;
  if (!(*instance)["customSettings"].is_object()) (*instance)["customSettings"] = Json::object();
  (*instance)["customSettings"][platform.nameKey] = platform.connectedAs;
  (*instance)["updatedAt"] = nowIso8601();
  store.put(kAccountingInstances, (*instance)["instanceId"].get<std::string>(), *instance);
}

// Answers the platform list under `key` when the caller is connected (404 otherwise).
void answerAccountingList(DocumentStore& store, const Request& req, Response& res, const std::string& integrationId,
                const char* key, Json (*records)(const AccountingPlatform&)) {
  if (!accountingConnectionOf(store, req, integrationId)) {
    return StandinServer::sendError(res, 404, "NOT_CONNECTED", integrationId + " is not connected");
  }
  StandinServer::sendJson(res, 200, Json{{key, records(accountingPlatformOf(integrationId))}});
}

}  // namespace

// The accounting platforms' side of their integrations: the start of the OAuth flow, the
// platforms' consent pages and the service's callback (both on this server's own loopback
// address), the pick-lists and customer searches relayed from the platforms, and the default
// export settings. A flow's state is random, bound to the caller who started it, usable once and
// for ten minutes; the callback configures nothing for any other state.
void registerAccountingRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  server.addRoute("POST", std::string("/go-api/integrations/") + kAccountingPlatforms + "/oauth/start", RouteRule::caller(),
                  [store, &server](const Request& req, Response& res, const Params& p) {
    if (!routes::requireBearer(req, res)) return;
    const std::string state = newId() + newId();
    store->put(kAccountingStates, state,
               Json{{"integrationId", p[0]}, {"owner", routes::callerId(*store, req)},
                    {"expiresAt", accountingNowSeconds() + kStateLifetimeSeconds}, {"used", false}});
    StandinServer::sendJson(res, 200,
                            Json{{"authUrl", server.baseUrl() + "/platform-consent/" + p[0] + "?state=" + state}});
  });

  server.addRoute("GET", std::string("/platform-consent/") + kAccountingPlatforms, [](const Request& req, Response& res,
                                                                           const Params& p) {
    const AccountingPlatform& platform = accountingPlatformOf(p[0]);
    const std::string state = req.get_param_value("state");
    const std::string callback = "/go-api/integrations/" + p[0] + "/oauth/callback?state=" + htmlEscape(state);
    accountingPage(res, 200, std::string(platform.name) + " (stand-in)",
             std::string("<h1>Connect Kestrova to ") + platform.name + "</h1><p>Kestrova asks to create quotes and " +
                 "invoices in " + htmlEscape(platform.connectedAs) + ".</p><p><a id=\"allow\" href=\"" + callback +
                 "&amp;code=" + newId() + "\">Allow</a> &nbsp; <a id=\"deny\" href=\"" + callback +
                 "&amp;error=access_denied\">Deny</a></p>");
  }, StandinServer::Access::open);

  server.addRoute("GET", std::string("/go-api/integrations/") + kAccountingPlatforms + "/oauth/callback",
                  [store](const Request& req, Response& res, const Params& p) {
    const AccountingPlatform& platform = accountingPlatformOf(p[0]);
    const std::string stateKey = req.get_param_value("state");
    auto state = stateKey.empty() ? std::nullopt : store->get(kAccountingStates, stateKey);
    if (!state || state->value("integrationId", std::string()) != p[0] || state->value("used", true) ||
        state->value("expiresAt", 0LL) < accountingNowSeconds()) {
      return accountingPage(res, 400, "Connection refused", "<h1>Connection refused</h1><p>This authorisation link is "
                                                      "not valid or was already used. Start again from Kestrova.</p>");
    }
    (*state)["used"] = true;
    store->put(kAccountingStates, stateKey, *state);
    if (req.has_param("error") || req.get_param_value("code").empty()) {
      return accountingPage(res, 200, "Not connected",
                      std::string("<h1>Not connected</h1><p>Kestrova was not connected to ") + platform.name + ".</p>");
    }
    configureAccountingConnection(*store, platform, state->value("owner", std::string()));
    accountingPage(res, 200, "Connected",
             std::string("<h1>Connected</h1><p>Kestrova is connected to ") + platform.name +
                 ". You can close this window and return to Kestrova.</p>");
  }, StandinServer::Access::open);

  for (const AccountingPlatform* platform : {&kXero, &kMyob, &kQuickBooks}) {
    const std::string base = std::string("/go-api/integrations/") + platform->id + "/";
    const std::string id = platform->id;
    server.addRoute("GET", base + platform->accountsPath, RouteRule::caller(),
                    [store, id, platform](const Request& req, Response& res, const Params&) {
                      if (!routes::requireBearer(req, res)) return;
                      answerAccountingList(*store, req, res, id, platform->accountsKey, &accountingAccountsOf);
                    });
    server.addRoute("GET", base + platform->taxPath, RouteRule::caller(),
                    [store, id, platform](const Request& req, Response& res, const Params&) {
                      if (!routes::requireBearer(req, res)) return;
                      answerAccountingList(*store, req, res, id, platform->taxKey, &accountingTaxOf);
                    });
    server.addRoute("POST", base + platform->searchPath, RouteRule::caller(),
                    [store, id, platform](const Request& req, Response& res, const Params&) {
      if (!routes::requireBearer(req, res)) return;
      auto body = routes::objectBody(req, res);
      if (!body) return;
      if (!(*body)["query"].is_string()) return StandinServer::sendError(res, 400, "INVALID_BODY", "query is required");
      if (!accountingConnectionOf(*store, req, id)) return StandinServer::sendError(res, 404, "NOT_CONNECTED", id + " is not connected");
      const std::string query = lowerAccounting(trimmedAccounting((*body)["query"].get<std::string>()));
      Json found = Json::array();
      for (const Json& customer : accountingCustomersOf(*platform)) {
        std::string name = customer.value(platform->searchField, std::string());
        if (name.empty()) name = customer.value("FirstName", std::string()) + " " + customer.value("LastName", std::string());
        if (lowerAccounting(name).find(query) != std::string::npos) found.push_back(customer);
      }
      StandinServer::sendJson(res, 200, Json{{platform->customersKey, found}});
    });
    server.addRoute("POST", base + "settings", RouteRule::caller(),
                    [store, id, platform](const Request& req, Response& res, const Params&) {
      if (!routes::requireBearer(req, res)) return;
      auto body = routes::objectBody(req, res);
      if (!body) return;
      if (!(*body)["customSettings"].is_object()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", "customSettings must be an object");
      }
      auto instance = accountingConnectionOf(*store, req, id);
      if (!instance) return StandinServer::sendError(res, 404, "NOT_CONNECTED", id + " is not connected");
      if (!(*instance)["customSettings"].is_object()) (*instance)["customSettings"] = Json::object();
      // Only the defaults are taken; the connected name and anything else stored stay.
      for (const char* key : platform->defaultKeys) {
        const Json& value = (*body)["customSettings"].value(key, Json());
        if (value.is_string()) (*instance)["customSettings"][key] = value;
      }
      (*instance)["updatedAt"] = nowIso8601();
      store->put(kAccountingInstances, (*instance)["instanceId"].get<std::string>(), *instance);
      StandinServer::sendJson(res, 200, Json{{"success", true}});
    });
  }
}

}  // namespace standin
