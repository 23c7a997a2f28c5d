/*
 * Builds a small scope of works for one assessment and writes it to the store as separate line
 * items. The tree is kept flat: a child names its parent through parentLineItem, and the whole set
 * shares an id prefix taken from the assessment, so links can be written before the items they
 * point to are stored. Totals are worked out while an item is built, so the store receives
 * finished records.
 */
#include "tools/standin/demo_seed.h"

namespace standin {

namespace {

// One line item of the demo scope, priced as the service stores it.
Json scopeItem(const Json& assessment, const std::string& id, const char* name, const char* type, int orderKey,
               Json fields = Json::object()) {
  // One reading of the clock serves both stamps, so they are equal on a new item.
  const std::string now = nowIso8601();
  Json item{{"id", id},
            {"name", name},
            {"lineItemType", type},
            {"orderKey", orderKey},
            {"approved", false},
            {"assessment", assessment},
            {"createdAt", now},
            {"updatedAt", now}};
  // The caller's fields are laid over the defaults, so a field with the same key wins. This has to
  // come before the pricing, which reads the merged item.
  for (auto it = fields.begin(); it != fields.end(); ++it) item[it.key()] = it.value();
  // An item without both numbers, such as the two groups, gets no cost keys at all rather than
  // zeros.
  if (item.contains("quantity") && item.contains("unitPrice")) {
    const double before = item["quantity"].get<double>() * item["unitPrice"].get<double>();
    const double margin = item.value("margin", 0.0);
    item["costBeforeMargin"] = before;
    // The margin is a share of the selling price, not a mark-up on the cost. The gutter section
    // comes to 6 x 38.5 = 231 before margin and 231 / (1 - 0.2) = 288.75 after it. A margin of 1
    // would divide by zero and a larger one would turn the price negative, so both give 0.
    item["cost"] = margin < 1 ? before / (1 - margin) : 0.0;
  }
  return item;
}

}  // namespace

// The assessment must hold a string id, since the item ids and the links are derived from it.
void seedDemoScope(DocumentStore& store, const Json& assessment) {
  const Json ref{{"id", assessment["id"]}};
  const std::string base = assessment["id"].get<std::string>() + "-scope-";
  // The suffix has to match one used in the list below, or the link points to no item.
  const auto under = [&](const char* parent) { return Json{{"id", base + parent}}; };
  // Order keys count within a parent: gutters, ridge and scaffold are 1, 2 and 3 under the roof
  // group.
  const std::vector<Json> items{
      scopeItem(ref, base + "roof", "Roof repairs", "GROUP", 3),
      scopeItem(ref, base + "gutters", "Gutters and downpipes", "GROUP", 1, {{"parentLineItem", under("roof")}}),
      scopeItem(ref, base + "gutter", "Replace dented gutter section", "MATERIAL", 1,
                {{"parentLineItem", under("gutters")},
                 {"description", "Quad profile gutter, colour matched to the fascia"},
                 {"quantity", 6.0},
                 {"unit", "m"},
                 {"unitPrice", 38.5},
                 {"margin", 0.2},
                 {"confidenceScore", 0.86},
                 {"citations",
                  Json::array({Json{{"id", "cit-plan"}, {"type", "document"}, {"fileId", "file-roof-plan"},
                                    {"fileName", "Roof plan.pdf"}, {"pageNumber", 2}, {"excerpt", "North elevation gutter run"}},
                               Json{{"id", "cit-web"}, {"type", "web_url"}, {"sourceUrl", "https://example.com/quad-gutter"}},
                               Json{{"id", "cit-rate"}, {"type", "user_rate"}, {"label", "Rate book: gutter"}},
                               Json{{"id", "cit-photo"}, {"type", "assessment_image"}, {"imageId", "img-north-roof"}}})}}),
      scopeItem(ref, base + "installer", "Gutter installer", "LABOUR", 2,
                {{"parentLineItem", under("gutters")}, {"quantity", 3.0}, {"unit", "hour"}, {"unitPrice", 90.0}}),
      scopeItem(ref, base + "ridge", "Re-point ridge capping", "SUBCONTRACT", 2,
                {{"parentLineItem", under("roof")},
                 {"quantity", 12.0},
                 {"unit", "m"},
                 {"unitPrice", 28.0},
                 {"warningMessage", "Ridge length not confirmed on site"},
                 {"measurementRefs", Json::array({Json{{"annotationId", "ann-ridge"}, {"label", "Ridge length"},
                                                       {"imageId", "img-north-roof"}, {"value", 12.0}, {"unit", "m"}}})}}),
      scopeItem(ref, base + "scaffold", "Scaffold hire", "EQUIPMENT", 3,
                {{"parentLineItem", under("roof")},
                 {"quantity", 1.0},
                 {"unit", "week"},
                 {"unitPrice", 450.0},
                 {"dependencyLineItems", Json::array({under("installer")})}}),
      scopeItem(ref, base + "fixing", "Roof fixing compliance check", "OVERHEAD", 4,
                {{"quantity", 1.0},
                 {"unitPrice", 180.0},
                 {"codeCompliances", Json::array({Json{{"id", "cc-fixing"}, {"code", "AS 2050"},
                                                       {"description", "Tile fixing in high wind areas"},
                                                       {"category", "SPECIFIC"}, {"status", "REQUIRED"}}})}}),
      scopeItem(ref, base + "cleanup", "Site clean-up", "SITESERVICE", 5,
                {{"quantity", 1.0}, {"unit", "ea"}, {"unitPrice", 120.0}, {"margin", 0.15}}),
  };
  for (const Json& item : items) store.put("line-items", item["id"].get<std::string>(), item);
}

}  // namespace standin
