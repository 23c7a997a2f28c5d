/*
 * Takes answers from people who hold nothing but a link: contractors send prices, customers accept
 * or decline. The reference in the path stands in for a login, so each handler finds the one quote
 * carrying it and then checks that the quote's status still allows an answer. The records are made
 * and given their references by the signed-in quote routes, and the status written here decides
 * what those routes may do next, such as applying submitted prices.
 */
#include "tools/standin/quote_link_routes.h"

#include <set>

#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// These names must match the collections the quote routes write to, as both sides work on the same
// records.
constexpr const char* kLinkContractorQuotes = "contractor-quotes";
constexpr const char* kLinkCustomerQuotes = "customer-quotes";
constexpr const char* kLinkQuoteRequests = "quote-requests";
constexpr const char* kLinkLineItems = "line-items";

// The one record whose reference the link carries; an empty reference matches nothing.
std::optional<Json> byReference(DocumentStore& store, const char* collection, const char* key, const std::string& ref) {
  if (ref.empty()) return std::nullopt;
  auto found = store.findBy(collection, key, ref);
  // Two records with the same reference count as no match, so an answer cannot land on the wrong
  // one.
  if (found.size() != 1) return std::nullopt;
  return found.front();
}

// A key that is present with null is refused, since null is not a number.
bool optionalNumber(const Json& doc, const char* key) { return !doc.contains(key) || doc[key].is_number(); }

// The scope items a request asks prices for: the selected items and everything below them.
std::set<std::string> pricedScope(DocumentStore& store, const Json& request) {
  std::set<std::string> scope;
  for (const Json& id : request.value("lineItemUIDs", Json::array())) {
    if (id.is_string()) scope.insert(id.get<std::string>());
  }
  const auto all = store.list(kLinkLineItems);
  // Passes are repeated until one adds nothing, because a child can be listed before its parent.
  // With A selected and the list C (under B), B (under A), the first pass adds B, the second adds
  // C and the third ends the loop. insert reports true only for a new id, so the loop always ends.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& item : all) {
      if (scope.count(refId(item, "parentLineItem")) && scope.insert(item["id"].get<std::string>()).second) grew = true;
    }
  }
  return scope;
}

// {"quoteLines": [{"sourceLineItemUID", "unitPrice"?, "quantity"?, "totalPrice"?, "notes"?}],
//  "totalAmount"?, "notes"?}: every line prices an item of the request's scope.
bool validSubmission(const Json& body, const std::set<std::string>& scope, Response& res) {
  const auto refuse = [&res](const char* message) {
    StandinServer::sendError(res, 400, "INVALID_BODY", message);
    return false;
  };
  if (!body.contains("quoteLines") || !body["quoteLines"].is_array()) return refuse("quoteLines is required");
  if (!optionalNumber(body, "totalAmount")) return refuse("totalAmount must be a number");
  if (body.contains("notes") && !body["notes"].is_string()) return refuse("notes must be a text");
  for (const Json& line : body["quoteLines"]) {
    if (!line.is_object() || !line.contains("sourceLineItemUID") || !line["sourceLineItemUID"].is_string()) {
      return refuse("each quote line names its sourceLineItemUID");
    }
    if (!scope.count(line["sourceLineItemUID"].get<std::string>())) return refuse("a quote line is outside the scope");
    if (!optionalNumber(line, "unitPrice") || !optionalNumber(line, "quantity") || !optionalNumber(line, "totalPrice")) {
      return refuse("prices and quantities must be numbers");
    }
    if (line.contains("notes") && !line["notes"].is_string()) return refuse("notes must be a text");
  }
  return true;
}

void registerContractorSubmission(StandinServer& server) {
  DocumentStore* store = &server.store();
  // The contractor's submission through the invite; a removed contractor's link is gone, a
  // closed request takes no more prices, and applied prices are not replaced.
  server.addRoute(
      "POST", R"(/go-api/contractor-invites/([^/]+)/submit)",
      [store](const Request& req, Response& res, const Params& p) {
        auto body = objectBody(req, res);
        if (!body) return;
        auto quote = byReference(*store, kLinkContractorQuotes, "inviteRef", p[0]);
        if (!quote) return notFound(res, "invite", p[0]);
        // An invite whose request was deleted is answered like an unknown invite.
        auto request = store->get(kLinkQuoteRequests, refId(*quote, "quoteRequest"));
        if (!request) return notFound(res, "invite", p[0]);
        if (request->value("status", "OPEN") != "OPEN") {
          return StandinServer::sendError(res, 409, "QUOTE_REQUEST_CLOSED", "the quote request is closed");
        }
        if (quote->value("status", "") == "APPLIED") {
          return StandinServer::sendError(res, 409, "ALREADY_APPLIED", "these prices were already applied");
        }
        // A quote already SUBMITTED may be sent again, and its new lines replace the old ones.
        if (!validSubmission(*body, pricedScope(*store, *request), res)) return;
        Json changes{{"status", "SUBMITTED"}, {"submittedAt", nowIso8601()}, {"quoteLines", (*body)["quoteLines"]}};
        // Old totals and notes go first; otherwise a second submission without them would keep the
        // values of the first.
        quote->erase("totalAmount");
        quote->erase("notes");
        if (body->contains("totalAmount")) changes["totalAmount"] = (*body)["totalAmount"];
        if (body->contains("notes")) changes["notes"] = (*body)["notes"];
        mergeInto(*quote, changes);
        store->put(kLinkContractorQuotes, (*quote)["id"].get<std::string>(), *quote);
        StandinServer::sendJson(res, 200, Json{{"status", "SUBMITTED"}});
      },
      StandinServer::Access::open);
}

void registerCustomerAnswers(StandinServer& server) {
  DocumentStore* store = &server.store();
  // The customer's answer through the quote's current link; only a sent quote is answered.
  const auto answer = [store](bool accept) {
    // The handler copies accept, as the outer parameter is gone by the time a request arrives.
    return [store, accept](const Request& req, Response& res, const Params& p) {
      Json body = Json::object();
      // The body is optional, so an empty one counts as an empty object and is not parsed.
      if (!req.body.empty()) {
        auto parsed = objectBody(req, res);
        if (!parsed) return;
        body = std::move(*parsed);
      }
      if (body.contains("reason") && !body["reason"].is_string()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", "reason must be a text");
      }
      auto quote = byReference(*store, kLinkCustomerQuotes, "linkRef", p[0]);
      if (!quote) return notFound(res, "customer link", p[0]);
      // Answering changes the status, so a second answer through the same link gets 409. A revised
      // quote keeps its reference but is SUPERSEDED and is refused here too; a cancelled one loses
      // the reference and already failed above.
      if (quote->value("status", "") != "SENT") {
        return StandinServer::sendError(res, 409, "NOT_SENT", "the quote is not waiting for an answer");
      }
      Json changes{{"status", accept ? "ACCEPTED" : "DECLINED"}, {"respondedAt", nowIso8601()}};
      // A reason sent with an acceptance is checked for its type but not stored.
      if (!accept && body.contains("reason") && !body["reason"].get<std::string>().empty()) {
        changes["declineReason"] = body["reason"];
      }
      mergeInto(*quote, changes);
      store->put(kLinkCustomerQuotes, (*quote)["id"].get<std::string>(), *quote);
      StandinServer::sendJson(res, 200, Json{{"status", changes["status"]}});
    };
  };
  server.addRoute("POST", R"(/go-api/customer-quote-links/([^/]+)/accept)", answer(true),
                  StandinServer::Access::open);
  server.addRoute("POST", R"(/go-api/customer-quote-links/([^/]+)/decline)", answer(false),
                  StandinServer::Access::open);
}

}  // namespace

void registerQuoteLinkRoutes(StandinServer& server) {
  registerContractorSubmission(server);
  registerCustomerAnswers(server);
}

}  // namespace standin
