/*
 * Writes the demo account's memories and price records, then the same two kinds for its first
 * company if it has one. Small tables hold the raw content; helpers turn each row into a full JSON
 * record and put it only when its id is new to the store. Ids are fixed or built from a prefix and
 * a counter, which makes repeated runs harmless to records that are already there. The account's
 * part comes first and does not need a company.
 */
#include "tools/standin/demo_seed_calibration.h"

#include <string>

#include "tools/standin/route_support.h"

namespace standin {

namespace {

struct DemoMemory {
  const char* id;
  const char* name;
  const char* content;
};

// Names may repeat between this table and the company's, as "KESTROVA" does, but ids may not: both
// tables go to one collection, and a second record with a used id would be skipped.
const DemoMemory kDemoUserMemories[] = {
    {"demo-memory-kestrova", "KESTROVA",
     "Kestrova context. Edit to add notes the assistant should remember.\n\n- Work mostly in coastal Queensland.\n"
     "- Quote roofing in lineal metres where the supplier does."},
    {"demo-memory-roof", "roof-materials",
     "## Roof materials\n\nPrefer **Colorbond** sheeting in salt-spray zones. Terracotta tiles need a bedding and "
     "pointing allowance of 10 %.\n\nSee [the supplier guide](https://example.com/roofing-guide)."},
    {"demo-memory-clients", "client-preferences",
     "Insurer clients want photos of every damaged elevation and a separate line for make-safe work."},
    {"demo-memory-rates", "rate-calibration", "Internal: rate calibration fingerprints."},
};
const DemoMemory kDemoCompanyMemories[] = {
    {"demo-memory-company-kestrova", "KESTROVA", "Kestrova context. Edit to add notes the assistant should remember."},
    {"demo-memory-company-standards", "company-standards",
     "## Company standards\n\n1. Labour at $95 an hour for trades, $120 for licensed plumbers.\n2. Margin 18 % on "
     "materials."},
};

// The price is a base to which putDemoProducts adds an amount for the grade; an empty brand means
// the product gets no brand field.
struct DemoProductKind {
  const char* name;
  const char* brand;
  const char* category;
  const char* unit;
  double price;
};

// Row order decides which product an id stands for. After a reorder, an existing data folder keeps
// its old products under the old ids, and only missing ids are filled from the new order.
const DemoProductKind kDemoProductKinds[] = {
    {"Colorbond roof sheet", "BlueScope", "Roofing", "m", 38.5},
    {"Ridge capping", "Stramit", "Roofing", "lm", 27.0},
    {"Plasterboard 10 mm", "Gyprock", "Linings", "sheet", 21.9},
    {"Cornice 90 mm", "Gyprock", "Linings", "lm", 6.4},
    {"Interior paint 4 L", "Dulux", "Painting", "tin", 89.0},
    {"Ceramic floor tile", "Beaumont", "Flooring", "m2", 44.0},
    {"Hardwood skirting", "Bunnings", "Joinery", "lm", 12.75},
    {"Labour - carpenter", "", "Labour", "hour", 85.0},
    {"Labour - painter", "", "Labour", "hour", 70.0},
    {"Skip bin 6 m3", "Cleanaway", "Waste", "each", 420.0},
};

// An existing record wins over the table, so edits made to a memory or a price survive the next
// run.
void putDemoCalibrationRecord(DocumentStore& store, const char* collection, const std::string& id, const Json& doc) {
  if (!store.get(collection, id)) store.put(collection, id, doc);
}

// userUid is the demo account in both scopes; only `owner` changes, to the company's id for a
// company memory.
void putDemoMemory(DocumentStore& store, const DemoMemory& memory, const std::string& scope, const std::string& owner,
                   const std::string& userId) {
  Json doc{{"id", memory.id},       {"uid", memory.id},          {"name", memory.name},
           {"content", memory.content}, {"userUid", userId},        {"assessmentUid", ""},
           {"scope", scope},         {"owner", owner},            {"createdAt", "2026-11-02T09:00:00.000Z"},
           {"updatedAt", "2026-12-10T15:30:00.000Z"}};
  putDemoCalibrationRecord(store, "memories", memory.id, doc);
}

// `count` products of the owner, a few of each kind, in sizes and grades that tell them apart.
void putDemoProducts(DocumentStore& store, const std::string& prefix, const std::string& owner, int count) {
  const int kinds = static_cast<int>(std::size(kDemoProductKinds));
  for (int i = 0; i < count; ++i) {
    // The kind cycles through the ten rows and the grade rises after each full cycle. For i = 23
    // the kind is row 3, "Cornice 90 mm", the grade is 23 / 10 + 1 = 3, the price is 6.4 + 3 *
    // 1.25 = 10.15 and the id ends in 24.
    const DemoProductKind& kind = kDemoProductKinds[i % kinds];
    const int grade = i / kinds + 1;
    Json product{{"id", prefix + std::to_string(i + 1)},
                 {"name", std::string(kind.name) + " - grade " + std::to_string(grade)},
                 {"category", kind.category},
                 {"unit", kind.unit},
                 {"price", kind.price + grade * 1.25},
                 {"country", "AU"},
                 {"description", std::string("Supply of ") + kind.name + ", grade " + std::to_string(grade)},
                 {"createdAt", "2026-10-01T09:00:00.000Z"},
                 {"updatedAt", "2026-10-01T09:00:00.000Z"},
                 {"owner", owner}};
    // Tests the first character, so the labour rows, whose brand is "", are stored without the
    // field instead of with an empty text.
    if (*kind.brand) product["brand"] = kind.brand;
    // The first such row is i = 16, then 33, 50 and so on: seven of the 120 products and one of
    // the 30.
    if (i % 17 == 16) product.erase("description");  // some rows have no description
    putDemoCalibrationRecord(store, "user-products", product["id"].get<std::string>(), product);
  }
}

}  // namespace

void seedDemoCalibration(StandinServer& server, const Json& user) {
  DocumentStore& store = server.store();
  const std::string demoId = user.value("id", std::string());
  if (demoId.empty()) return;
  for (const DemoMemory& memory : kDemoUserMemories) putDemoMemory(store, memory, "user", demoId, demoId);
  // Products carry a prefixed owner, "user:" or "company:" before the id, while memories above
  // store the bare id and keep the kind of owner in `scope`.
  putDemoProducts(store, "demo-rate-", "user:" + demoId, 120);
  const auto companies = routes::companiesOf(store, demoId);
  // An account with no company stops here with its own records complete; this also keeps begin()
  // below from being read on an empty result.
  if (companies.empty()) return;
  const std::string company = *companies.begin();
  for (const DemoMemory& memory : kDemoCompanyMemories) putDemoMemory(store, memory, "company", company, demoId);
  putDemoProducts(store, "demo-company-rate-", "company:" + company, 30);
}

}  // namespace standin
