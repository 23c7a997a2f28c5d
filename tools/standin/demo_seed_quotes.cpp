/*
 * Builds the quoting data of one tender assessment: scope lines, a quote request, contractor
 * quotes and customer quotes. Small builders fill in the common fields and then lay the caller's
 * extra fields on top, so an extra field wins over a default. The records are joined by id strings
 * alone, so an id changed in one place must be changed wherever it is mentioned. The assessment
 * has to be seeded first; the quote request then marks the work as done, and later calls return at
 * once.
 */
#include "tools/standin/demo_seed.h"
#include "tools/standin/route_support.h"

namespace standin {

namespace {

constexpr const char* kQuotesAssessment = "demo-tender";
constexpr const char* kDemoQuoteRequest = "demo-quote-request";

// Builds one scope line. `fields` is merged after the defaults, so it can add a quantity, price or
// parent and can also replace a default.
Json demoQuoteItem(const std::string& id, const char* name, const char* type, int orderKey, Json fields) {
  Json item = routes::stamped(Json{{"id", id},
                                   {"name", name},
                                   {"lineItemType", type},
                                   {"orderKey", orderKey},
                                   {"approved", false},
                                   {"assessment", Json{{"id", kQuotesAssessment}}}});
  for (auto it = fields.begin(); it != fields.end(); ++it) item[it.key()] = it.value();
  // Cost is worked out only when both numbers are present: 420 m2 at 18.0 gives 7560. Group lines
  // have neither and so carry no cost of their own. It has to follow the merge, since that is what
  // brings the numbers in.
  if (item.contains("quantity") && item.contains("unitPrice")) {
    item["costBeforeMargin"] = item["quantity"].get<double>() * item["unitPrice"].get<double>();
    // No margin is applied, so both cost fields hold the same amount.
    item["cost"] = item["costBeforeMargin"];
  }
  return item;
}

// Ties a contractor's price to a scope line by its short name: "strip" becomes
// "demo-tender-scope-strip". The result must equal the id of an item in seedDemoQuotes; a misspelt
// name is not caught here.
Json demoLine(const char* item, Json prices) {
  prices["sourceLineItemUID"] = std::string("demo-tender-scope-") + item;
  return prices;
}

Json demoContractor(const char* id, const char* name, const char* email, const char* status, Json extra) {
  Json quote = routes::stamped(Json{{"id", id},
                                    {"contractorName", name},
                                    {"status", status},
                                    {"inviteRef", newId()},
                                    {"quoteRequest", Json{{"id", kDemoQuoteRequest}}}});
  // A null email leaves the field out altogether rather than storing an empty value; the applied
  // contractor is built that way.
  if (email) quote["contractorEmail"] = email;
  for (auto it = extra.begin(); it != extra.end(); ++it) quote[it.key()] = it.value();
  return quote;
}

// Builds one customer quote with a customer, currency, total and scope shared by all of them. A
// quote that differs passes its own value in `extra`, as the accepted one does with its
// totalAmount.
Json demoCustomerQuote(const std::string& id, const char* title, const char* status, int revision, Json extra) {
  Json quote = routes::stamped(Json{{"id", id},
                                    {"title", title},
                                    {"status", status},
                                    {"revision", revision},
                                    {"customerName", "Harbour View Owners Corporation"},
                                    {"customerEmail", "strata@harbourview.test"},
                                    {"currency", "AUD"},
                                    {"totalAmount", 48520.0},
                                    {"taxRate", 0.1},
                                    {"lineItemUIDs", Json::array({"demo-tender-scope-roof", "demo-tender-scope-gutters"})},
                                    {"assessmentFileUIDs", Json::array({"demo-tender-plans"})},
                                    {"assessment", Json{{"id", kQuotesAssessment}}}});
  quote["uid"] = id;
  // Must come after the defaults are set, or the shared total of 48520 would replace the 3302
  // given for the accepted quote.
  for (auto it = extra.begin(); it != extra.end(); ++it) quote[it.key()] = it.value();
  return quote;
}

}  // namespace

// The quotes of "demo-tender": a quote request over a two-level scope with an invited, a
// submitted and an applied contractor, and one customer quote in each status. Added once.
void seedDemoQuotes(StandinServer& server) {
  DocumentStore& store = server.store();
  // Without the assessment nothing is stored, so a call made too early does no harm and a later
  // one can still do the work.
  if (!store.get("assessments", kQuotesAssessment) || store.get("quote-requests", kDemoQuoteRequest)) return;
  // Adds the parent link to a line's fields. `fields` is taken by value, so the changed copy is
  // what goes back to the caller. The parent's short name must be that of a group in the list
  // below.
  const auto with = [](const char* parent, Json fields) {
    fields["parentLineItem"] = Json{{"id", std::string("demo-tender-scope-") + parent}};
    return fields;
  };
  // A line built without `with` has no parent and sits at the top level: roof, gutters and
  // scaffold. orderKey counts from 1 among lines of the same parent, so the roof's children are 1
  // to 3 and the gutters' start again at 1.
  const std::vector<Json> items{
      demoQuoteItem("demo-tender-scope-roof", "Roof replacement", "GROUP", 1, Json::object()),
      demoQuoteItem("demo-tender-scope-strip", "Strip existing tiles and battens", "LABOUR", 1,
                    with("roof", {{"quantity", 420.0}, {"unit", "m2"}, {"unitPrice", 18.0},
                                  {"description", "Dispose of tiles off site"}})),
      demoQuoteItem("demo-tender-scope-sheet", "Colorbond roof sheeting", "MATERIAL", 2,
                    with("roof", {{"quantity", 420.0}, {"unit", "m2"}, {"unitPrice", 62.5}})),
      demoQuoteItem("demo-tender-scope-flashing", "Ridge and hip flashing", "MATERIAL", 3,
                    with("roof", {{"quantity", 86.5}, {"unit", "lm"}, {"unitPrice", 24.0}})),
      demoQuoteItem("demo-tender-scope-gutters", "Gutters and downpipes", "GROUP", 2, Json::object()),
      demoQuoteItem("demo-tender-scope-gutter", "Quad gutter", "MATERIAL", 1,
                    with("gutters", {{"quantity", 64.0}, {"unit", "lm"}, {"unitPrice", 38.0}})),
      demoQuoteItem("demo-tender-scope-downpipe", "Downpipes", "MATERIAL", 2,
                    with("gutters", {{"quantity", 6.0}, {"unit", "each"}, {"unitPrice", 145.0}})),
      demoQuoteItem("demo-tender-scope-scaffold", "Scaffold and edge protection", "EQUIPMENT", 3,
                    {{"quantity", 1.0}, {"unit", "item"}, {"unitPrice", 6800.0}}),
  };
  for (const Json& item : items) store.put("line-items", item["id"].get<std::string>(), item);

  // Lists just the three top-level lines; their children are reached through parentLineItem.
  // appliedContractorQuoteUID has to match the id of the quote with status APPLIED below.
  Json request = routes::stamped(
      Json{{"id", kDemoQuoteRequest},
           {"title", "Roof and gutter replacement"},
           {"status", "OPEN"},
           {"notes", "Prices to include GST. Site access through the rear lane, weekdays 7am to 4pm."},
           {"lineItemUIDs",
            Json::array({"demo-tender-scope-roof", "demo-tender-scope-gutters", "demo-tender-scope-scaffold"})},
           {"assessmentFileUIDs", Json::array({"demo-tender-plans", "demo-tender-rates"})},
           {"assessmentImageUIDs", Json::array()},
           {"appliedContractorQuoteUID", "demo-contractor-applied"},
           {"assessment", Json{{"id", kQuotesAssessment}}}});
  request["uid"] = kDemoQuoteRequest;
  store.put("quote-requests", kDemoQuoteRequest, request);

  // The quote lines come in several shapes: a unit price with a quantity, a unit price alone, or a
  // total alone. A reader of these records must cope with each, and with a scope line that has no
  // price, as the applied quote leaves out the downpipes. The totalAmount values are typed in, so
  // editing a line does not change them.
  const std::vector<Json> contractors{
      demoContractor("demo-contractor-invited", "Northside Roofing", "jobs@northside.test", "OPEN", Json::object()),
      demoContractor(
          "demo-contractor-submitted", "Coastal Roof & Gutter", "quotes@coastal.test", "SUBMITTED",
          {{"submittedAt", nowIso8601()},
           {"totalAmount", 45110.0},
           {"notes", "Sheeting in Monument colour. Eight working days, weather permitting."},
           {"quoteLines", Json::array({demoLine("strip", {{"unitPrice", 16.5}}),
                                       demoLine("sheet", {{"unitPrice", 58.0}, {"quantity", 420.0}}),
                                       demoLine("flashing", {{"totalPrice", 1990.0}}),
                                       demoLine("gutter", {{"unitPrice", 36.0}, {"quantity", 64.0},
                                                           {"notes", "Includes stop ends"}}),
                                       demoLine("downpipe", {{"unitPrice", 150.0}, {"quantity", 6.0}}),
                                       demoLine("scaffold", {{"totalPrice", 6200.0}})})}}),
      demoContractor("demo-contractor-applied", "Apex Building Services", nullptr, "APPLIED",
                     {{"submittedAt", nowIso8601()},
                      {"appliedAt", nowIso8601()},
                      {"totalAmount", 47263.0},
                      {"quoteLines", Json::array({demoLine("strip", {{"unitPrice", 18.0}, {"quantity", 420.0}}),
                                                  demoLine("sheet", {{"unitPrice", 61.0}, {"quantity", 420.0}}),
                                                  demoLine("flashing", {{"unitPrice", 22.0}}),
                                                  demoLine("gutter", {{"unitPrice", 36.0}, {"quantity", 64.0}}),
                                                  demoLine("scaffold", {{"totalPrice", 7100.0}})})}}),
  };
  for (const Json& quote : contractors) store.put("contractor-quotes", quote["id"].get<std::string>(), quote);

  // Made once and kept, because linkRef and the end of the link must be the same reference; two
  // calls to newId() would give two different ones.
  const std::string sentRef = newId();
  // The sent quote is revision 2 and the superseded one is revision 1 under the same title, so
  // they read as two steps of one quote. Only the draft has no sentAt, and only the accepted and
  // declined ones have respondedAt. The accepted total is the sum of the gutter lines, 64 x 38 + 6
  // x 145 = 3302, and the cancelled one is the scaffold's 6800.
  const std::vector<Json> customerQuotes{
      demoCustomerQuote("demo-customer-quote-draft", "Roof replacement - draft", "DRAFT", 1, Json::object()),
      demoCustomerQuote("demo-customer-quote-sent", "Roof replacement", "SENT", 2,
                        {{"sentAt", nowIso8601()},
                         {"notes", "Valid for 30 days from the date sent."},
                         {"linkRef", sentRef},
                         {"link", "https://app.kestrova.test/customer-quote/" + sentRef}}),
      demoCustomerQuote("demo-customer-quote-accepted", "Gutters only", "ACCEPTED", 1,
                        {{"sentAt", nowIso8601()}, {"respondedAt", nowIso8601()}, {"totalAmount", 3302.0}}),
      demoCustomerQuote("demo-customer-quote-declined", "Roof replacement - premium sheeting", "DECLINED", 1,
                        {{"sentAt", nowIso8601()},
                         {"respondedAt", nowIso8601()},
                         {"declineReason", "Over the strata committee's approved budget."}}),
      demoCustomerQuote("demo-customer-quote-superseded", "Roof replacement", "SUPERSEDED", 1,
                        {{"sentAt", nowIso8601()}}),
      demoCustomerQuote("demo-customer-quote-cancelled", "Scaffold hire only", "CANCELLED", 1,
                        {{"sentAt", nowIso8601()}, {"totalAmount", 6800.0}}),
  };
  for (const Json& quote : customerQuotes) store.put("customer-quotes", quote["id"].get<std::string>(), quote);

  // The parameter names must match the placeholders in the route pattern. The customer route uses
  // the sent quote, the one here that carries a link.
  noteDemoRoute(store, "/assessments/:assessmentId/quotes/:quoteRequestId",
                Json{{"assessmentId", kQuotesAssessment}, {"quoteRequestId", kDemoQuoteRequest}});
  noteDemoRoute(store, "/assessments/:assessmentId/customer-quotes/:customerQuoteId",
                Json{{"assessmentId", kQuotesAssessment}, {"customerQuoteId", "demo-customer-quote-sent"}});
}

}  // namespace standin
