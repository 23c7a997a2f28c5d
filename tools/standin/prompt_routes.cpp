/*
 * Answers two reads: a prompt by its name and a user's own prompt history. The prompt lookup tries
 * the store first and falls back to three fixed prompts built in code, so storing a document with
 * the same name overrides a built-in one. The history is gathered from the store, sorted, cut to
 * the limit and given the user's account before it is sent. Neither route writes to the store.
 */
#include <algorithm>

#include "tools/standin/route_support.h"

namespace standin {

namespace {

constexpr const char* kPrompts = "prompts";
constexpr const char* kHistory = "prompt-history";

Json modelSetting(const std::string& id, const std::string& name) {
  return Json{{"id", id}, {"name", name}, {"modelName", name}, {"modelType", "CHAT"}};
}

// The prompts the service ships with, found by name until a test or a user stores its own.
std::optional<Json> builtInPrompt(const std::string& name) {
  // A fixed time keeps the built-in answers the same on every read.
  const std::string now = "2026-01-01T00:00:00.000Z";
  if (name == "rewrite_prompt") {
    return Json{{"id", "prompt-rewrite"},
                {"name", name},
                {"content", "Rewrite the user's text so it reads clearly and professionally. Keep its meaning. "
                            "Answer with the rewritten text only."},
                {"modelSetting", modelSetting("model-fast", "standin-fast")},
                {"temperature", 0.3},
                {"maxTokens", 1024},
                {"createdAt", now},
                {"updatedAt", now}};
  }
  if (name == "image_process_prompt") {
    return Json{{"id", "prompt-image"},
                {"name", name},
                {"content", "You analyse photos of property damage. Answer with a JSON object with the keys name, "
                            "description, location, authenticity (0-100) and reasoning."},
                {"modelSetting", modelSetting("model-vision", "standin-vision")},
                {"temperature", 0.2},
                {"createdAt", now},
                {"updatedAt", now}};
  }
  if (name == "claim_summary") {
    return Json{{"id", "prompt-claim"},
                {"name", name},
                {"content", "Summarise the claim."},
                {"modelSetting", modelSetting("model-fast", "standin-fast")},
                {"createdAt", now},
                {"updatedAt", now}};
  }
  return std::nullopt;
}

}  // namespace

// Stored prompts by name: GET "/go-api/prompts/{name}" under a bearer token. Documents of the
// "prompts" collection come before the built-in ones. A user's prompt history: the documents of
// "prompt-history" naming the user under "user", most recently used first, at most "limit" (20),
// for that user only.
void registerPromptRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  server.addRoute("GET", R"(/go-api/prompts/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!routes::requireBearer(req, res)) return;
    const std::string& name = p[0];  // the path arrives decoded
    // When several stored prompts share the name, the first one the store returns is used.
    const auto stored = store->findBy(kPrompts, "name", Json(name));
    if (!stored.empty()) {
      StandinServer::sendJson(res, 200, stored.front());
      return;
    }
    if (auto builtIn = builtInPrompt(name)) {
      StandinServer::sendJson(res, 200, *builtIn);
      return;
    }
    StandinServer::sendError(res, 404, "NOT_FOUND", "no prompt named " + name);
  });

  server.addRoute("GET", R"(/go-api/users/([^/]+)/prompt-history)", RouteRule::inHandler(),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!routes::requireBearer(req, res)) return;
    // The id in the path must be the caller's own; the check comes before the history is read.
    if (routes::callerId(*store, req) != p[0]) {
      return StandinServer::sendError(res, 403, "FORBIDDEN", "only your own prompt history can be read");
    }
    std::vector<Json> entries = routes::referring(*store, kHistory, "user", p[0]);
    // The times are compared as text, which gives time order as long as they share one ISO 8601
    // layout. Entries without a time compare as empty and come last, and entries with equal times
    // keep the store's order.
    std::stable_sort(entries.begin(), entries.end(), [](const Json& a, const Json& b) {
      return a.value("usedAt", std::string()) > b.value("usedAt", std::string());
    });
    // An account that is not stored is replaced by a record holding just its id.
    const Json user = store->get("users", p[0]).value_or(Json{{"id", p[0]}});
    Json list = Json::array();
    const long long limit = routes::intParam(req, "limit", 20);
    for (Json& entry : entries) {
      // With limit 2 the third entry ends the loop, limit 0 gives an empty list and a negative
      // limit returns everything.
      if (limit >= 0 && static_cast<long long>(list.size()) >= limit) break;
      entry["user"] = user;
      list.push_back(std::move(entry));
    }
    StandinServer::sendJson(res, 200, Json{{"promptHistory", std::move(list)}});
  });
}

}  // namespace standin
