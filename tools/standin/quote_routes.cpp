#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kAssessments = "assessments";
constexpr const char* kCustomerQuotes = "customer-quotes";
constexpr const char* kQuoteRequests = "quote-requests";

bool isTextList(const Json& body, const char* key) {
  if (!body.contains(key)) return true;
  if (!body[key].is_array()) return false;
  for (const Json& entry : body[key]) {
    if (!entry.is_string()) return false;
  }
  return true;
}

// Title and line items are required; the optional lists must be lists of ids.
bool validQuoteBody(const Json& body, Response& res) {
  const bool title = body.contains("title") && body["title"].is_string() && !body["title"].get<std::string>().empty();
  const bool items = body.contains("lineItemUIDs") && isTextList(body, "lineItemUIDs") && !body["lineItemUIDs"].empty();
  if (!title || !items || !isTextList(body, "assessmentFileUIDs") || !isTextList(body, "assessmentImageUIDs")) {
    StandinServer::sendError(res, 400, "INVALID_BODY", "title and at least one line item are required");
    return false;
  }
  return true;
}

}  // namespace

// Customer quotes (create, send) and quote requests to contractors (create) of an assessment.
// A created quote answers its "uid"; sending one answers the customer's link.
void registerQuoteRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  const std::string assessment = R"(/go-api/assessments/([^/]+))";

  server.addRoute("POST", assessment + "/customer-quotes", [store](const Request& req, Response& res,
                                                                   const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!store->get(kAssessments, p[0])) return notFound(res, "assessment", p[0]);
    if (!validQuoteBody(*body, res)) return;
    if (!body->contains("customerName") || !(*body)["customerName"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "customerName is required");
    }
    Json doc = stamped(*body);
    doc["uid"] = doc["id"];
    doc["assessment"] = Json{{"id", p[0]}};
    doc["status"] = "DRAFT";
    doc["revision"] = 1;
    store->put(kCustomerQuotes, doc["id"].get<std::string>(), doc);
    StandinServer::sendJson(res, 201, doc);
  });

  server.addRoute("POST", R"(/go-api/customer-quotes/([^/]+)/send)", [store](const Request& req, Response& res,
                                                                           const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = store->get(kCustomerQuotes, p[0]);
    if (!doc) return notFound(res, "customer quote", p[0]);
    if (!doc->contains("link")) (*doc)["link"] = "https://app.kestrova.test/q/" + newId();
    mergeInto(*doc, Json{{"status", "SENT"}});
    store->put(kCustomerQuotes, p[0], *doc);
    StandinServer::sendJson(res, 200, Json{{"uid", p[0]}, {"status", "SENT"}, {"link", (*doc)["link"]}});
  });

  server.addRoute("POST", assessment + "/quote-requests", [store](const Request& req, Response& res,
                                                                  const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!store->get(kAssessments, p[0])) return notFound(res, "assessment", p[0]);
    if (!validQuoteBody(*body, res)) return;
    Json doc = stamped(*body);
    doc["uid"] = doc["id"];
    doc["assessment"] = Json{{"id", p[0]}};
    doc["status"] = "OPEN";
    store->put(kQuoteRequests, doc["id"].get<std::string>(), doc);
    StandinServer::sendJson(res, 201, doc);
  });
}

}  // namespace standin
