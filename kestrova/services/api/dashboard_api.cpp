/*
 * Fetches dashboard figures with one GET per method. Statistics and analytics are handed on as the
 * reply object, while the damage distribution is converted into label and number pairs.
 */
#include "kestrova/services/api/dashboard_api.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<DamageTypeDistribution> DashboardApi::getDamageTypeDistribution() const {
  const QString address = url({"dashboard", "damage-type-distribution"});
  const HttpResponse response = co_await get(address, QStringLiteral("dashboardDamageTypeDistribution"));
  const Json object = reply::object(response, "damage type distribution");
  DamageTypeDistribution out;
  const Json* distribution = json::find(object, "distribution");
  // A reply without a distribution counts as no data and gives an empty list, not an error.
  if (!distribution) co_return DamageTypeDistribution();
  // The loop reads keys, which only an object has, so another kind is refused first.
  json::requireObject(*distribution, "distribution");
  for (auto it = distribution->begin(); it != distribution->end(); ++it) {
    // For example, {"a": 0.4, "b": null} gives ("a", 0.4) and ("b", 0.0).
    out.append({QString::fromStdString(it.key()), reply::number(*distribution, it.key(), 0.0)});
  }
  co_return DamageTypeDistribution(out);
}

QCoro::Task<Json> DashboardApi::getStats() const {
  const QString address = url({"dashboard", "stats"});
  const HttpResponse response = co_await get(address, QStringLiteral("dashboardStats"));
  co_return reply::object(response, "dashboard stats");
}

QCoro::Task<Json> DashboardApi::getAnalytics() const {
  const QString address = url({"dashboard", "analytics"});
  const HttpResponse response = co_await get(address, QStringLiteral("dashboardAnalytics"));
  co_return reply::object(response, "dashboard analytics");
}

}  // namespace kestrova
