#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>

#include "tools/standin/access_rules.h"
#include "tools/standin/document_store.h"

namespace standin_test {

// This month and the one before it, as "YYYY-MM" (UTC).
struct StatsMonths {
  std::string thisMonth;
  std::string lastMonth;
};

inline StatsMonths statsMonths() {
  StatsMonths months{standin::nowIso8601().substr(0, 7), {}};
  int year = std::stoi(months.thisMonth.substr(0, 4)), month = std::stoi(months.thisMonth.substr(5, 2)) - 1;
  if (month == 0) {
    month = 12;
    --year;
  }
  char last[24];
  std::snprintf(last, sizeof last, "%04d-%02d", year, month);
  months.lastMonth = last;
  return months;
}

// The dashboard's counters as a scan of every stored record the caller may read counts them,
// record by record (each right decided alone): what the stats route must answer however it reads
// the store.
inline standin::Json scannedDashboardStats(standin::DocumentStore& store, const std::string& caller) {
  const StatsMonths months = statsMonths();
  const standin::AccessRules rights(store, caller);
  const auto counts = [&](std::initializer_list<const char*> collections) {
    std::pair<int, int> n{0, 0};
    for (const char* collection : collections) {
      for (const standin::Json& doc : store.list(collection)) {
        if (rights.onRecord(collection, doc) < standin::Right::read) continue;
        const auto created = doc.find("createdAt");
        if (created == doc.end() || !created->is_string()) continue;
        const std::string& text = created->get_ref<const std::string&>();
        if (text.rfind(months.thisMonth, 0) == 0) ++n.first;
        if (text.rfind(months.lastMonth, 0) == 0) ++n.second;
      }
    }
    return n;
  };
  const auto assessments = counts({"assessments"});
  const auto lineItems = counts({"line-items"});
  const auto files = counts({"assessment-images", "assessment-files"});
  const auto aiCalls = counts({"usages"});
  return standin::Json{{"assessmentsThisMonth", assessments.first}, {"assessmentsLastMonth", assessments.second},
                       {"lineItemsThisMonth", lineItems.first},     {"lineItemsLastMonth", lineItems.second},
                       {"filesImagesThisMonth", files.first},       {"filesImagesLastMonth", files.second},
                       {"aiCallsThisMonth", aiCalls.first},         {"aiCallsLastMonth", aiCalls.second}};
}

}  // namespace standin_test
