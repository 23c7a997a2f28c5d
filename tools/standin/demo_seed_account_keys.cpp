/*
 * Fills the "api-keys" and "mcp-servers" collections with fixed records that belong to the demo
 * account. Each record has a fixed id and is written only when the store has nothing under that
 * id, so a repeated run fills gaps and leaves changed records alone. The company's server depends
 * on the account already having a company in the store; if it has none yet, a later run adds that
 * record.
 */
#include "tools/standin/demo_seed_account_keys.h"

#include "tools/standin/route_support.h"

namespace standin {

namespace {

// Goes by the id alone and never compares contents, so a changed table entry does not reach a data
// folder that already holds the old record.
void putAccountKeyDemoWhenMissing(DocumentStore& store, const char* collection, const std::string& id, const Json& doc) {
  if (!store.get(collection, id)) store.put(collection, id, doc);
}

}  // namespace

void seedDemoAccountKeys(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string demoId = user.value("id", std::string());
  // Without an account id the records would carry an empty owner, so nothing is written at all.
  if (demoId.empty()) return;

  // Keys keep only their prefix here: the full key was shown once, when it was made.
  const Json keys[] = {
      {{"keyId", "demo-key-ci"}, {"prefix", "kst_4f9a21c0"}, {"name", "CI pipeline"},
       {"scopes", {"api:full"}}, {"createdAt", "2026-09-02T08:15:00.000Z"}, {"expiresAt", "2027-03-01T08:15:00.000Z"},
       {"lastUsedAt", "2026-12-14T21:40:00.000Z"}, {"status", "active"}},
      {{"keyId", "demo-key-worker"}, {"prefix", "kst_b7e30d55"}, {"name", "Worker node A"},
       {"scopes", {"worker:enroll"}}, {"createdAt", "2026-11-20T03:00:00.000Z"}, {"expiresAt", "2027-02-18T03:00:00.000Z"},
       {"status", "active"}},
      {{"keyId", "demo-key-old"}, {"prefix", "kst_0c11aa92"}, {"name", "Old laptop script"},
       {"scopes", {"api:full", "worker:enroll"}}, {"createdAt", "2026-03-10T10:00:00.000Z"},
       {"expiresAt", "2026-09-06T10:00:00.000Z"}, {"lastUsedAt", "2026-05-01T12:30:00.000Z"}, {"status", "revoked"},
       {"revokedAt", "2026-05-02T09:00:00.000Z"}},
  };
  // Each key is copied because the table is const and the owner has to be added; keyId also serves
  // as the record's id in the store.
  for (Json key : keys) {
    key["owner"] = demoId;
    putAccountKeyDemoWhenMissing(store, "api-keys", key["keyId"].get<std::string>(), key);
  }

  // The meaning of "owner" follows "scope": the account's id for "user", the company's id for
  // "company".
  Json servers = Json::array({
      {{"id", "demo-mcp-files"}, {"name", "Claim file tools"}, {"transport", "stdio"}, {"enabled", true},
       {"scope", "user"}, {"owner", demoId}, {"command", "/usr/local/bin/claim-files-mcp"},
       {"args", {"--root", "/srv/claims", "--read-only"}}, {"env", {"LOG_LEVEL=info"}},
       {"toolAllowlist", {"read_file", "list_directory"}}, {"secretEnvKeys", {"ARCHIVE_TOKEN"}},
       {"createdAt", "2026-10-01T09:00:00.000Z"}, {"updatedAt", "2026-11-03T14:20:00.000Z"}},
      {{"id", "demo-mcp-weather"}, {"name", "Weather history"}, {"transport", "http"}, {"enabled", true},
       {"scope", "user"}, {"owner", demoId}, {"url", "https://weather.example.com/mcp"},
       {"headers", {"X-Region=AU"}}, {"secretHeaderKeys", {"Authorization"}},
       {"createdAt", "2026-10-12T09:00:00.000Z"}, {"updatedAt", "2026-12-01T07:45:00.000Z"}},
      {{"id", "demo-mcp-prices"}, {"name", "Supplier prices (paused)"}, {"transport", "streamable_http"},
       {"enabled", false}, {"scope", "user"}, {"owner", demoId}, {"url", "https://prices.example.net/mcp/stream"},
       {"createdAt", "2026-08-20T09:00:00.000Z"}, {"updatedAt", "2026-08-20T09:00:00.000Z"}},
  });
  // The company's shared server, when the demo account has a company.
  const auto companies = routes::companiesOf(store, demoId);
  // The check also guards the begin() below. Only the first company gets the server, since its
  // record id is fixed and can stand for one owner only.
  if (!companies.empty()) {
    servers.push_back({{"id", "demo-mcp-company-kb"}, {"name", "Company knowledge base"}, {"transport", "sse"},
                       {"enabled", true}, {"scope", "company"}, {"owner", *companies.begin()},
                       {"url", "https://kb.harbour-assessors.example/sse"},
                       {"createdAt", "2026-07-01T09:00:00.000Z"}, {"updatedAt", "2026-10-30T16:10:00.000Z"}});
  }
  // The loop variable hides the StandinServer parameter of the same name, so the body can reach
  // the store only through `store`.
  for (const Json& server : servers) putAccountKeyDemoWhenMissing(store, "mcp-servers", server["id"].get<std::string>(), server);
}

}  // namespace standin
