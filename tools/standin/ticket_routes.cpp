/*
 * Lists, creates and changes support tickets, and attaches files to tickets and project issues.
 * Handlers check the bearer first, and those with a body validate it before anything is stored.
 * Tickets are stored with references as ids and are expanded by presentTicket only for the answer,
 * so the order of put and present matters. An attachment leaves three writes behind: the stored
 * object, the file record that embeds it, and the issue that lists the file.
 */
#include "tools/standin/pm_records.h"
#include "tools/standin/route_support.h"
#include "tools/standin/ticket_records.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kTickets = kTicketCollection;
// A document here means the service found a support project for its tickets.
constexpr const char* kSupportProjects = kSupportProjectCollection;

}  // namespace

// Support tickets (issues of a support project) and attachments of project-management issues.
void registerTicketRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();
  const std::string one = R"(/go-api/tickets/([^/]+))";

  server.addRoute("GET", "/go-api/tickets", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string caller = callerId(*store, req);
    Json tickets = Json::array();
    // The list holds just the tickets whose "createdBy" refers to the caller. "projectFound" below
    // is the same for all callers, as it asks only whether the collection holds a document.
    for (auto& ticket : referring(*store, kTickets, "createdBy", caller))
      tickets.push_back(presentTicket(*store, std::move(ticket)));
    StandinServer::sendJson(res, 200,
                            Json{{"projectFound", !store->list(kSupportProjects).empty()}, {"tickets", tickets}});
  });
  server.addRoute("POST", "/go-api/tickets", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!body->contains("name") || !(*body)["name"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "name is required");
    }
    auto made = stampedNew(*store, res, kTickets, std::move(*body));
    if (!made) return;
    Json ticket = std::move(*made);
    // These members are set after the body was taken over, so a status, maker or attachment list
    // sent by the client is overwritten.
    ticket["status"] = "NOT_STARTED";
    ticket["createdBy"] = Json{{"id", callerId(*store, req)}};
    ticket["attachments"] = Json::array();
    // Stored before presentTicket runs, so that the record keeps the {"id"} reference while the
    // client gets the user's document.
    store->put(kTickets, ticket["id"].get<std::string>(), ticket);
    StandinServer::sendJson(res, 201, presentTicket(*store, ticket));
  });
  server.addRoute("PUT", one, RouteRule::record(kTickets, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto ticket = store->get(kTickets, p[0]);
    if (!ticket) return notFound(res, "ticket", p[0]);
    if (!body->contains("set") || !(*body)["set"].is_object()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "set must be an object");
    }
    (*body)["set"].erase("createdBy");  // a ticket keeps its maker
    // The maker was dropped from "set" before this merge; the other way round, a client could hand
    // the ticket to another user. Erasing a key that is absent does nothing.
    mergeInto(*ticket, (*body)["set"]);
    store->put(kTickets, p[0], *ticket);
    StandinServer::sendJson(res, 200, presentTicket(*store, *ticket));
  });
  // Attachments of tickets and of project issues alike.
  server.addRoute("POST", R"(/go-api/pm/issues/([^/]+)/attachments)", RouteRule::inHandler(),
                  [server = &server, store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    // The four strings are checked up front, so the reads below find them. The error names the
    // first one that is missing or of another type. "size" is optional and is stored as null when
    // absent.
    for (const char* key : {"name", "bucket", "key", "contentType"}) {
      if (!body->contains(key) || !(*body)[key].is_string()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", std::string(key) + " is required");
      }
    }
    // The issue is looked up before the two records are made, so a request that ends here leaves
    // no object or file without an issue.
    auto issue = issueForCaller(*server, req, res, p[0], Right::write);
    if (!issue) return;
    Json* ticket = &issue->doc;
    Json object = stamped(Json{{"bucket", (*body)["bucket"]},
                               {"key", (*body)["key"]},
                               {"contentType", (*body)["contentType"]},
                               {"size", body->value("size", Json())}});
    store->put("s3-objects", object["id"].get<std::string>(), object);
    // The file record carries a full copy of the object, and the issue in turn a full copy of the
    // file, so a later change to one stored record does not show in the others.
    Json file = stamped(Json{{"name", (*body)["name"]}, {"file", object}, {"status", "NOT_STARTED"}});
    store->put("assessment-files", file["id"].get<std::string>(), file);
    // Both records are the caller's: nobody outside the caller's company reaches them elsewhere.
    const AccessRules rights = server->rightsOf(req);
    // The ids exist only once stamped() has run, so the maker is noted after both records are
    // made.
    rights.noteMaker("s3-objects", object["id"].get<std::string>());
    rights.noteMaker("assessment-files", file["id"].get<std::string>());
    Json attachments = ticket->value("attachments", Json::array());
    attachments.push_back(file);
    mergeInto(*ticket, Json{{"attachments", attachments}});
    store->put(issue->collection, p[0], *ticket);
    StandinServer::sendJson(res, 201, file);
  });
  // The comment route comes along with the ticket routes, so a caller needs just this one
  // registration.
  registerTicketCommentRoutes(server);
}

}  // namespace standin
