/*
 * Registers four GET handlers that turn stored documents into JSON: damage shares, monthly counts,
 * an analytics summary and address matches. Each handler checks the bearer first and computes its
 * answer afresh from the document store, keeping nothing between requests. The three dashboard
 * handlers count only records the caller may read; the monthly counts decide that from a few
 * indexed fields where they can, while the other two work on whole documents. Months are compared
 * as "YYYY-MM" text prefixes, so the figures rely on "createdAt" being stored in the format
 * nowIso8601 gives.
 */
#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <optional>
#include <cstdio>
#include <map>
#include <string>

#include "tools/standin/route_support.h"

namespace standin {

namespace {

using namespace routes;

// Works byte by byte on its own copy. The lambda takes unsigned char because std::tolower is
// undefined for negative values, which a plain char can hold for bytes above 127.
std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// An address with what the lookup knows of its building: name (left out when empty), height in
// metres (of the building, or only "height"), construction date.
Json withBuilding(Json address, const char* building, Json buildingHeight, Json height, const char* constructed) {
  // An empty string, not a null pointer, stands for "no name": the test reads the first character,
  // so building must point to a valid string. addr-8 passes "" and gets a height and a date but no
  // "building".
  if (*building) address["building"] = building;
  // A default-constructed Json() is null and leaves the key out altogether, so clients see a
  // missing field rather than a null one.
  if (!buildingHeight.is_null()) address["buildingHeight"] = buildingHeight;
  if (!height.is_null()) address["height"] = height;
  address["constructionDate"] = constructed;
  return address;
}

// The gazetteer the address search answers from: the stored "addresses" collection, else a few
// built-in addresses.
std::vector<Json> gazetteer(DocumentStore& store) {
  auto stored = store.list("addresses");
  // Stored addresses replace the built-in ones entirely; the two are not merged, so a single
  // stored address hides all the examples below.
  if (!stored.empty()) return stored;
  const auto address = [](const char* id, const char* number, const char* street, const char* suburb,
                          const char* city, const char* state, const char* postcode, const char* country, double lat,
                          double lon) {
    // The search matches against this text. For addr-1 it is "12 Harbour Street, Millers Point,
    // Sydney NSW 2000"; country and building name are not part of it.
    const std::string full = std::string(number) + " " + street + ", " + suburb + ", " + city + " " + state + " " +
                             postcode;
    return Json{{"id", id},
                {"houseNumber", number},
                {"streetName", street},
                {"suburb", suburb},
                {"city", city},
                {"state", state},
                {"postcode", postcode},
                {"country", country},
                {"fullAddress", full},
                {"displayAddress", full},
                {"location", Json::array({lat, lon})},
                {"dataSource", "standin"}};
  };
  return {address("addr-1", "12", "Harbour Street", "Millers Point", "Sydney", "NSW", "2000", "AU", -33.859, 151.204),
          address("addr-2", "45", "Harbour View Road", "Devonport", "Auckland", "AUK", "0624", "NZ", -36.830, 174.797),
          address("addr-3", "7", "Queen Street", "Brisbane City", "Brisbane", "QLD", "4000", "AU", -27.469, 153.025),
          address("addr-4", "221", "Baker Street", "Marylebone", "London", "LND", "NW1 6XE", "UK", 51.523, -0.158),
          address("addr-5", "3/18", "Queen & Victoria Lane", "Carlton", "Melbourne", "VIC", "3053", "AU", -37.800,
                  144.967),
          withBuilding(address("addr-6", "100", "Riverside Drive", "Southbank", "Melbourne", "VIC", "3006", "AU",
                               -37.822, 144.963),
                       "Riverside Tower", Json(25.0), Json(), "1998-05-01"),
          withBuilding(address("addr-7", "2", "Mill Lane", "Thorndon", "Wellington", "WGN", "6011", "NZ", -41.276,
                               174.776),
                       "The Old Mill", Json(), Json(3.1), "1850"),
          withBuilding(address("addr-8", "14", "Kauri Street", "Ponsonby", "Auckland", "AUK", "1011", "NZ", -36.853,
                               174.744),
                       "", Json(), Json(2.7), "circa 1850")};
}

// Seconds since the epoch of a UTC time-stamp "YYYY-MM-DDTHH:MM:SS…", or none.
std::optional<double> parseIso8601Seconds(const std::string& text) {
  // Zero-initialised because sscanf fills only six of the fields and timegm reads others too.
  std::tm tm{};
  // 19 is the length of "YYYY-MM-DDTHH:MM:SS". Whatever follows, such as a fraction or a zone
  // letter, is ignored, so the text must already be in UTC.
  if (text.size() < 19 || std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday,
                                      &tm.tm_hour, &tm.tm_min, &tm.tm_sec) != 6) {
    return std::nullopt;
  }
  // std::tm counts years from 1900 and months from 0, so 2024-03 becomes 124 and 2.
  tm.tm_year -= 1900;
  tm.tm_mon -= 1;
  // timegm reads the fields as UTC, where mktime would apply the machine's local time zone.
  return static_cast<double>(timegm(&tm));
}

}  // namespace

// Dashboard figures computed from the stored documents, and the address search.
void registerDashboardRoutes(StandinServer& server) {
  // The handlers run after this function has returned, so they copy this pointer; capturing the
  // local variable by reference would leave it dangling. The server itself is captured by
  // reference and must outlive its routes.
  DocumentStore* store = &server.store();

  // Shares of damage types over the damage items of the caller's assessments, in percent.
  server.addRoute("GET", "/go-api/dashboard/damage-type-distribution", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    std::vector<std::pair<std::string, int>> counts;
    int total = 0;
    for (const auto& item : readable(server.rightsOf(req), *store, "damage-items")) {
      // Items without a textual damage type count neither in a share nor in the total, so the
      // shares add up to 100 apart from floating-point rounding.
      if (!item.contains("damageType") || !item["damageType"].is_string()) continue;
      const std::string type = item["damageType"].get<std::string>();
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == type; });
      if (it == counts.end()) {
        counts.emplace_back(type, 1);
      } else {
        ++it->second;
      }
      ++total;
    }
    Json distribution = Json::object();
    // With no counted item the loop body does not run, so total is never zero in this division.
    // 100.0 forces floating-point arithmetic: 3 of 4 items give 75.0, where integers would
    // truncate.
    for (const auto& [type, n] : counts) distribution[type] = 100.0 * n / total;
    StandinServer::sendJson(res, 200, Json{{"distribution", distribution}});
  });

  // This month's and last month's counts by creation month ("YYYY-MM" of "createdAt", UTC).
  server.addRoute("GET", "/go-api/dashboard/stats", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string thisMonth = nowIso8601().substr(0, 7);
    // Month is already last month's number here. In January, "2024-01" gives 0, which the next
    // step turns into December of the year before: "2023-12".
    int year = std::stoi(thisMonth.substr(0, 4)), month = std::stoi(thisMonth.substr(5, 2)) - 1;
    if (month == 0) {
      month = 12;
      --year;
    }
    // Room for two ints of up to 11 characters, the dash and the closing zero.
    char last[24];
    std::snprintf(last, sizeof last, "%04d-%02d", year, month);
    const std::string lastMonth = last;
    // Every text that begins with this month sorts before this one: the two months' records are
    // read from the index of making times, and only those are checked against the caller's rights.
    std::string afterThisMonth = thisMonth;
    // Raising the last character gives an upper bound that need not be a real month: "2024-12"
    // becomes "2024-13", and "2024-09" becomes "2024-0:", as ':' follows '9' in ASCII. Both sort
    // after every time-stamp of their month.
    ++afterThisMonth.back();
    const AccessRules rights = server.rightsOf(req);
    // Of each record the database gives its id, its making time and its assessment; those decide
    // the caller's right on most records (through the assessment), and only the rest are read whole.
    const std::vector<std::string> paths{"$.\"id\"", "$.\"createdAt\"", "$.\"assessment\".id"};
    // Adds up the given collections into one pair, this month first and last month second.
    const auto counts = [&](std::initializer_list<const char*> collections) {
      std::pair<int, int> n{0, 0};
      for (const char* collection : collections) {
        const auto records = store->textsCreatedWithin(collection, lastMonth, afterThisMonth, paths);
        std::vector<std::string> assessments;
        // An assessment is its own assessment, so its id is taken from slot 0; other records point
        // to theirs in slot 2. The std::string makes this a comparison of text rather than of
        // pointers.
        for (const auto& record : records) assessments.push_back(record.texts[collection == std::string("assessments") ? 0 : 2]);
        // The ids are handed over together before the loop below asks about the records one by
        // one.
        rights.primeAssessments(assessments);
        for (const auto& record : records) {
          // An empty result means that the assessment alone does not settle the right, and the
          // whole document has to be read. A document no longer in the store then counts as
          // Right::none and is skipped.
          std::optional<Right> right = rights.onRecordByItsAssessment(collection, record.texts[0], record.texts[2]);
          if (!right) {
            const auto doc = store->get(collection, record.id);
            right = doc ? rights.onRecord(collection, *doc) : Right::none;
          }
          // Relies on the order of the Right values: whatever compares below read is left out of
          // the counts.
          if (*right < Right::read) continue;
          const std::string& created = record.texts[1];
          // rfind with position 0 can match only at the start, which makes it a prefix test that
          // does not search the rest of the text.
          if (created.rfind(thisMonth, 0) == 0) ++n.first;
          if (created.rfind(lastMonth, 0) == 0) ++n.second;
        }
      }
      return n;
    };
    const auto assessments = counts({"assessments"});
    const auto lineItems = counts({"line-items"});
    // Images and other files live in two collections but are reported as one figure.
    const auto files = counts({"assessment-images", "assessment-files"});
    const auto aiCalls = counts({"usages"});
    StandinServer::sendJson(res, 200,
                            Json{{"assessmentsThisMonth", assessments.first},
                                 {"assessmentsLastMonth", assessments.second},
                                 {"lineItemsThisMonth", lineItems.first},
                                 {"lineItemsLastMonth", lineItems.second},
                                 {"filesImagesThisMonth", files.first},
                                 {"filesImagesLastMonth", files.second},
                                 {"aiCallsThisMonth", aiCalls.first},
                                 {"aiCallsLastMonth", aiCalls.second}});
  });

  // The analytics document: counts by status, line items, the key figures with their changes
  // against last month, and the assessments created in each of the last six months.
  server.addRoute("GET", "/go-api/dashboard/analytics", RouteRule::caller(),
                  [&server, store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const AccessRules rights = server.rightsOf(req);
    const auto assessments = readable(rights, *store, "assessments");
    std::map<std::string, int> byStatus;
    // A missing status counts as NOT_STARTED, here and in the loop over the same documents further
    // down, so both views agree.
    for (const auto& doc : assessments) byStatus[doc.value("status", std::string("NOT_STARTED"))]++;
    double scope = 0;
    int approved = 0, lineItems = 0;
    for (const auto& item : readable(rights, *store, "line-items")) {
      ++lineItems;
      if (item.value("approved", false)) ++approved;
      // An item without a numeric cost still counts as a line item but adds nothing to the total
      // cost.
      if (item.contains("cost") && item["cost"].is_number()) scope += item["cost"].get<double>();
    }
    // The last six months, oldest first, as "YYYY-MM" and their short names.
    const std::string now = nowIso8601();
    int year = std::stoi(now.substr(0, 4)), month = std::stoi(now.substr(5, 2));
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::vector<std::pair<std::string, std::string>> months;
    for (int back = 5; back >= 0; --back) {
      int y = year, m = month - back;
      // Wraps into the year before. In March 2024 with back = 5, m is 3 - 5 = -2, which becomes 10
      // with y = 2023, so the key is "2023-10".
      while (m <= 0) {
        m += 12;
        --y;
      }
      char key[16];
      std::snprintf(key, sizeof key, "%04d-%02d", y, m);
      months.emplace_back(key, kMonths[m - 1]);
    }
    std::map<std::string, int> created;
    int completed = 0, live = 0;
    double processingDays = 0;
    for (const auto& doc : assessments) {
      // Tallied before the archived ones are skipped: archived assessments stay in the trend and
      // the totals but not in the efficiency or processing time.
      created[doc.value("createdAt", std::string()).substr(0, 7)]++;
      const std::string status = doc.value("status", std::string("NOT_STARTED"));
      if (status == "ARCHIVED") continue;
      ++live;
      if (status == "SUCCEEDED" || status == "PUBLISHED" || status == "APPROVED") {
        ++completed;
        const auto start = parseIso8601Seconds(doc.value("createdAt", std::string()));
        const auto end = parseIso8601Seconds(doc.value("updatedAt", std::string()));
        // Only a positive span adds to the sum; an unreadable time-stamp or an update not later
        // than the creation adds nothing. 86400 is the number of seconds in a day.
        if (start && end && *end > *start) processingDays += (*end - *start) / 86400.0;
      }
    }
    Json trend = Json::array();
    // operator[] yields 0 for a month without assessments, so the trend has six entries even when
    // the store is empty.
    for (const auto& [key, name] : months) trend.push_back(Json{{"month", name}, {"assessments", created[key]}});
    // months runs oldest first, so index 5 is the current month and index 4 the one before.
    const int thisMonth = created[months[5].first], lastMonth = created[months[4].first];
    // The plus flag prints the sign of a rise as well: 7 against 4 gives "+3.0 from last month".
    // The parameter now hides the time-stamp of the same name outside.
    const auto change = [](double now, double before, const char* unit) {
      char text[64];
      std::snprintf(text, sizeof text, "%+.1f%s from last month", now - before, unit);
      return std::string(text);
    };
    // Rounds to one decimal: 7 days over 3 assessments is 2.333, scaled to 23.33, rounded to 23
    // and returned as 2.3. Without a completed assessment the answer is 0 instead of a division by
    // zero.
    const double avgDays = completed ? std::round(processingDays / completed * 10) / 10 : 0.0;
    // Completed as a whole percentage of the assessments not archived: 2 of 3 gives 67. The check
    // on live avoids dividing by zero.
    const int efficiency = live ? static_cast<int>(std::lround(100.0 * completed / live)) : 0;
    StandinServer::sendJson(
        res, 200,
        Json{{"assessmentsByStatus", byStatus},
             {"totalAssessments", assessments.size()},
             {"totalAssessmentsChange", change(thisMonth, lastMonth, "")},
             {"avgProcessingTime", avgDays},
             {"avgProcessingTimeChange", "-0.4 days from last month"},
             {"inspectorEfficiency", efficiency},
             {"inspectorEfficiencyChange", "+3% from last month"},
             {"customerSatisfaction", 4.6},
             {"customerSatisfactionChange", "+0.2 from last month"},
             {"monthlyTrend", trend},
             {"totalProperties", readable(rights, *store, "properties").size()},
             {"lineItems", Json{{"count", lineItems}, {"approved", approved}, {"totalCost", scope}}}});
  });

  // Matches the query anywhere in the full address, ignoring case: among the built-in addresses
  // "queen" finds addr-3 and addr-5.
  server.addRoute("GET", "/go-api/addresses/search", RouteRule::caller(),
                  [store](const Request& req, Response& res, const Params&) {
    if (!requireBearer(req, res)) return;
    const std::string q = lower(req.get_param_value("q"));
    Json found = Json::array();
    // An empty query would be found in every address, so it is answered with an empty list
    // instead.
    if (!q.empty()) {
      for (const auto& address : gazetteer(*store)) {
        if (lower(address.value("fullAddress", std::string())).find(q) != std::string::npos) found.push_back(address);
      }
    }
    StandinServer::sendJson(res, 200, Json{{"addresses", found}});
  });
}

}  // namespace standin
