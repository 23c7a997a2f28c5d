/*
 * Adds the demo user's integration instances and a handful of Fergus customers, sites and jobs.
 * Each record goes through a helper that looks for its id first and leaves an existing one alone,
 * so a repeated run fills gaps without undoing changes made since. The Fergus records refer to one
 * another by number, and the user's id becomes the owner of every instance added.
 */
#include "tools/standin/demo_seed_integrations.h"

namespace standin {

namespace {

constexpr const char* kDemoInstances = "integration-instances";

// The id alone decides: an instance already stored keeps its owner, settings and time-stamp even
// if another user is passed. The instance comes by value, so the three common fields are set on a
// copy and needn't be repeated in each call.
void putInstanceWhenMissing(DocumentStore& store, const std::string& id, Json instance, const std::string& owner) {
  if (store.get(kDemoInstances, id)) return;
  instance["instanceId"] = id;
  instance["owner"] = owner;
  instance["updatedAt"] = nowIso8601();
  store.put(kDemoInstances, id, instance);
}

// The record keeps its number as the id while the store key is that number as text, so 2001 is
// kept under "2001". The id has to be present and numeric.
void putRecordWhenMissing(DocumentStore& store, const char* collection, const Json& record) {
  const std::string id = std::to_string(record["id"].get<long long>());
  if (!store.get(collection, id)) store.put(collection, id, record);
}

}  // namespace

void seedDemoIntegrations(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  // Throws if the id isn't a string, before anything is stored.
  const std::string owner = user["id"].get<std::string>();
  // Each inner list turns into an object because all its elements are pairs that begin with a
  // string.
  const Json mappings = Json::array({{{"lineItemType", "MATERIAL"}, {"targetCostCode", "800"}, {"isDefault", false}},
                                     {{"lineItemType", "LABOUR"}, {"targetCostCode", "810"}, {"isDefault", false}}});
  // Two instances share the integration id "fergus" and differ by instance id; just this one is
  // marked as the default.
  putInstanceWhenMissing(store, "demo-fergus-main",
                         Json{{"integrationId", "fergus"}, {"displayName", "Main Office"}, {"isEnabled", true},
                              {"isConfigured", true}, {"isDefault", true},
                              {"customSettings", Json{{"lineItemTypeMappings", mappings}}}},
                         owner);
  // An empty object instead of null, so that settings can be looked up here as in the main
  // office's instance.
  putInstanceWhenMissing(store, "demo-fergus-branch",
                         Json{{"integrationId", "fergus"}, {"displayName", "Branch"}, {"isEnabled", true},
                              {"isConfigured", true}, {"isDefault", false}, {"customSettings", Json::object()}},
                         owner);
  putInstanceWhenMissing(store, "demo-xero",
                         Json{{"integrationId", "xero"}, {"displayName", "Xero"}, {"isEnabled", true},
                              {"isConfigured", true}, {"isDefault", true},
                              {"customSettings", Json{{"tenantName", "Harbour Roofing Pty Ltd"},
                                                      {"defaultContactId", "c-1002"},
                                                      {"defaultAccountCode", "270"},
                                                      {"defaultTaxType", "OUTPUT"}}}},
                         owner);
  putInstanceWhenMissing(store, "demo-myob",
                         Json{{"integrationId", "myob"}, {"displayName", "MYOB"}, {"isEnabled", true},
                              {"isConfigured", true}, {"isDefault", true},
                              {"customSettings", Json{{"companyName", "Harbour Roofing (MYOB file)"}}}},
                         owner);
  // The one instance that is switched off, although it is configured and a default; the flags are
  // independent.
  putInstanceWhenMissing(store, "demo-quickbooks",
                         Json{{"integrationId", "quickbooks"}, {"displayName", "QuickBooks"}, {"isEnabled", false},
                              {"isConfigured", true}, {"isDefault", true},
                              {"customSettings", Json{{"companyName", "Harbour Roofing LLC"}}}},
                         owner);

  putRecordWhenMissing(store, "fergus-customers",
                       Json{{"id", 2001}, {"customerFullName", "Bayside Strata Management"},
                            {"email", "accounts@bayside.test"}, {"phone", "02 9000 2000"}});
  // The e-mail is present but null, unlike the first customer's.
  putRecordWhenMissing(store, "fergus-customers",
                       Json{{"id", 2002}, {"customerFullName", "Harbour Insurance Group"}, {"email", nullptr},
                            {"phone", "02 9000 1000"}});
  putRecordWhenMissing(store, "fergus-sites",
                       Json{{"id", 3001}, {"name", "12 Harbour Street"}, {"address", "12 Harbour Street, Millers Point"},
                            {"contactName", "Nina Baker"}});
  // A sparse site: its address is empty and the contactName key is absent.
  putRecordWhenMissing(store, "fergus-sites", Json{{"id", 3002}, {"name", "Bayside Towers"}, {"address", ""}});
  // customerId and siteId are numbers that must match a customer and a site above, here 2001 and
  // 3001. The times are fixed, not counted back from now.
  putRecordWhenMissing(store, "fergus-jobs",
                       Json{{"id", 4001}, {"jobNo", "J-4001"}, {"title", "Roof repairs"},
                            {"description", "Storm damage to the north face"}, {"jobType", "QUOTE"},
                            {"status", "ACTIVE"}, {"customerId", 2001}, {"siteId", 3001},
                            {"createdAt", "2026-11-02T08:00:00Z"}, {"updatedAt", "2026-11-09T16:30:00Z"}});
}

}  // namespace standin
