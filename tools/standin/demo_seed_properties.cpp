/*
 * Fills the store with a repeatable property portfolio for a demo user, plus two properties for a
 * teammate if one is given. The portfolio's values come from the loop index by remainders over
 * small tables, so the same user gets the same ids, addresses and dates on every run. Each
 * property goes through putProperty, which also stores the OWNER role that ties it to a person.
 * There is no check for an earlier run: a second call puts the same ids again.
 */
#include "tools/standin/demo_seed_properties.h"

#include <cstdio>
#include <string>

#include "tools/standin/route_support.h"

namespace standin {

namespace {

// The loop in seedDemoProperties repeats the lengths of these tables as plain numbers (10, 5, 6, 3
// and 3), so a table and its remainder must change together; a shorter table would be read past
// its end.
constexpr const char* kPortfolioStreets[] = {"Harbour View Road", "Wattle Crescent", "Kauri Street", "Beach Parade",
                                             "Station Road", "Miro Place", "Ocean Drive", "Totara Avenue",
                                             "Quarry Road", "Rata Lane"};
constexpr const char* kPortfolioCities[] = {"Auckland", "Wellington", "Christchurch", "Sydney", "Brisbane"};
constexpr const char* kPortfolioOwners[] = {"Aroha Wilson", "James Carter", "Mei Lin", "Quay Holdings Ltd",
                                            "Tane Rangi", "Sofia Rossi"};
constexpr const char* kPortfolioInsurers[] = {"Southern Cross Mutual", "Harbour Insurance", "Coastline Assurance"};
constexpr const char* kPortfolioTypes[] = {"RESIDENTIAL", "COMMERCIAL", "INDUSTRIAL"};

// 1 March 2025 plus `days`, at nine in the morning UTC.
std::string portfolioDate(int days) {
  static const int monthDays[] = {31, 30, 31, 30, 31, 31, 30, 31, 30, 31};  // March to December
  int month = 3;
  int day = 1 + days;
  // Takes off whole months until the day fits: 44 days gives day 45, less 31 for March, so 14
  // April. The table ends with December, so `days` must lie between 0 and 305.
  for (int m = 0; m < 10 && day > monthDays[m]; ++m) {
    day -= monthDays[m];
    ++month;
  }
  char text[32];
  std::snprintf(text, sizeof text, "2025-%02d-%02dT09:00:00.000Z", month, day);
  return text;
}

// Needs string "id" and a "createdAt" in `property`. The role's id is built from the property's,
// so the pair can be matched and seeding again gives the same role id.
void putProperty(DocumentStore& store, const Json& owner, Json property) {
  const std::string id = property["id"].get<std::string>();
  store.put("properties", id, property);
  Json role = routes::newRole(owner, "OWNER", "PROPERTY", "property", Json{{"id", id}});
  role["id"] = "role-" + id;
  role["createdAt"] = property["createdAt"];
  store.put("property-user-roles", role["id"].get<std::string>(), role);
}

}  // namespace

void seedDemoProperties(DocumentStore& store, const Json& user, const std::optional<Json>& teammate) {
  const std::string userId = user.value("id", std::string());
  if (userId.empty()) return;
  for (int i = 0; i < 45; ++i) {
    // House numbers run from 10 to 142 in steps of 3, so no two addresses are alike.
    const std::string number = std::to_string(10 + i * 3);
    const std::string street = kPortfolioStreets[i % 10];
    const std::string address = number + " " + street + ", " + kPortfolioCities[i % 5];
    const std::string kind = kPortfolioTypes[i % 3];
    Json property{{"id", "portfolio-" + userId + "-" + std::to_string(i + 1)}};
    // Every seventh has no name, so its address names it.
    if (i % 7 != 3) {
      property["name"] = kind == "RESIDENTIAL"  ? number + " " + street
                         : kind == "COMMERCIAL" ? street + " Offices " + std::to_string(i + 1)
                                                : street + " Works " + std::to_string(i + 1);
    }
    property["address"] = address;
    property["propertyType"] = kind;
    // Indexes 3 and 4 of the city table are the Australian ones; reordering that table would give
    // properties the wrong country.
    property["country"] = i % 5 >= 3 ? "AU" : "NZ";
    if (i % 5 != 4) property["propertyOwner"] = kPortfolioOwners[i % 6];
    if (i % 4 != 2) {
      property["insurer"] = kPortfolioInsurers[i % 3];
      property["policyNumber"] = "POL-" + std::to_string(4100 + i);
    }
    // Steps by 7 and wraps after ten properties, so the years run from 1950 to 2013: index 9 gives
    // 2013 and index 10 is back at 1950.
    property["yearBuilt"] = 1950 + (i * 7) % 70;
    property["roomHeight"] = 2.4;
    property["createdAt"] = portfolioDate(i);
    property["updatedAt"] = portfolioDate(i);
    putProperty(store, user, std::move(property));
  }
  if (!teammate || teammate->value("id", std::string()).empty()) return;
  const std::string mateId = teammate->value("id", std::string());
  const char* const mateNames[] = {"Southbank Warehouse", "Ponsonby Villa"};
  const char* const mateAddresses[] = {"5 Wharf Road, Auckland", "21 Ponsonby Road, Auckland"};
  const char* const mateTypes[] = {"INDUSTRIAL", "RESIDENTIAL"};
  for (int i = 0; i < 2; ++i) {
    // Days 50 and 51 are 20 and 21 April, later than the portfolio's last date of 14 April.
    putProperty(store, *teammate,
                Json{{"id", "team-" + mateId + "-" + std::to_string(i + 1)},
                     {"name", mateNames[i]},
                     {"address", mateAddresses[i]},
                     {"propertyType", mateTypes[i]},
                     {"country", "NZ"},
                     {"propertyOwner", teammate->value("firstName", std::string("Team")) + " " +
                                           teammate->value("lastName", std::string("Member"))},
                     {"roomHeight", 2.4},
                     {"createdAt", portfolioDate(50 + i)},
                     {"updatedAt", portfolioDate(50 + i)}});
  }
}

}  // namespace standin
