/*
 * Fills in the references of a ticket for an answer, and adds comments to tickets and project
 * issues. The store keeps references as ids, and they are expanded on a copy just before the
 * answer. A comment goes through body checks, then the lookup of the issue with the write right,
 * and then a rewrite of the issue's whole "messages" array.
 */
#include "tools/standin/ticket_records.h"

#include "tools/standin/pm_records.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// The stored document that `ticket[key]` names, in place of the reference.
void expandTicketReference(DocumentStore& store, Json& ticket, const char* key, const char* collection) {
  const std::string id = refId(ticket, key);
  if (id.empty()) return;
  if (auto doc = store.get(collection, id)) ticket[key] = std::move(*doc);
}

// Empty text counts as blank too, because the search finds nothing in it either.
bool isBlankText(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

}  // namespace

// The ticket is taken by value, so expanding it leaves the stored one alone. Don't put the result
// back in the store: it would hold copies of the user and the assessment that no longer follow
// their records.
Json presentTicket(DocumentStore& store, Json ticket) {
  expandTicketReference(store, ticket, "createdBy", "users");
  expandTicketReference(store, ticket, "relatedAssessment", "assessments");
  return ticket;
}

void registerTicketCommentRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  // Comments of tickets and of project issues alike.
  server.addRoute("POST", R"(/go-api/pm/issues/([^/]+)/comments)", RouteRule::inHandler(),
                  [server = &server, store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!body->contains("content") || !(*body)["content"].is_string() ||
        isBlankText((*body)["content"].get<std::string>())) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "content is required");
    }
    // Checked before the value is read as a string below, where another type would throw. A
    // missing sender is allowed and becomes an empty string.
    if (body->contains("sender") && !(*body)["sender"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "sender must be a string");
    }
    auto issue = issueForCaller(*server, req, res, p[0], Right::write);
    if (!issue) return;
    Json* ticket = &issue->doc;
    // "sender" is the display name the client shows; who wrote the comment is the bearer's account.
    Json message = stamped(Json{{"content", (*body)["content"]},
                                {"sender", body->value("sender", std::string())},
                                {"user", Json{{"id", callerId(*store, req)}}}});
    Json messages = ticket->value("messages", Json::array());
    // A "messages" value that is not an array, such as null, is replaced, so the comment always
    // has a list to join.
    if (!messages.is_array()) messages = Json::array();
    messages.push_back(message);
    mergeInto(*ticket, Json{{"messages", messages}});
    // The issue goes back to the collection it was found in, as the same path serves tickets and
    // project issues.
    store->put(issue->collection, p[0], *ticket);
    StandinServer::sendJson(res, 201, message);
  });
}

}  // namespace standin
