/*
 * Supplies the time texts that seeds use for dates in the past, and fills the store with the demo
 * account's assessments, a company, a colleague and the colleague's assessments. Table rows go
 * through one helper that writes the assessment, the role that gives it an owner and, for damage
 * assessments, a damage item. The company and the colleague are stored before the roles that join
 * them, since a role refers to both by id. Records get new ids on each call and nothing checks for
 * old ones, so a second call would add the whole set again.
 */
#include "tools/standin/demo_seed_dashboard.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#include "tools/standin/route_support.h"

namespace standin {

// Returns UTC time as "YYYY-MM-DDTHH:MM:SS.mmmZ", always 24 characters for years of four digits,
// so comparing two results as text orders them by time. Fractions of a day count: 0.5 means 43,200
// seconds ago. Each call reads the clock anew, so two calls with the same argument may differ by
// some milliseconds.
std::string demoTimeAgo(double days) {
  using namespace std::chrono;
  // The cast to the clock's own duration is needed because subtracting seconds held as a double
  // would give a time point that to_time_t does not accept.
  const auto when = system_clock::now() - duration_cast<system_clock::duration>(duration<double>(days * 86400.0));
  const std::time_t seconds = system_clock::to_time_t(when);
  // std::time_t is used here for whole seconds only, so the milliseconds are taken separately,
  // from the same instant.
  const auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
  std::tm tm{};
  // Gives UTC, which the "Z" at the end of the text promises; local time would shift each date by
  // the zone's offset.
  gmtime_r(&seconds, &tm);
  char text[64];
  // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
  return text;
}

namespace {

using routes::newRole;
using routes::refTo;

// One row of the tables below. An empty text, never a null pointer, marks a missing value, because
// putAssessment reads the first character without a check.
struct DemoAssessment {
  const char* name;
  const char* category;  // "" for none
  const char* status;
  const char* description;  // "" for none
};

// About sixty pieces of work, newest first, spread over this and last month.
constexpr DemoAssessment kOwn[] = {
    {"14 Ocean Parade - roof leak", "DAMAGEASSESSMENT", "IN_PROGRESS", "Water entering the ceiling space after heavy rain"},
    {"Kitchen renovation - Baker residence", "GENERALWORKASSESSMENT", "DRAFT", "Strip out and refit of a galley kitchen"},
    {"Warehouse roof replacement tender", "TENDERASSESSMENT", "SUBMITTED", "Tender for 2,400 m2 of roof sheeting"},
    {"8 Pine Crescent - storm fence", "DAMAGEASSESSMENT", "SUCCEEDED", "Boundary fence flattened by a fallen pine"},
    {"Quick check - 3 Elm Street", "BASICASSESSMENT", "NOT_STARTED", ""},
    {"Bathroom waterproofing", "GENERALWORKASSESSMENT", "QUEUED", "Membrane failure under the shower base"},
    {"22 Hill Road - hail damage", "DAMAGEASSESSMENT", "SUMMARIZING", "Dented gutters and cracked skylight"},
    {"School hall repaint tender", "TENDERASSESSMENT", "UNDER_REVIEW", "Interior and exterior repaint of the main hall"},
    {"5 Bay View - subsidence", "DAMAGEASSESSMENT", "ERRORED", "Cracks in the brick veneer along the east wall"},
    {"Deck rebuild - Nguyen", "GENERALWORKASSESSMENT", "SUCCEEDED", "Replace rotten joists and decking boards"},
    {"Unnamed inspection notes", "", "DRAFT", "Notes taken on site before the category was chosen"},
    {"Office fit-out tender", "TENDERASSESSMENT", "PUBLISHED", "Level 3 open-plan fit-out"},
    {"41 Beach Road - flood", "DAMAGEASSESSMENT", "APPROVED", "Ground floor flooded to 300 mm"},
    {"Pre-sale check - 19 Rose Lane", "BASICASSESSMENT", "SUCCEEDED", ""},
    {"Garage door replacement", "GENERALWORKASSESSMENT", "IN_PREPROCESSING", "Sectional door bent by a vehicle"},
    {"7 Quarry Street - fire", "DAMAGEASSESSMENT", "IN_PROGRESS", "Kitchen fire with smoke damage through the hall"},
    {"Retaining wall tender", "TENDERASSESSMENT", "DRAFT", ""},
    {"12 Harbour Street - gutter", "DAMAGEASSESSMENT", "ARCHIVED", "Gutter pulled away from the fascia"},
    {"Laundry plumbing", "GENERALWORKASSESSMENT", "ITEM_EXISTED", "Relocate the washing machine outlet"},
    {"33 Valley Road - tree strike", "DAMAGEASSESSMENT", "INDEXING", "Branch through the lounge roof"},
    {"Annual inspection - Unit 4", "BASICASSESSMENT", "NOT_STARTED", "Routine landlord inspection"},
    {"Carpark resurfacing tender", "TENDERASSESSMENT", "REJECTED", "Asphalt overlay of 60 parks"},
    {"2 Mill Lane - water heater burst", "DAMAGEASSESSMENT", "SUCCEEDED", ""},
    {"Roof re-sheet - Patel", "GENERALWORKASSESSMENT", "CANCELLED", "Customer withdrew the request"},
    {"18 Station Road - impact", "DAMAGEASSESSMENT", "PREPROCESSED", "Car into the front wall"},
    {"Heritage villa survey", "BASICASSESSMENT", "ARCHIVED", "Condition survey for the heritage register"},
    {"Clinic refurbishment tender", "TENDERASSESSMENT", "IN_PROGRESS", "Waiting room and two treatment rooms"},
    {"60 Cliff Road - earthquake cracks", "DAMAGEASSESSMENT", "DRAFT", "Diagonal cracks above door frames"},
    {"Window replacement", "GENERALWORKASSESSMENT", "SUCCEEDED", "Double glazing for six windows"},
    {"9 Orchard Grove - mould", "DAMAGEASSESSMENT", "EXPIRED", ""},
    {"Tenancy exit check", "BASICASSESSMENT", "SUCCEEDED", "Exit inspection with photos"},
    {"Library ramp tender", "TENDERASSESSMENT", "NOT_STARTED", "Accessible ramp to the main entrance"},
    {"27 Lake Drive - storm roof", "DAMAGEASSESSMENT", "IN_PROGRESS", "Ridge capping lifted along 8 m"},
    {"Pergola build", "GENERALWORKASSESSMENT", "DRAFT", ""},
    {"4 King Street - burst pipe", "DAMAGEASSESSMENT", "SUCCEEDED", "Pipe burst in the wall cavity"},
    {"Insurance revaluation", "BASICASSESSMENT", "QUEUED", "Rebuild cost estimate for renewal"},
    {"Sports club roof tender", "TENDERASSESSMENT", "ARCHIVED", "Replaced by a later tender"},
    {"15 Ridge Road - slip", "DAMAGEASSESSMENT", "UNDER_REVIEW", "Land slip below the driveway"},
    {"Ensuite addition", "GENERALWORKASSESSMENT", "NOT_STARTED", "New ensuite off the main bedroom"},
    {"11 Cedar Court - hail", "DAMAGEASSESSMENT", "SUCCEEDED", ""},
    {"Move-in check - Flat 2", "BASICASSESSMENT", "DRAFT", "Entry condition report"},
    {"Community centre tender", "TENDERASSESSMENT", "SUCCEEDED", "Kitchen and toilet upgrade"},
    {"36 Park Avenue - vandalism", "DAMAGEASSESSMENT", "IN_PROGRESS", "Broken windows and graffiti"},
    {"Shed demolition", "GENERALWORKASSESSMENT", "ARCHIVED", "Asbestos-free shed removal"},
    {"20 Forest Way - lightning", "DAMAGEASSESSMENT", "NOT_STARTED", "Lightning strike on the chimney"},
    {"Gutter clean quote", "BASICASSESSMENT", "SUCCEEDED", ""},
    {"Church spire repair tender", "TENDERASSESSMENT", "DRAFT", "Lead flashing and slate repair"},
    {"3 Harbour Lane - wind", "DAMAGEASSESSMENT", "SUCCEEDED", "Roof sheets lifted"},
    {"Driveway repave", "GENERALWORKASSESSMENT", "IN_PROGRESS", "Replace cracked concrete driveway"},
    {"50 Marine Parade - salt corrosion", "DAMAGEASSESSMENT", "DRAFT", ""},
    {"Routine check - 7 Oak Street", "BASICASSESSMENT", "ARCHIVED", "Six-monthly inspection"},
    {"Stadium seating tender", "TENDERASSESSMENT", "QUEUED", "Replace 800 seats"},
    {"13 Rata Street - leak", "DAMAGEASSESSMENT", "SUCCEEDED", "Leaking valley gutter"},
    {"Fence build - Wilson", "GENERALWORKASSESSMENT", "SUCCEEDED", "Timber paling fence 30 m"},
    {"29 Hill Crest - flood", "DAMAGEASSESSMENT", "IN_PROGRESS", "Stormwater overflow into the garage"},
    {"Pre-purchase - 88 Kauri Road", "BASICASSESSMENT", "NOT_STARTED", ""},
    {"Pool fence tender", "TENDERASSESSMENT", "SUCCEEDED", "Glass pool fence to code"},
    {"6 Totara Place - fire", "DAMAGEASSESSMENT", "DRAFT", "Electrical fire in the garage"},
    {"Roof paint", "GENERALWORKASSESSMENT", "NOT_STARTED", "Repaint corrugated iron roof"},
    {"Storage unit check", "BASICASSESSMENT", "SUCCEEDED", "Condition of stored contents"},
};

// The second member's work, shown in the company's "Team" list.
constexpr DemoAssessment kTeam[] = {
    {"17 Wharf Road - storm surge", "DAMAGEASSESSMENT", "IN_PROGRESS", "Sea wall overtopped, lower floor wet"},
    {"Cafe fit-out", "GENERALWORKASSESSMENT", "DRAFT", "Counter, extraction and floor"},
    {"Marina walkway tender", "TENDERASSESSMENT", "SUCCEEDED", "Replace 120 m of timber walkway"},
};

// Picked by the row's index modulo eight, not by what the row describes: row 12 gets 12 % 8 = 4,
// "ABRASION". Water damage stands three times in the list to make it the most frequent.
constexpr const char* kDamageTypes[] = {"MOISTURE_WATER", "IMPACT", "FIRE", "TEMPERATURE", "ABRASION",
                                        "MOISTURE_WATER", "IMPACT", "MOISTURE_WATER"};

// Works on its own copy and gives it a new id and both times. The update must not be further back
// than the creation, and the callers pass values that keep to this. With equal values the order
// still holds, because the creation time is read from the clock first.
Json dated(Json doc, double createdDaysAgo, double updatedDaysAgo) {
  doc["id"] = newId();
  doc["createdAt"] = demoTimeAgo(createdDaysAgo);
  doc["updatedAt"] = demoTimeAgo(updatedDaysAgo);
  return doc;
}

// The assessment itself has no owner field; the "OWNER" role stored with it is what ties it to
// `owner`. The index does not affect the dates, only the weather and the damage type.
void putAssessment(DocumentStore& store, const Json& owner, const DemoAssessment& a, double createdDaysAgo,
                   double updatedDaysAgo, int index) {
  Json doc{{"name", a.name}, {"status", a.status}};
  // An empty category or description is left out of the record, so pages also meet assessments
  // without these fields.
  if (*a.category) doc["category"] = a.category;
  if (*a.description) doc["description"] = a.description;
  // Every third row has weather: row 0 gets "Light Rain", row 3 "Sunny", row 6 "Light Rain" again,
  // and rows 1 and 2 have no such field.
  if (index % 3 == 0) doc["weather"] = index % 2 ? "Sunny" : "Light Rain";
  // Has to come before the put and the role below, which both need the id it sets.
  doc = dated(doc, createdDaysAgo, updatedDaysAgo);
  store.put("assessments", doc["id"].get<std::string>(), doc);
  const Json role = newRole(owner, "OWNER", "ASSESSMENT", "assessment", refTo(doc));
  store.put("assessment-user-roles", role["id"].get<std::string>(), role);
  // The conversion to std::string makes this a comparison of text; comparing the two pointers
  // would compare addresses.
  if (std::string(a.category) == "DAMAGEASSESSMENT") {
    // The item takes the same two ages as its assessment, so it never looks older or newer than
    // the work it belongs to by more than the time between the calls.
    const Json item = dated(Json{{"name", std::string(a.name) + " - damage"},
                                 {"damageType", kDamageTypes[index % std::size(kDamageTypes)]},
                                 {"assessment", refTo(doc)}},
                            createdDaysAgo, updatedDaysAgo);
    store.put("damage-items", item["id"].get<std::string>(), item);
  }
}

}  // namespace

void seedDemoDashboard(DocumentStore& store, const Json& user) {
  // Newest first: spread the list over the last 55 days, so it covers this and last month.
  const int count = static_cast<int>(std::size(kOwn));
  for (int i = 0; i < count; ++i) {
    // With 60 rows the step is 55 / 60, about 0.92 days: row 0 is 0.2 days old, row 30 is 27.7 and
    // row 59 about 54.3. Adding rows makes the steps smaller and keeps the span.
    const double created = 0.2 + i * 55.0 / count;
    // Every fourth row was updated at half its age, the others at nine tenths, so sorting by
    // update differs from sorting by creation. Row 4, made about 3.9 days ago, was updated 1.9
    // days ago and so comes before row 3, updated about 2.7 days ago.
    putAssessment(store, user, kOwn[i], created, created * (i % 4 == 0 ? 0.5 : 0.9), i);
  }

  // A company is a record in the same "users" collection as people, told apart by its userType,
  // with its display name in `firstName`. At 90 days it is older than its members' work.
  const Json company = dated(Json{{"firstName", "Harbour Assessors"},
                                  {"legalName", "Harbour Assessors Ltd"},
                                  {"userType", "COMPANY"},
                                  {"country", "AU"}},
                             90, 90);
  store.put("users", company["id"].get<std::string>(), company);
  const Json colleague = dated(Json{{"email", "sam.carter@kestrova.test"},
                                    {"firstName", "Sam"},
                                    {"lastName", "Carter"},
                                    {"userType", "CONTRACTOR"},
                                    {"country", "AU"}},
                               80, 80);
  store.put("users", colleague["id"].get<std::string>(), colleague);
  // Membership is a role on the company: the demo account becomes its owner and the colleague a
  // plain user. Both have to be present for the colleague's work to count as that of the same
  // company.
  for (const auto& [member, word] : {std::pair{user, "OWNER"}, std::pair{colleague, "USER"}}) {
    const Json role = newRole(member, word, "ENTITY", "entity", refTo(company));
    store.put("entity-user-roles", role["id"].get<std::string>(), role);
  }
  // The assessments are owned by the colleague, not by the demo account. The ages grow by row: row
  // 2 was created 1.5 + 12 = 13.5 days ago and updated 1 + 10 = 11 days ago.
  for (int i = 0; i < static_cast<int>(std::size(kTeam)); ++i) {
    putAssessment(store, colleague, kTeam[i], 1.5 + i * 6, 1 + i * 5, i);
  }
}

}  // namespace standin
