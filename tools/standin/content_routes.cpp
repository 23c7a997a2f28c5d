/*
 * Registers the `/go-api` routes for photos, damage items, measurement results, annotations, line
 * items and PDF pages on a StandinServer. The handlers share the server's DocumentStore and follow
 * one path: check the bearer token, read the body if there is one, load the record, check rights,
 * write, then answer with JSON. Records point at each other through small references, so a result
 * and its annotations are split by storeResult on writing and joined again by readResult on
 * reading. Line items pass through priceLineItem on creation and batch edit, and scopeTotals later
 * adds up the stored figures. Rights come either from the RouteRule given with the route or, for
 * rules marked inHandler, from checks inside the handler.
 */
#include <algorithm>
#include <cstdlib>
#include <functional>

#include "tools/standin/printed_scale.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// These names are the store's collection keys, and registerCrud also builds its URL from the one
// it is given. Changing one would move such a route as well as the data, while the paths spelled
// out in registerContentRoutes would stay as they are.
constexpr const char* kImages = "assessment-images";
constexpr const char* kDamageItems = "damage-items";
constexpr const char* kResults = "image-measurement-results";
constexpr const char* kAnnotations = "annotations";
constexpr const char* kLineItems = "line-items";
constexpr const char* kPdfPages = "pdf-pages";

// A measurement result keeps its annotations as records of their own; the result lists their ids.
// An annotation's id that another result's annotation holds is not taken over: the annotation gets
// an id of its own.
Json storeResult(DocumentStore& store, Json doc) {
  // A document without an annotation list skips the split and keeps whatever "annotationIds" it
  // already has, so a patch of other fields leaves the links alone.
  if (doc.contains("annotations") && doc["annotations"].is_array()) {
    Json ids = Json::array();
    for (const auto& entry : doc["annotations"]) {
      if (!entry.is_object()) continue;
      Json annotation = stamped(entry);
      const auto taken = store.get(kAnnotations, annotation["id"].get<std::string>());
      // If the holder is this same result, the id is kept and the annotation is overwritten in
      // place.
      if (taken && refId(*taken, "imageMeasurementResult") != doc["id"].get<std::string>()) {
        annotation["id"] = newId();
      }
      // The back reference lets a result's annotations be found with referring() even after the
      // result itself is gone.
      annotation["imageMeasurementResult"] = refTo(doc);
      store.put(kAnnotations, annotation["id"].get<std::string>(), annotation);
      ids.push_back(annotation["id"]);
    }
    // The id list is built afresh in the order given and takes the place of the full annotations,
    // so each annotation's content lives in one record only.
    doc["annotationIds"] = std::move(ids);
    doc.erase("annotations");
  }
  store.put(kResults, doc["id"].get<std::string>(), doc);
  return doc;
}

// The reverse of storeResult: it turns the id list back into full annotations. It works on its own
// copy, so the stored result keeps its "annotationIds". The answer has an "annotations" list even
// when there is nothing to put in it.
Json readResult(DocumentStore& store, Json doc) {
  Json annotations = Json::array();
  if (doc.contains("annotationIds")) {
    for (const auto& id : doc["annotationIds"]) {
      // An id whose annotation has been deleted is passed over, which is why deleting an
      // annotation does not have to edit the result's list.
      if (auto annotation = store.get(kAnnotations, id.get<std::string>())) {
        annotation->erase("imageMeasurementResult");
        annotations.push_back(std::move(*annotation));
      }
    }
    doc.erase("annotationIds");
  }
  doc["annotations"] = std::move(annotations);
  return doc;
}

// A result can name its photo as a nested reference or as a plain "assessmentImageId". The nested
// one wins, and the answer is empty when neither is there.
std::string imageOfResult(const Json& doc) {
  std::string id = refId(doc, "assessmentImage");
  if (id.empty() && doc.contains("assessmentImageId") && doc["assessmentImageId"].is_string()) {
    id = doc["assessmentImageId"].get<std::string>();
  }
  return id;
}

// cost = quantity × unit price × (1 − discount) ÷ (1 − margin), when both figures are numbers: the
// margin is a share of the selling price (a margin of 1 or more prices the item at 0).
void priceLineItem(Json& item) {
  const auto num = [&](const char* key, double fallback) {
    return item.contains(key) && item[key].is_number() ? item[key].get<double>() : fallback;
  };
  // Without both figures the item is left untouched, so a cost that came with the document stays,
  // as for a group priced as a whole.
  if (!item.contains("quantity") || !item["quantity"].is_number() || !item.contains("unitPrice") ||
      !item["unitPrice"].is_number()) {
    return;
  }
  // Worked example: quantity 10, unit price 5, discount 0.1 and margin 0.25 give 50 before margin
  // and 50 × 0.9 ÷ 0.75 = 60 as cost. The 50 has neither discount nor margin in it.
  const double before = num("quantity", 0) * num("unitPrice", 0);
  item["costBeforeMargin"] = before;
  const double keep = 1 - num("margin", 0);
  // The test on keep prevents a division by zero at a margin of 1 and a negative cost above it.
  item["cost"] = keep > 0 ? before * (1 - num("discount", 0)) / keep : 0.0;
}

// The totals of an assessment's line items: the cost of the top-level items (a top-level item's
// stored cost covers what is under it), and the cost before margin of every item below the root,
// each once, groups' children included (the items store their own figures only).
struct ScopeTotals {
  double cost = 0;
  double beforeMargin = 0;
};

// The two sums run over different sets of items. A top-level group with cost 100 and no figure
// before margin, holding two children with 40 and 30 before margin, gives cost 100 and
// beforeMargin 70. Figures that are missing or not numbers add nothing.
ScopeTotals scopeTotals(const std::vector<Json>& items) {
  ScopeTotals totals;
  for (const Json& item : items) {
    if (refId(item, "parentLineItem").empty() && item.contains("cost") && item["cost"].is_number()) {
      totals.cost += item["cost"].get<double>();
    }
    if (item.contains("costBeforeMargin") && item["costBeforeMargin"].is_number()) {
      totals.beforeMargin += item["costBeforeMargin"].get<double>();
    }
  }
  return totals;
}

// `onCreate` completes a new document before it is stored; `present` turns the stored document
// into the answer (nested references are kept as {"id"} in the store and answered in full).
void registerCrud(StandinServer& server, const std::string& collection, const std::string& what,
                  std::function<Json(Json)> onCreate = {}, std::function<Json(DocumentStore&, Json)> present = {}) {
  // The handlers run long after this function has returned, so they capture the store pointer and
  // copies of the strings and callbacks. The server is captured by reference and must outlive its
  // routes.
  DocumentStore* store = &server.store();
  const std::string path = "/go-api/" + collection;
  server.addRoute("POST", path, RouteRule::inHandler(), [&server, store, collection, onCreate, present](
                                                           const Request& req, Response& res, const Params&) {
    // The helpers that take `res` write the error answer themselves, so a handler just returns
    // when one of them fails.
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    Json doc = stamped(*body);
    // Completion comes before the rights check and the write, so the document that is checked is
    // exactly the one stored. An empty onCreate counts as false and is skipped.
    if (onCreate) doc = onCreate(std::move(doc));
    // The new record keeps its maker; a caller-chosen id replaces a record only within the caller's rights.
    const AccessRules rights = server.rightsOf(req);
    // The look-up has to come before put: afterwards the id would be found each time, and a new
    // record could not be told from a replaced one.
    const auto existing = store->get(collection, doc["id"].get<std::string>());
    if (!mayStore(rights, res, collection, doc, existing)) return;
    store->put(collection, doc["id"].get<std::string>(), doc);
    if (!existing) rights.noteMaker(collection, doc["id"].get<std::string>());
    // Without a `present` callback the answer is the document as stored.
    StandinServer::sendJson(res, 201, present ? present(*store, std::move(doc)) : doc);
  });
  server.addRoute("DELETE", path + "/([^/]+)", RouteRule::record(collection, Right::write),
                  [&server, store, collection, what](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->remove(collection, p[0])) return notFound(res, what, p[0]);
    // The maker's entry goes with the record, so a later record under the same id does not inherit
    // the earlier maker. It is dropped only after a removal that succeeded.
    server.rightsOf(req).forgetMaker(collection, p[0]);
    res.status = 204;
  });
}

}  // namespace

// Photos, damage items, measurement results with their annotations, line items (with the
// annotation links and the batch edit) and PDF page records.
void registerContentRoutes(StandinServer& server) {
  DocumentStore* store = &server.store();

  // Photos: a new one starts NOT_STARTED; a created or changed photo is answered with its stored
  // object and assessment; one photo is answered with its damage items and results.
  registerCrud(
      server, kImages, "assessment image",
      [](Json doc) {
        if (!doc.contains("status")) doc["status"] = "NOT_STARTED";
        return doc;
      },
      presentImage);
  server.addRoute("PATCH", R"(/go-api/assessment-images/([^/]+))", RouteRule::record(kImages, Right::write),
                  [&server, store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto doc = store->get(kImages, p[0]);
    if (!doc) return notFound(res, "assessment image", p[0]);
    // The copy is taken before the merge because mayStore needs both states: the record as it was
    // and as it would become.
    const Json before = *doc;
    mergeInto(*doc, *body);
    // The check sits between merge and put, so a refused change alters only the local copy and the
    // store keeps the old photo.
    if (!mayStore(server.rightsOf(req), res, kImages, *doc, before)) return;
    store->put(kImages, p[0], *doc);
    StandinServer::sendJson(res, 200, presentImage(*store, std::move(*doc)));
  });
  server.addRoute("GET", R"(/go-api/assessment-images/([^/]+))", RouteRule::record(kImages, Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = store->get(kImages, p[0]);
    if (!doc) return notFound(res, "assessment image", p[0]);
    // The two lists are added to the local copy for this answer only; nothing is written back to
    // the photo's record.
    Json damage = Json::array();
    for (auto& item : referring(*store, kDamageItems, "assessmentImage", p[0])) damage.push_back(std::move(item));
    (*doc)["damageItems"] = std::move(damage);
    Json results = Json::array();
    // All results are scanned through imageOfResult rather than looked up with referring(), since
    // a result may name its photo in either of two ways.
    for (auto& result : store->list(kResults)) {
      if (imageOfResult(result) == p[0]) results.push_back(readResult(*store, std::move(result)));
    }
    (*doc)["imageMeasurementResults"] = std::move(results);
    StandinServer::sendJson(res, 200, *doc);
  });

  // Damage items of one photo of an assessment.
  registerCrud(server, kDamageItems, "damage item");
  server.addRoute("GET", R"(/go-api/assessments/([^/]+)/damage-items)", RouteRule::assessment(Right::read),
                  [&server, store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    // The parameter is optional: when it is missing the value is an empty string, and the photo
    // filter below is skipped.
    const std::string imageId = req.get_param_value("imageId");
    const AccessRules rights = server.rightsOf(req);
    Json items = Json::array();
    for (auto& item : store->list(kDamageItems)) {
      // The route's rule covers the assessment only, so each item is also checked by itself. Items
      // the caller may not read are left out silently.
      if (rights.onRecord(kDamageItems, item) < Right::read) continue;
      const std::string assessment = refId(item, "assessment");
      // An item that names no assessment passes this test and is then held back only by the photo
      // filter. An item of another assessment is dropped.
      if (!assessment.empty() && assessment != p[0]) continue;
      if (!imageId.empty() && refId(item, "assessmentImage") != imageId) continue;
      items.push_back(std::move(item));
    }
    StandinServer::sendJson(res, 200, Json{{"damageItems", std::move(items)}});
  });

  // Measurement results and their annotations.
  server.addRoute("GET", R"(/go-api/assessment-images/([^/]+)/image-measurement-results)", RouteRule::record(kImages, Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!requireBearer(req, res)) return;
                    Json results = Json::array();
                    for (auto& result : store->list(kResults)) {
                      if (imageOfResult(result) == p[0]) results.push_back(readResult(*store, std::move(result)));
                    }
                    // The answer here is a bare list, not an object with a named field as for
                    // damage items.
                    StandinServer::sendJson(res, 200, results);
                  });
  // This route is written out instead of using registerCrud because storing a result also has to
  // split off its annotations.
  server.addRoute("POST", "/go-api/image-measurement-results", RouteRule::inHandler(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    Json doc = stamped(*body);
    if (!doc.contains("status")) doc["status"] = "SUCCEEDED";
    const AccessRules rights = server.rightsOf(req);
    const auto existing = store->get(kResults, doc["id"].get<std::string>());
    // The check must come before storeResult, which starts writing annotation records at once.
    if (!mayStore(rights, res, kResults, doc, existing)) return;
    if (!existing) rights.noteMaker(kResults, doc["id"].get<std::string>());
    // Reading back what was just stored gives the caller the final annotation ids, including new
    // ones given where an id was already taken.
    StandinServer::sendJson(res, 201, readResult(*store, storeResult(*store, doc)));
  });
  server.addRoute("GET", R"(/go-api/image-measurement-results/([^/]+))", RouteRule::record(kResults, Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = store->get(kResults, p[0]);
    if (!doc) return notFound(res, "measurement result", p[0]);
    StandinServer::sendJson(res, 200, readResult(*store, std::move(*doc)));
  });
  server.addRoute("PATCH", R"(/go-api/image-measurement-results/([^/]+))", RouteRule::record(kResults, Right::write),
                  [&server, store](const Request& req, Response& res, const Params& p) {
                    if (!requireBearer(req, res)) return;
                    auto body = objectBody(req, res);
                    if (!body) return;
                    auto doc = store->get(kResults, p[0]);
                    if (!doc) return notFound(res, "measurement result", p[0]);
                    // The change is first tried on a copy, so that `doc` still holds the stored
                    // state when mayStore compares the two.
                    Json moved = *doc;
                    mergeInto(moved, *body);
                    if (!mayStore(server.rightsOf(req), res, kResults, moved, *doc)) return;
                    if (body->contains("annotations")) {
                      // The given annotations replace the old ones.
                      for (const auto& annotation : referring(*store, kAnnotations, "imageMeasurementResult", p[0])) {
                        // The old records go before storeResult writes the new ones. Otherwise
                        // annotations missing from the new list would stay in the store, still
                        // pointing at this result. Ids that are used again are free by then and
                        // are kept.
                        store->remove(kAnnotations, annotation["id"].get<std::string>());
                      }
                      doc->erase("annotationIds");
                    }
                    // A body without "annotations" leaves "annotationIds" in place here, so the
                    // answer still shows the existing annotations.
                    mergeInto(*doc, *body);
                    StandinServer::sendJson(res, 200, readResult(*store, storeResult(*store, *doc)));
                  });
  server.addRoute("DELETE", R"(/go-api/image-measurement-results/([^/]+))", RouteRule::record(kResults, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!requireBearer(req, res)) return;
                    if (!store->remove(kResults, p[0])) return notFound(res, "measurement result", p[0]);
                    // The annotations are found by their own back reference, so this works
                    // although the result has already been removed.
                    for (const auto& annotation : referring(*store, kAnnotations, "imageMeasurementResult", p[0])) {
                      store->remove(kAnnotations, annotation["id"].get<std::string>());
                    }
                    res.status = 204;
                  });
  server.addRoute("PATCH", R"(/go-api/annotations/([^/]+))", RouteRule::record(kAnnotations, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto doc = store->get(kAnnotations, p[0]);
    if (!doc) return notFound(res, "annotation", p[0]);
    // The link to the owning result is taken out of the change, so a patch cannot move an
    // annotation to another result.
    body->erase("imageMeasurementResult");
    mergeInto(*doc, *body);
    store->put(kAnnotations, p[0], *doc);
    // This must follow the put: the stored record needs the back reference, and only the answer
    // leaves it out.
    doc->erase("imageMeasurementResult");
    StandinServer::sendJson(res, 200, *doc);
  });
  server.addRoute("DELETE", R"(/go-api/annotations/([^/]+))", RouteRule::record(kAnnotations, Right::write),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->remove(kAnnotations, p[0])) return notFound(res, "annotation", p[0]);
    res.status = 204;
  });

  // Line items: priced on every write; links to annotations kept under "annotationIds".
  registerCrud(server, kLineItems, "line item", [](Json doc) {
    // Approval defaults to false when the caller gives none, and pricing then runs on the
    // completed item.
    if (!doc.contains("approved")) doc["approved"] = false;
    priceLineItem(doc);
    return doc;
  });
  // One handler serves both routes, with `linked` telling a POST from a DELETE. The inner lambda
  // copies the flag and the store pointer, as the outer call is over when requests arrive.
  auto link = [&server, store](bool linked) {
    return [&server, store, linked](const Request& req, Response& res, const Params& p) {
      if (!requireBearer(req, res)) return;
      auto item = store->get(kLineItems, p[0]);
      if (!item) return notFound(res, "line item", p[0]);
      // Only linking asks for a right on the annotation. A link can be taken off without one.
      if (linked && server.rightsOf(req).onRecord(kAnnotations, p[1]) < Right::read) {
        return notFound(res, "annotation", p[1]);
      }
      Json ids = item->value("annotationIds", Json::array());
      // The id is first filtered out and then added again if linking, so repeating a call never
      // makes a duplicate. Linking "a" to ["a", "b"] gives ["b", "a"], and unlinking it gives
      // ["b"].
      Json kept = Json::array();
      for (const auto& id : ids) {
        if (id != p[1]) kept.push_back(id);
      }
      if (linked) kept.push_back(p[1]);
      (*item)["annotationIds"] = kept;
      // The item's measurement references follow the links.
      Json refs = Json::array();
      // References to other annotations are kept as they are. When linking, an earlier reference
      // to this annotation is replaced by a new one that holds only the id.
      for (const auto& ref : item->value("measurementRefs", Json::array())) {
        if (!ref.is_object() || ref.value("annotationId", std::string()) != p[1]) refs.push_back(ref);
      }
      if (linked) refs.push_back(Json{{"annotationId", p[1]}});
      (*item)["measurementRefs"] = refs;
      store->put(kLineItems, p[0], *item);
      StandinServer::sendJson(res, 200, Json{{"linked", linked}, {"lineItemId", p[0]}, {"annotationId", p[1]}});
    };
  };
  server.addRoute("POST", R"(/go-api/line-items/([^/]+)/annotations/([^/]+))", RouteRule::record(kLineItems, Right::write), link(true));
  server.addRoute("DELETE", R"(/go-api/line-items/([^/]+)/annotations/([^/]+))", RouteRule::record(kLineItems, Right::write), link(false));
  // The batch edit applies every change or none.
  server.addRoute("PUT", "/go-api/line-items/batch-edit", RouteRule::inHandler(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!body->contains("items") || !(*body)["items"].is_array()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "items must be a list");
    }
    // The work is done in two passes. The first checks each change and collects it with its item,
    // and the second writes. Every refusal returns from the first pass, before anything has been
    // stored.
    std::vector<std::pair<Json, Json>> edits;
    const AccessRules rights = server.rightsOf(req);
    for (const auto& change : (*body)["items"]) {
      if (!change.is_object() || !change.contains("uid") || !change["uid"].is_string()) {
        return StandinServer::sendError(res, 400, "INVALID_BODY", "every change needs a uid");
      }
      const std::string uid = change["uid"].get<std::string>();
      auto item = store->get(kLineItems, uid);
      // A missing item and one the caller may not read get the same "not found", so the answer
      // does not reveal that the item exists. An item that can be read but not written gets a 403.
      const Right right = item ? rights.onRecord(kLineItems, *item) : Right::none;
      if (right < Right::read) return notFound(res, "line item", uid);
      if (right < Right::write) {
        return StandinServer::sendError(res, 403, "FORBIDDEN", "your role does not allow changing line item " + uid);
      }
      // Where the change moves the item (its assessment, its parent) must be the caller's too.
      Json moved = *item;
      for (auto it = change.begin(); it != change.end(); ++it) {
        // "uid" and "id" say which item is meant and are not fields to change. The second pass
        // skips them too.
        if (it.key() != "uid" && it.key() != "id") moved[it.key()] = it.value();
      }
      // A null parent means the item becomes top-level. The key is removed here as in the second
      // pass, so the rights check sees the same parent that will be stored.
      if (moved.contains("parentLineItem") && moved["parentLineItem"].is_null()) moved.erase("parentLineItem");
      if (!mayStore(rights, res, kLineItems, moved, *item)) return;
      edits.emplace_back(std::move(*item), change);
    }
    Json items = Json::array();
    for (auto& [item, change] : edits) {
      // Each field is replaced as a whole by the given value; nested objects are not merged.
      for (auto it = change.begin(); it != change.end(); ++it) {
        if (it.key() == "uid" || it.key() == "id") continue;
        if (it.key() == "parentLineItem" && it.value().is_null()) {
          item.erase("parentLineItem");
          continue;
        }
        // An approval is recorded as the caller's entry; withdrawing it empties the list.
        if (it.key() == "approved" && it.value().is_boolean()) {
          const std::string now = nowIso8601();
          const Json caller = callerUser(*store, req);
          Json approver{{"id", caller.value("id", std::string())}};
          // Only the name and mail fields the caller's user record really has are copied, so the
          // approver entry has no empty placeholders.
          for (const char* key : {"firstName", "lastName", "email"}) {
            if (caller.contains(key)) approver[key] = caller[key];
          }
          item["approvedBy"] = it.value().get<bool>()
                                   ? Json::array({Json{{"user", approver}, {"createdAt", now}, {"updatedAt", now}}})
                                   : Json::array();
        }
        item[it.key()] = it.value();
      }
      item["updatedAt"] = nowIso8601();
      // Pricing waits until all fields of the change are in, so a new quantity and a new unit
      // price in one change are used together.
      priceLineItem(item);
      store->put(kLineItems, item["id"].get<std::string>(), item);
      items.push_back(item);
    }
    StandinServer::sendJson(res, 200, Json{{"items", std::move(items)}});
  });

  // An assessment's scope: every line item (in creation order) with its children listed under
  // "childLineItems", the items grouped by their header, and the totals of the top-level items.
  const std::string scope = R"(/go-api/assessments/([^/]+))";
  server.addRoute("GET", scope + "/line-items-tree", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    // An unknown assessment is a 404, while a known one without line items gets empty lists and
    // zero totals.
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    std::vector<Json> items = referring(*store, kLineItems, "assessment", p[0]);
    const ScopeTotals totals = scopeTotals(items);
    Json all = Json::array();
    std::vector<std::pair<std::string, Json>> groups;
    // The loop works on a copy of each item, so `items` stays complete for the search for children
    // and for the count at the end.
    for (Json item : items) {
      const std::string id = item["id"].get<std::string>();
      Json children = Json::array();
      for (const auto& other : items) {
        // Children are listed by id only. Their full records appear in "allItems" as entries of
        // their own.
        if (refId(other, "parentLineItem") == id) children.push_back(Json{{"id", other["id"]}});
      }
      item["childLineItems"] = std::move(children);
      const std::string header = item.value("location", std::string());
      // Groups stand in the order in which their location first appears. Locations "Roof", none,
      // "Roof" give "Roof" with key 0 and two items, then a null header with key 1 and one item.
      auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == header; });
      if (group == groups.end()) {
        groups.emplace_back(header, Json::array());
        // Adding to the vector may move its contents and make the iterator invalid, so it is set
        // again to the new last group.
        group = groups.end() - 1;
      }
      // The group takes a copy first, because the next line moves the item away.
      group->second.push_back(item);
      all.push_back(std::move(item));
    }
    Json headerGroups = Json::array();
    for (std::size_t i = 0; i < groups.size(); ++i) {
      headerGroups.push_back(Json{{"headerPath", groups[i].first.empty() ? Json() : Json(groups[i].first)},
                                  {"headerKey", static_cast<int>(i)},
                                  {"items", groups[i].second}});
    }
    StandinServer::sendJson(res, 200,
                            Json{{"headerGroups", std::move(headerGroups)},
                                 {"allItems", std::move(all)},
                                 {"totalCount", items.size()},
                                 {"totalCost", totals.cost},
                                 {"totalCostBeforeMargin", totals.beforeMargin}});
  });
  // Gives count and cost without the items themselves. Both come from the same query and sum as
  // the tree, so they match its "totalCount" and "totalCost".
  server.addRoute("GET", scope + "/line-items-fingerprint", RouteRule::assessment(Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    if (!store->get("assessments", p[0])) return notFound(res, "assessment", p[0]);
    const std::vector<Json> items = referring(*store, kLineItems, "assessment", p[0]);
    StandinServer::sendJson(res, 200, Json{{"count", items.size()}, {"totalCost", scopeTotals(items).cost}});
  });

  // PDF page records and their look-up by file and page number. A page read by id carries its
  // measurement results in full (with their annotations).
  server.addRoute("GET", R"(/go-api/pdf-pages/([^/]+))", RouteRule::record(kPdfPages, Right::read),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto doc = store->get(kPdfPages, p[0]);
    if (!doc) return notFound(res, "PDF page", p[0]);
    Json results = Json::array();
    for (auto& result : store->list(kResults)) {
      // A result can point at its page through a nested reference or a plain "pdfPageId"; either
      // one is enough.
      if (refId(result, "pdfPage") == p[0] || result.value("pdfPageId", std::string()) == p[0]) {
        results.push_back(readResult(*store, std::move(result)));
      }
    }
    (*doc)["imageMeasurementResults"] = std::move(results);
    StandinServer::sendJson(res, 200, *doc);
  });
  registerCrud(server, kPdfPages, "PDF page", [](Json doc) {
    if (!doc.contains("status")) doc["status"] = "NOT_STARTED";
    return doc;
  });
  server.addRoute("GET", R"(/go-api/assessment/([^/]+)/file/([^/]+)/page/([0-9]+))", RouteRule::record("assessment-files", Right::read, 1),
                  [store](const Request& req, Response& res, const Params& p) {
                    if (!requireBearer(req, res)) return;
                    // The route's pattern lets only digits through, so no sign or letter can reach
                    // stoll.
                    const long long number = std::stoll(p[2]);
                    for (const auto& doc : referring(*store, kPdfPages, "assessmentFile", p[1])) {
                      // Pages whose number is missing or not an integer are passed over, which
                      // also makes the typed read that follows valid.
                      if (!doc.contains("pageNumber") || !doc["pageNumber"].is_number_integer() ||
                          doc["pageNumber"].get<long long>() != number) {
                        continue;
                      }
                      Json results = Json::array();
                      for (auto& result : store->list(kResults)) {
                        if (refId(result, "pdfPage") == doc["id"].get<std::string>() ||
                            result.value("pdfPageId", std::string()) == doc["id"].get<std::string>()) {
                          // This look-up lists results as references only, unlike the read by page
                          // id, which fills them in.
                          results.push_back(refTo(result));
                        }
                      }
                      // The dotted names are literal flat keys, not nested objects. Scale and
                      // paper format are null when the page has none.
                      Json page = {{"uid", doc["id"]},
                                   {"PDFPage.pageNumber", doc["pageNumber"]},
                                   {"PDFPage.scaleDenominator", doc.value("scaleDenominator", Json())},
                                   {"PDFPage.paperFormat", doc.value("paperFormat", Json())},
                                   {"PDFPage.imageMeasurementResults", results}};
                      // The first page record with the number is the answer. The "not found" after
                      // the loop is reached only when none matched.
                      return StandinServer::sendJson(res, 200, Json{{"page", page}});
                    }
                    notFound(res, "PDF page " + p[2] + " of file", p[1]);
                  });
  // Reading the drawing scale of a page: as the service does, from the page's own text ("SCALE
  // 1:100 @ A3", "Scale 1:200"); the sheet is the one the text names, else the one of the page's
  // size. A page without a printed scale reports none found.
  ObjectStore* objects = &server.objects();
  server.addRoute("POST", R"(/go-api/assessment/([^/]+)/file/([^/]+)/page/([0-9]+)/extract-scale)",
                  RouteRule::record("assessment-files", Right::read, 1),
                  [store, objects](const Request& req, Response& res, const Params& p) {
                    if (!requireBearer(req, res)) return;
                    const auto file = store->get("assessment-files", p[1]);
                    // A file that belongs to another assessment is answered like one that does not
                    // exist.
                    if (!file || refId(*file, "assessment") != p[0]) return notFound(res, "Assessment file", p[1]);
                    Json object = file->value("file", Json());
                    // The file's object may be given inline with its key or only by id. In the
                    // second case its record is fetched, and if that is gone the object becomes
                    // null and the checks below leave `bytes` empty.
                    if (object.is_object() && !object.contains("key") && object.contains("id") && object["id"].is_string()) {
                      object = store->get("s3-objects", object["id"].get<std::string>()).value_or(Json());
                    }
                    std::optional<std::string> bytes;
                    if (object.is_object() && object.value("bucket", Json()).is_string() &&
                        object.value("key", Json()).is_string()) {
                      bytes = objects->get(object["bucket"].get<std::string>(), object["key"].get<std::string>());
                    }
                    const long long number = std::stoll(p[2]);
                    // The upper limit is tested before the cast, so the page number fits an int.
                    // With no bytes or too high a number the page is not read at all.
                    const std::optional<PdfPageText> page =
                        bytes && number <= 100000 ? readPdfPage(*bytes, static_cast<int>(number)) : std::nullopt;
                    if (!page) {
                      // A page that cannot be read, like one without a scale, is answered with
                      // status 200 and "success" false, so callers must look at that field and not
                      // at the status.
                      return StandinServer::sendJson(
                          res, 200, Json{{"success", false}, {"error", "The page could not be read from the file"}});
                    }
                    const std::optional<PrintedScale> printed = findPrintedScale(page->text);
                    if (!printed) {
                      return StandinServer::sendJson(res, 200,
                                                     Json{{"success", false}, {"error", "No scale found on the page"}});
                    }
                    // With "1:100 @ A3" the sheet is A3 whatever the page measures. With "1:200"
                    // alone it comes from the page's width and height, and it is null if no sheet
                    // is found for them.
                    const std::optional<std::string> sheet =
                        printed->paperFormat ? printed->paperFormat : sheetOfSize(page->widthMm, page->heightMm);
                    StandinServer::sendJson(
                        res, 200,
                        Json{{"success", true},
                             {"page_size_mm", Json{{"width", page->widthMm}, {"height", page->heightMm}}},
                             {"scale_denominator", printed->denominator},
                             {"scale_string", printed->text},
                             {"paper_format", sheet ? Json(*sheet) : Json()},
                             {"confidence", 90},
                             {"description", "Scale read from the text printed on the page"}});
                  });
}

}  // namespace standin
