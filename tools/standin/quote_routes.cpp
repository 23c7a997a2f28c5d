/*
 * Runs the signed-in side of quoting for an assessment, from asking contractors for prices to the
 * customer's quote and the project that follows. A quote request names line items and files;
 * contractor quotes hang off it, get their prices through the open invite route, and applying one
 * writes those prices into the line items. Customer quotes start as DRAFT, become SENT with a link
 * the customer answers through, and can be revised or cancelled. Handlers check the token first,
 * then load records, change them and put them back, while lists and details are built from the
 * stored records at read time.
 */
#include <algorithm>
#include <functional>
#include <set>

#include "tools/standin/quote_link_routes.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// Records refer to each other by id: a contractor quote holds its request under "quoteRequest",
// and requests, customer quotes and projects hold their assessment under "assessment". referring
// follows those keys.
constexpr const char* kQuoteRequests = "quote-requests";
constexpr const char* kContractorQuotes = "contractor-quotes";
constexpr const char* kCustomerQuotes = "customer-quotes";
constexpr const char* kProjects = "projects";
constexpr const char* kQuoteRoutesLineItems = "line-items";

// A missing list passes, so a caller that requires one has to check for the key itself.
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
  // contains is tested apart from isTextList because that one accepts a missing list; the last
  // test refuses an empty one.
  const bool items = body.contains("lineItemUIDs") && isTextList(body, "lineItemUIDs") && !body["lineItemUIDs"].empty();
  if (!title || !items || !isTextList(body, "assessmentFileUIDs") || !isTextList(body, "assessmentImageUIDs")) {
    StandinServer::sendError(res, 400, "INVALID_BODY", "title and at least one line item are required");
    return false;
  }
  return true;
}

// The line items, files and photos a quote names must be ones the caller may read (ids of
// nothing stored name nothing); answers 404 and gives false otherwise.
bool namesReadable(DocumentStore& store, const AccessRules& rights, const Json& body, Response& res) {
  const std::pair<const char*, const char*> lists[] = {{"lineItemUIDs", kQuoteRoutesLineItems},
                                                       {"assessmentFileUIDs", "assessment-files"},
                                                       {"assessmentImageUIDs", "assessment-images"}};
  for (const auto& [key, collection] : lists) {
    // The attachments route calls this without validQuoteBody, so lists may be missing or of the
    // wrong type here.
    if (!body.contains(key) || !body[key].is_array()) continue;
    for (const Json& id : body[key]) {
      if (!id.is_string()) continue;
      const auto doc = store.get(collection, id.get<std::string>());
      // The comparison relies on the values of Right running from weaker to stronger. An id with
      // no stored record is let through, and the code that builds trees and file lists drops such
      // ids later.
      if (doc && rights.onRecord(collection, *doc) < Right::read) {
        notFound(res, collection, id.get<std::string>());
        return false;
      }
    }
  }
  return true;
}

// The invite link carries a reference of its own, never the record's id, so knowing a quote's
// id does not let anyone submit prices for it.
std::string inviteLink(const Json& contractorQuote) {
  return "https://app.kestrova.test/quote/" + contractorQuote.value("inviteRef", "");
}

std::string customerLink(const std::string& linkRef) { return "https://app.kestrova.test/customer-quote/" + linkRef; }

// The selected line items as trees: each selected item with its whole subtree, the selected
// items under a selected parent only inside it.
Json scopeTrees(DocumentStore& store, const Json& ids) {
  std::set<std::string> selected;
  if (ids.is_array()) {
    for (const Json& id : ids) {
      if (id.is_string()) selected.insert(id.get<std::string>());
    }
  }
  // Loaded once and shared by the whole recursion, so building a tree does not ask the store again
  // for every node.
  const auto all = store.list(kQuoteRoutesLineItems);
  // A std::function is needed since the lambda calls itself by name, which an auto variable does
  // not allow.
  std::function<Json(Json)> withChildren = [&](Json item) {
    Json children = Json::array();
    const std::string id = item["id"].get<std::string>();
    std::vector<Json> found;
    for (const auto& other : all) {
      if (refId(other, "parentLineItem") == id) found.push_back(other);
    }
    // Siblings are ordered by orderKey, a missing key counting as 0, and equal keys keep the order
    // of the store.
    std::stable_sort(found.begin(), found.end(), [](const Json& a, const Json& b) {
      return a.value("orderKey", 0LL) < b.value("orderKey", 0LL);
    });
    for (auto& child : found) children.push_back(withChildren(std::move(child)));
    item["uid"] = item["id"];
    item["childLineItems"] = std::move(children);
    return item;
  };
  Json roots = Json::array();
  if (!ids.is_array()) return roots;
  for (const Json& id : ids) {
    if (!id.is_string()) continue;
    auto item = store.get(kQuoteRoutesLineItems, id.get<std::string>());
    // With A and its child B both selected, B is skipped here because A's tree already holds it,
    // so the result is one root. Roots keep the order of the ids, and ids with no stored item are
    // dropped.
    if (!item || selected.count(refId(*item, "parentLineItem"))) continue;
    roots.push_back(withChildren(std::move(*item)));
  }
  return roots;
}

// The shared files and photos named by the id lists, as records.
void putSharedFiles(DocumentStore& store, Json& doc) {
  // Both id lists are read from doc itself, so a caller must not remove them before this runs. A
  // missing list gives an empty array in the answer.
  Json files = Json::array();
  for (const Json& id : doc.value("assessmentFileUIDs", Json::array())) {
    if (!id.is_string()) continue;
    if (auto file = store.get("assessment-files", id.get<std::string>())) files.push_back(std::move(*file));
  }
  Json images = Json::array();
  for (const Json& id : doc.value("assessmentImageUIDs", Json::array())) {
    if (!id.is_string()) continue;
    if (auto image = store.get("assessment-images", id.get<std::string>())) {
      images.push_back(presentImage(store, std::move(*image)));
    }
  }
  doc["files"] = std::move(files);
  doc["images"] = std::move(images);
}

// The row of an assessment's list: counts from the contractor quotes of the request.
Json quoteRequestRow(DocumentStore& store, const Json& request) {
  const std::string id = request["id"].get<std::string>();
  int contractors = 0;
  int submitted = 0;
  for (const auto& quote : referring(store, kContractorQuotes, "quoteRequest", id)) {
    ++contractors;
    // An applied quote was submitted before, so it counts here too: with quotes in OPEN, SUBMITTED
    // and APPLIED the row shows 3 contractors and 2 submitted.
    if (quote.value("status", "") == "SUBMITTED" || quote.value("status", "") == "APPLIED") ++submitted;
  }
  Json row{{"uid", id},
           {"title", request.value("title", "")},
           {"status", request.value("status", "OPEN")},
           {"createdAt", request.value("createdAt", "")},
           {"contractorCount", contractors},
           {"submittedCount", submitted}};
  // The key is left out of the row until a quote has been applied.
  if (request.contains("appliedContractorQuoteUID")) row["appliedContractorQuoteUID"] = request["appliedContractorQuoteUID"];
  return row;
}

// The request is taken by value and filled in for the answer, so the stored record stays as it
// was.
Json quoteRequestDetail(DocumentStore& store, Json request) {
  Json quotes = Json::array();
  for (auto& quote : referring(store, kContractorQuotes, "quoteRequest", request["id"].get<std::string>())) {
    quote.erase("quoteRequest");
    // The reference alone is enough to submit prices on the open route, so this listing leaves it
    // out; the invite routes hand it out as part of a link.
    quote.erase("inviteRef");
    quotes.push_back(std::move(quote));
  }
  request["contractorQuotes"] = std::move(quotes);
  request["scopeLineItems"] = scopeTrees(store, request.value("lineItemUIDs", Json::array()));
  putSharedFiles(store, request);
  request.erase("assessment");
  return request;
}

void registerQuoteRequests(StandinServer& server) {
  DocumentStore* store = &server.store();
  const std::string assessment = R"(/go-api/assessments/([^/]+))";
  const std::string one = R"(/go-api/quote-requests/([^/]+))";
  const std::string contractorQuote = R"(/go-api/contractor-quotes/([^/]+))";

  server.addRoute("GET", assessment + "/quote-requests", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    Json rows = Json::array();
    for (const auto& request : referring(*store, kQuoteRequests, "assessment", p[0])) {
      rows.push_back(quoteRequestRow(*store, request));
    }
    StandinServer::sendJson(res, 200, Json{{"quoteRequests", std::move(rows)}});
  });
  server.addRoute("POST", assessment + "/quote-requests", RouteRule::assessment(Right::write),
                  [&server, store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    // Each check sends its own error, and || stops at the first failure, so one answer is sent.
    if (!validQuoteBody(*body, res) || !namesReadable(*store, server.rightsOf(req), *body, res)) return;
    auto made = stampedNew(*store, res, kQuoteRequests, std::move(*body));
    if (!made) return;
    Json request = std::move(*made);
    // These keys are set after the body was taken over, so a status or assessment sent by the
    // caller is overwritten.
    request["uid"] = request["id"];
    request["status"] = "OPEN";
    request["assessment"] = Json{{"id", p[0]}};
    store->put(kQuoteRequests, request["id"].get<std::string>(), request);
    StandinServer::sendJson(res, 201, request);
  });
  server.addRoute("GET", one, RouteRule::record(kQuoteRequests, Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto request = store->get(kQuoteRequests, p[0]);
    if (!request) return notFound(res, "quote request", p[0]);
    StandinServer::sendJson(res, 200, quoteRequestDetail(*store, std::move(*request)));
  });
  server.addRoute("PUT", one + "/attachments", RouteRule::record(kQuoteRequests, Right::write),
                  [&server, store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto request = store->get(kQuoteRequests, p[0]);
    if (!request) return notFound(res, "quote request", p[0]);
    if (!namesReadable(*store, server.rightsOf(req), *body, res)) return;
    // Both lists are replaced together: one the body leaves out becomes empty, so sending files
    // alone removes the photos.
    mergeInto(*request, Json{{"assessmentFileUIDs", body->value("assessmentFileUIDs", Json::array())},
                             {"assessmentImageUIDs", body->value("assessmentImageUIDs", Json::array())}});
    store->put(kQuoteRequests, p[0], *request);
    res.status = 204;
  });
  server.addRoute("DELETE", one, RouteRule::record(kQuoteRequests, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->remove(kQuoteRequests, p[0])) return notFound(res, "quote request", p[0]);
    // The contractor quotes go with the request. Their invite links then match no record, and the
    // submit route answers 404.
    for (const auto& quote : referring(*store, kContractorQuotes, "quoteRequest", p[0])) {
      store->remove(kContractorQuotes, quote["id"].get<std::string>());
    }
    res.status = 204;
  });
  server.addRoute("POST", one + "/close", RouteRule::record(kQuoteRequests, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto request = store->get(kQuoteRequests, p[0]);
    if (!request) return notFound(res, "quote request", p[0]);
    // Contractors who submit after this are refused with 409, because the submit route wants the
    // status OPEN.
    mergeInto(*request, Json{{"status", "CLOSED"}});
    store->put(kQuoteRequests, p[0], *request);
    StandinServer::sendJson(res, 200, Json{{"uid", p[0]}, {"status", "CLOSED"}});
  });
  server.addRoute("POST", one + "/contractors", RouteRule::record(kQuoteRequests, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!store->get(kQuoteRequests, p[0])) return notFound(res, "quote request", p[0]);
    if (!body->contains("name") || !(*body)["name"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "name is required");
    }
    // OPEN means no prices yet: apply refuses the quote until the submit route has set SUBMITTED.
    Json quote = stamped(Json{{"contractorName", (*body)["name"]}, {"status", "OPEN"}, {"inviteRef", newId()}});
    if (body->contains("email")) quote["contractorEmail"] = (*body)["email"];
    quote["quoteRequest"] = Json{{"id", p[0]}};
    const std::string id = quote["id"].get<std::string>();
    store->put(kContractorQuotes, id, quote);
    StandinServer::sendJson(res, 201, Json{{"contractorQuoteUID", id}, {"link", inviteLink(quote)}});
  });
  server.addRoute("DELETE", contractorQuote, RouteRule::record(kContractorQuotes, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->remove(kContractorQuotes, p[0])) return notFound(res, "contractor quote", p[0]);
    res.status = 204;
  });
  // One handler for resending and for reading the link. It creates no new reference, so links
  // handed out earlier keep working, and the two routes differ in the right they ask for.
  const auto invite = [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto quote = store->get(kContractorQuotes, p[0]);
    if (!quote) return notFound(res, "contractor quote", p[0]);
    StandinServer::sendJson(res, 200, Json{{"contractorQuoteUID", p[0]}, {"link", inviteLink(*quote)}});
  };
  server.addRoute("POST", contractorQuote + "/resend-invite", RouteRule::record(kContractorQuotes, Right::write), invite);
  server.addRoute("GET", contractorQuote + "/invite-link", RouteRule::record(kContractorQuotes, Right::read), invite);
  // Writes the quote's submitted prices into the assessment's line items; the request's quote
  // applied before is no longer marked as applied.
  server.addRoute("POST", contractorQuote + "/apply", RouteRule::record(kContractorQuotes, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto quote = store->get(kContractorQuotes, p[0]);
    if (!quote) return notFound(res, "contractor quote", p[0]);
    // APPLIED is allowed too, so applying the same quote again writes its prices once more, for
    // instance after line items were edited.
    if (quote->value("status", "") != "SUBMITTED" && quote->value("status", "") != "APPLIED") {
      return StandinServer::sendError(res, 409, "NOT_SUBMITTED", "the contractor has not submitted a quote");
    }
    const std::string requestId = refId(*quote, "quoteRequest");
    for (auto other : referring(*store, kContractorQuotes, "quoteRequest", requestId)) {
      // appliedAt marks the quote applied before. Taking it back to SUBMITTED lets it be applied
      // again later and lets its contractor submit new prices, which the submit route refuses for
      // APPLIED.
      if (other["id"] == p[0] || !other.contains("appliedAt")) continue;
      other.erase("appliedAt");
      other["status"] = "SUBMITTED";
      store->put(kContractorQuotes, other["id"].get<std::string>(), other);
    }
    // Line items are overwritten one by one; those the quote does not price keep what they had,
    // including prices from a quote applied earlier.
    if (quote->contains("quoteLines") && (*quote)["quoteLines"].is_array()) {
      for (const auto& line : (*quote)["quoteLines"]) {
        const std::string itemId = line.value("sourceLineItemUID", "");
        auto item = store->get(kQuoteRoutesLineItems, itemId);
        // An item deleted since the submission is skipped and the rest are still applied.
        if (!item) continue;
        Json prices = Json::object();
        for (const char* key : {"unitPrice", "quantity"}) {
          // Only the values the contractor gave are written. A line with unitPrice 10 and
          // totalPrice 50 sets the item's unitPrice to 10 and its cost to 50 and leaves the
          // quantity alone; the cost is not computed from the other two.
          if (line.contains(key)) prices[key] = line[key];
        }
        if (line.contains("totalPrice")) prices["cost"] = line["totalPrice"];
        mergeInto(*item, prices);
        store->put(kQuoteRoutesLineItems, itemId, *item);
      }
    }
    // The quote is marked after its prices were written, and the request then records which quote
    // is the applied one.
    mergeInto(*quote, Json{{"status", "APPLIED"}, {"appliedAt", nowIso8601()}});
    store->put(kContractorQuotes, p[0], *quote);
    if (auto request = store->get(kQuoteRequests, requestId)) {
      mergeInto(*request, Json{{"appliedContractorQuoteUID", p[0]}});
      store->put(kQuoteRequests, requestId, *request);
    }
    StandinServer::sendJson(res, 200, Json{{"applied", true}});
  });
}

// The list and the detail both start from this row. The id goes out as uid, while the assessment,
// the line item ids and the separate link reference are left out.
Json customerQuoteRow(const Json& quote) {
  Json row = quote;
  row["uid"] = quote["id"];
  row.erase("id");
  row.erase("lineItemUIDs");
  row.erase("assessment");
  row.erase("linkRef");
  return row;
}

// One quote in full: its line items as trees and its shared files and photos.
Json customerQuoteDetail(DocumentStore& store, const Json& quote) {
  Json detail = customerQuoteRow(quote);
  // Read from the stored quote, since the row no longer has the line item ids. The file and photo
  // ids are still in the row, where putSharedFiles looks for them.
  detail["lineItems"] = scopeTrees(store, quote.value("lineItemUIDs", Json::array()));
  putSharedFiles(store, detail);
  return detail;
}

void registerCustomerQuotes(StandinServer& server) {
  DocumentStore* store = &server.store();
  const std::string assessment = R"(/go-api/assessments/([^/]+))";
  const std::string one = R"(/go-api/customer-quotes/([^/]+))";

  server.addRoute("GET", assessment + "/customer-quotes", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    Json rows = Json::array();
    for (const auto& quote : referring(*store, kCustomerQuotes, "assessment", p[0])) {
      rows.push_back(customerQuoteRow(quote));
    }
    StandinServer::sendJson(res, 200, Json{{"customerQuotes", std::move(rows)}});
  });
  server.addRoute("POST", assessment + "/customer-quotes", RouteRule::assessment(Right::write),
                  [&server, store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    if (!validQuoteBody(*body, res) || !namesReadable(*store, server.rightsOf(req), *body, res)) return;
    if (!body->contains("customerName") || !(*body)["customerName"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "customerName is required");
    }
    auto made = stampedNew(*store, res, kCustomerQuotes, std::move(*body));
    if (!made) return;
    Json quote = std::move(*made);
    quote["uid"] = quote["id"];
    // Set after the body is taken over, so a status or revision number sent by the caller does not
    // count.
    quote["status"] = "DRAFT";
    quote["revision"] = 1;
    quote["assessment"] = Json{{"id", p[0]}};
    store->put(kCustomerQuotes, quote["id"].get<std::string>(), quote);
    StandinServer::sendJson(res, 201, quote);
  });
  server.addRoute("GET", one, RouteRule::record(kCustomerQuotes, Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto quote = store->get(kCustomerQuotes, p[0]);
    if (!quote) return notFound(res, "customer quote", p[0]);
    StandinServer::sendJson(res, 200, customerQuoteDetail(*store, *quote));
  });
  const auto send = [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto quote = store->get(kCustomerQuotes, p[0]);
    if (!quote) return notFound(res, "customer quote", p[0]);
    // Every send or resend gives the customer a fresh link; the previous one stops working.
    const std::string linkRef = newId();
    const std::string link = customerLink(linkRef);
    // SENT is the one status the customer's accept and decline routes take. linkRef is what they
    // search by, and link holds the same reference as a full address.
    mergeInto(*quote, Json{{"status", "SENT"}, {"sentAt", nowIso8601()}, {"link", link}, {"linkRef", linkRef}});
    store->put(kCustomerQuotes, p[0], *quote);
    StandinServer::sendJson(res, 200, Json{{"uid", p[0]}, {"status", "SENT"}, {"link", link}});
  };
  server.addRoute("POST", one + "/send", RouteRule::record(kCustomerQuotes, Right::write), send);
  server.addRoute("POST", one + "/resend", RouteRule::record(kCustomerQuotes, Right::write), send);
  server.addRoute("POST", one + "/revise", RouteRule::record(kCustomerQuotes, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto quote = store->get(kCustomerQuotes, p[0]);
    if (!quote) return notFound(res, "customer quote", p[0]);
    // The revision starts as a full copy, so title, customer, line items and files carry over.
    // What belongs to the old sending and answer is erased, and so is the id, for the copy must be
    // stored beside the old quote, not over it.
    Json revision = *quote;
    revision.erase("id");
    revision.erase("uid");
    revision.erase("sentAt");
    revision.erase("link");
    revision.erase("linkRef");
    revision.erase("respondedAt");
    revision.erase("declineReason");
    revision = stamped(revision);
    revision["status"] = "DRAFT";
    // Revision 1 gives 2; a quote without a number counts as 1.
    revision["revision"] = quote->value("revision", 1) + 1;
    // The old quote keeps its link, but the customer routes refuse it with 409 because it is no
    // longer SENT.
    mergeInto(*quote, Json{{"status", "SUPERSEDED"}});
    store->put(kCustomerQuotes, p[0], *quote);
    store->put(kCustomerQuotes, revision["id"].get<std::string>(), revision);
    StandinServer::sendJson(res, 201, Json{{"uid", revision["id"]}});
  });
  server.addRoute("POST", one + "/cancel", RouteRule::record(kCustomerQuotes, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto quote = store->get(kCustomerQuotes, p[0]);
    if (!quote) return notFound(res, "customer quote", p[0]);
    mergeInto(*quote, Json{{"status", "CANCELLED"}});
    // Without the reference the customer's link matches no quote and gets 404.
    quote->erase("link");
    quote->erase("linkRef");
    store->put(kCustomerQuotes, p[0], *quote);
    res.status = 204;
  });

  // The project-management project made from an assessment once a quote is won.
  server.addRoute("GET", assessment + "/project", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    const auto projects = referring(*store, kProjects, "assessment", p[0]);
    // Having no project is a normal answer: 200 with null, not 404.
    StandinServer::sendJson(res, 200, Json{{"project", projects.empty() ? Json() : projects.front()}});
  });
  server.addRoute("POST", assessment + "/project", RouteRule::assessment(Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto assessmentDoc = store->get("assessments", p[0]);
    if (!assessmentDoc) return notFound(res, "assessment", p[0]);
    const auto existing = referring(*store, kProjects, "assessment", p[0]);
    // A repeated call returns the project already there with 200 instead of making another; 201 is
    // for a new one.
    if (!existing.empty()) return StandinServer::sendJson(res, 200, existing.front());
    Json project = stamped(Json{{"name", assessmentDoc->value("name", "Project")}, {"status", "BACKLOG"}});
    project["assessment"] = Json{{"id", p[0]}};
    store->put(kProjects, project["id"].get<std::string>(), project);
    StandinServer::sendJson(res, 201, project);
  });
}

}  // namespace

// Quote requests to contractors with their contractor quotes (invite, apply), customer quotes
// (send, revise, cancel) and the project made from an assessment.
void registerQuoteRoutes(StandinServer& server) {
  // The open link routes are registered here as well, so setting up quotes takes this one call.
  registerQuoteRequests(server);
  registerCustomerQuotes(server);
  registerQuoteLinkRoutes(server);
}

}  // namespace standin
