#include "tools/standin/pm_records.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// The issue's `key` list ("messages", "attachments"), objects only.
Json issueEntries(const Json& issue, const char* key) {
  Json out = Json::array();
  if (issue.contains(key) && issue[key].is_array()) {
    for (const auto& entry : issue[key]) {
      if (entry.is_object()) out.push_back(entry);
    }
  }
  return out;
}

// DELETE of one entry of the issue's `key` list: every entry with the id goes; 404 when none had it.
void removeIssueEntry(StandinServer& server, const Request& req, Response& res, const Params& p, const char* key,
                 const char* what) {
  if (!requireBearer(req, res)) return;
  auto issue = issueForCaller(server, req, res, p[0], Right::write);
  if (!issue) return;
  Json kept = Json::array();
  bool removed = false;
  for (const auto& entry : issueEntries(issue->doc, key)) {
    if (entry.value("id", std::string()) == p[1]) {
      removed = true;
    } else {
      kept.push_back(entry);
    }
  }
  if (!removed) return notFound(res, what, p[1]);
  mergeInto(issue->doc, Json{{key, kept}});
  server.store().put(issue->collection, p[0], issue->doc);
  StandinServer::sendJson(res, 200, Json{{"deleted", true}});
}

}  // namespace

// Comments and attachments of project issues and support tickets: listed and removed here;
// added by the ticket routes, which serve both.
void registerPmIssueContentRoutes(StandinServer& server) {
  StandinServer* self = &server;
  const std::string issue = R"(/go-api/pm/issues/([^/]+))";
  for (const char* key : {"messages", "attachments"}) {
    const std::string path = issue + (std::string(key) == "messages" ? "/comments" : "/attachments");
    server.addRoute("GET", path, RouteRule::inHandler(),
                    [self, key](const Request& req, Response& res, const Params& p) {
      if (!requireBearer(req, res)) return;
      auto found = issueForCaller(*self, req, res, p[0], Right::read);
      if (!found) return;
      StandinServer::sendJson(res, 200, issueEntries(found->doc, key));
    });
    const char* what = std::string(key) == "messages" ? "comment" : "attachment";
    server.addRoute("DELETE", path + "/([^/]+)", RouteRule::inHandler(),
                    [self, key, what](const Request& req, Response& res, const Params& p) {
      removeIssueEntry(*self, req, res, p, key, what);
    });
  }
}

}  // namespace standin
