/*
 * Serves the rate book over HTTP from one store collection in which products carry an owner
 * string, "user:" or "company:" plus an id. Handlers first require a bearer, and those that touch
 * products then work out the owner from the caller and the requested scope. Changes to company
 * rates also need a rights check, which must pass before anything is written. Replies that return
 * products drop the owner, so it stays an internal key. An uploaded sheet is read, turned into
 * products and stored under a single owner.
 */
#include <algorithm>
#include <cctype>
#include <iterator>

#include "tools/standin/rate_sheet_products.h"
#include "tools/standin/rate_sheet_writer.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

constexpr const char* kProducts = "user-products";

// "company" (the caller's first company) or "user" (the default).
std::string ownerFor(DocumentStore& store, const Request& req) {
  const std::string scope = req.has_param("scope") ? req.get_param_value("scope") : "user";
  if (scope == "company") {
    // A caller without a company falls through to the user owner, so scope "company" is then no
    // error but means the caller's own book.
    const auto companies = companiesOf(store, callerId(store, req));
    if (!companies.empty()) return "company:" + *companies.begin();
  }
  return "user:" + callerId(store, req);
}

// Company rates are changed by the company's owners and admins only; answers 403 and gives
// false for anyone else.
bool mayChangeRates(DocumentStore& store, const Request& req, Response& res, const std::string& owner) {
  // Searching backwards from position 0 can match only at the start, so this is a prefix test: an
  // owner like "user:7" passes at once, with no rights lookup.
  if (owner.rfind("company:", 0) != 0) return true;
  // The 8 is the length of "company:", so "company:42" is looked up as record "42". The comparison
  // relies on Right being ordered, with stronger rights ranking higher.
  if (AccessRules(store, callerId(store, req)).onRecord("users", owner.substr(8)) >= Right::administer) return true;
  StandinServer::sendError(res, 403, "FORBIDDEN", "Only company owners and admins can extract or edit company rates.");
  return false;
}

std::vector<Json> productsOf(DocumentStore& store, const std::string& owner) {
  return store.findBy(kProducts, "owner", owner);
}

// Takes the product by value, so erasing the owner leaves a caller's own copy intact unless it was
// moved in.
Json publicForm(Json product) {
  product.erase("owner");
  return product;
}

}  // namespace

// The rate book: products per owner (the user, or the company for scope "company"), paged,
// sorted and searched; the CSV template and its parser.
void registerRateBookRoutes(StandinServer& server) {
  // The handlers capture this pointer by copy because they run after this function has returned;
  // the server's store must outlive them.
  DocumentStore* store = &server.store();
  // The book is paged by owner in the order of any of its sort keys, as the service's database
  // keeps it: a page, however deep, is read in order from an index.
  store->indexPages(kProducts, "owner", {"name", "brand", "category", "price", "unit", "country"});

  server.addRoute("GET", "/go-api/user-products", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    // The database filters, orders and pages the book, so a page of a large book reads 50 products.
    DocumentPageQuery query;
    query.field = "owner";
    query.value = ownerFor(*store, req);
    query.sortKey = req.has_param("sort_by") ? req.get_param_value("sort_by") : "name";
    // Anything other than exactly "desc", including a missing parameter, sorts ascending.
    query.descending = req.get_param_value("sort_dir") == "desc";
    query.searchKeys = {"name", "brand", "category", "description"};
    query.search = req.get_param_value("q");
    query.limit = intParam(req, "limit", 50);
    query.offset = intParam(req, "offset", 0);
    DocumentPage found = store->page(kProducts, query);
    Json products = Json::array();
    for (auto& p : found.documents) products.push_back(publicForm(std::move(p)));
    // The total comes from the store's page result, not from the number of products sent, so a
    // client can tell how far the book goes beyond this page.
    StandinServer::sendJson(res, 200, Json{{"products", std::move(products)}, {"total", found.total}});
  });

  server.addRoute("POST", "/go-api/user-products", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    if (!body->contains("name") || !(*body)["name"].is_string()) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "a product needs a name");
    }
    Json product = stamped(*body);
    // Set after the body has been copied, so an owner sent by the client is overwritten.
    product["owner"] = ownerFor(*store, req);
    if (!mayChangeRates(*store, req, res, product["owner"].get<std::string>())) return;
    // Ids are keys in the one collection shared by all owners, so an id already used in another
    // owner's book conflicts too. Without this test the put below would target that existing
    // document.
    if (store->get(kProducts, product["id"].get<std::string>())) {
      return StandinServer::sendError(res, 409, "CONFLICT", "product " + product["id"].get<std::string>() + " exists");
    }
    store->put(kProducts, product["id"].get<std::string>(), product);
    StandinServer::sendJson(res, 201, publicForm(product));
  });

  server.addRoute("PUT", R"(/go-api/user-products/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    auto product = store->get(kProducts, p[0]);
    // A product of another owner gets the same answer as a missing one. A company product is
    // therefore found only when the request also carries scope "company".
    if (!product || (*product)["owner"] != ownerFor(*store, req)) return notFound(res, "product", p[0]);
    if (!mayChangeRates(*store, req, res, (*product)["owner"].get<std::string>())) return;
    // Dropped before the merge, or the body could move the product into another owner's book.
    body->erase("owner");
    mergeInto(*product, *body);
    store->put(kProducts, p[0], *product);
    StandinServer::sendJson(res, 200, publicForm(*product));
  });

  server.addRoute("DELETE", R"(/go-api/user-products/([^/]+))", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params& p) {
    if (!requireBearer(req, res)) return;
    auto product = store->get(kProducts, p[0]);
    if (!product || (*product)["owner"] != ownerFor(*store, req)) return notFound(res, "product", p[0]);
    // Comes after the owner match, which only shows that the product is in the chosen book; for a
    // company book the caller also needs the right to change it.
    if (!mayChangeRates(*store, req, res, (*product)["owner"].get<std::string>())) return;
    store->remove(kProducts, p[0]);
    res.status = 204;
  });

  server.addRoute("DELETE", "/go-api/user-products", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    auto body = objectBody(req, res);
    if (!body) return;
    // A missing "all" counts as false, so an empty object deletes nothing.
    if (!body->value("all", false)) {
      return StandinServer::sendError(res, 400, "INVALID_BODY", "deleting every product needs {\"all\": true}");
    }
    // One check covers the whole loop, since the products listed below share this owner.
    if (!mayChangeRates(*store, req, res, ownerFor(*store, req))) return;
    int deleted = 0;
    for (const auto& product : productsOf(*store, ownerFor(*store, req))) {
      // Counts only removals the store confirms, so a product already gone by then is not reported
      // as deleted.
      deleted += store->remove(kProducts, product["id"].get<std::string>()) ? 1 : 0;
    }
    StandinServer::sendJson(res, 200, Json{{"deleted", deleted}});
  });

  // The template: a workbook whose first row names the columns.
  server.addRoute("GET", "/go-api/file/rate-book-template", RouteRule::caller(),
                  [](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    std::vector<std::string> header(std::begin(kRateSheetColumns), std::end(kRateSheetColumns));
    res.status = 200;
    res.set_header("Content-Disposition", "attachment; filename=\"rate_book_template.xlsx\"");
    res.set_content(writeRateSheetXlsx({header}), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  });

  // Reads an uploaded .xlsx or .csv sheet whole, then stores its products in one write; a sheet
  // it cannot take is answered with the reason and stores nothing.
  server.addRoute("POST", "/go-api/file/rate-book-parser", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    if (!req.has_file("file")) return StandinServer::sendError(res, 400, "INVALID_BODY", "a file part is required");
    const auto file = req.get_file_value("file");
    std::string owner = "user:" + callerId(*store, req);
    // Here the scope arrives as a part of the multipart form, not as a query parameter, which is
    // why ownerFor is not used. The fallback to the user is the same.
    if (req.has_file("scope") && req.get_file_value("scope").content == "company") {
      const auto companies = companiesOf(*store, callerId(*store, req));
      if (!companies.empty()) owner = "company:" + *companies.begin();
    }
    // Checked before parsing, so a refused caller does not cause the sheet to be read.
    if (!mayChangeRates(*store, req, res, owner)) return;
    std::vector<Json> products;
    try {
      products = rateSheetProducts(readUploadedRateSheet(file.filename, file.content));
    } catch (const RateSheetError& e) {
      // A rejected sheet is still a 200; clients must look at "success". Both reading the sheet
      // and turning its rows into products can end here, before anything is stored.
      return StandinServer::sendJson(res, 200, Json{{"success", false}, {"error", e.what()}, {"file_name", file.filename}});
    }
    std::vector<std::pair<std::string, Json>> documents;
    documents.reserve(products.size());
    for (Json& product : products) {
      product = stamped(std::move(product));
      // Follows stamped for the same reason as in the POST route: the owner chosen above wins over
      // any value in the product.
      product["owner"] = owner;
      // The id is copied out first, because the product is moved into the list on the next line.
      std::string id = product["id"].get<std::string>();
      documents.emplace_back(std::move(id), std::move(product));
    }
    store->putAll(kProducts, documents);
    StandinServer::sendJson(res, 200,
                            Json{{"success", true}, {"num_products", documents.size()}, {"file_name", file.filename}});
  });
}

}  // namespace standin
