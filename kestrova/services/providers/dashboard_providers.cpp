#include "kestrova/services/providers/dashboard_providers.h"

#include <cmath>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"

using namespace brenk;

namespace kestrova {

namespace {

qint64 countAt(const Json& json, std::string_view key) {
  const std::optional<double> value = json::optionalDouble(json, key);
  return value ? static_cast<qint64>(std::trunc(*value)) : 0;
}

Json distributionObject(const DamageTypeDistribution& distribution) {
  Json out = Json::object();
  for (const auto& [label, share] : distribution) out[label.toStdString()] = share;
  return out;
}

}  // namespace

DashboardStats DashboardStats::fromJson(const Json& json) {
  json::requireObject(json, "dashboard stats");
  DashboardStats stats;
  stats.assessmentsThisMonth = countAt(json, "assessmentsThisMonth");
  stats.assessmentsLastMonth = countAt(json, "assessmentsLastMonth");
  stats.lineItemsThisMonth = countAt(json, "lineItemsThisMonth");
  stats.lineItemsLastMonth = countAt(json, "lineItemsLastMonth");
  stats.filesImagesThisMonth = countAt(json, "filesImagesThisMonth");
  stats.filesImagesLastMonth = countAt(json, "filesImagesLastMonth");
  stats.aiCallsThisMonth = countAt(json, "aiCallsThisMonth");
  stats.aiCallsLastMonth = countAt(json, "aiCallsLastMonth");
  return stats;
}

const FutureProvider<DashboardStats> dashboardStatsProvider(
    QStringLiteral("dashboardStatsProvider"),
    [](Ref& ref) -> QCoro::Task<DashboardStats> {
      std::exception_ptr failure;
      std::optional<DashboardStats> stats;
      try {
        std::shared_ptr<HttpClientWrapper> http = co_await ref.watchFuture(httpClientControllerProvider);
        const DashboardApi api(http);
        const Json reply = co_await api.getStats();
        stats.emplace(DashboardStats::fromJson(reply));
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        logError(QStringLiteral("Error fetching dashboard stats: ") + errorText(failure));
        throw Error(QStringLiteral("Failed to load dashboard stats: ") + errorText(failure));
      }
      co_return DashboardStats(*stats);
    },
    Lifetime::KeepAlive);

const FutureProvider<DamageTypeDistribution> damageTypeDistributionProvider(
    QStringLiteral("damageTypeDistributionProvider"), [](Ref& ref) -> QCoro::Task<DamageTypeDistribution> {
      std::exception_ptr failure;
      DamageTypeDistribution distribution;
      try {
        std::shared_ptr<HttpClientWrapper> http = co_await ref.watchFuture(httpClientControllerProvider);
        const DashboardApi api(http);
        distribution = co_await api.getDamageTypeDistribution();
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) {
        logError(QStringLiteral("Error fetching damage type distribution: ") + errorText(failure));
        throw Error(QStringLiteral("Failed to load damage type distribution: ") + errorText(failure));
      }
      co_return DamageTypeDistribution(distribution);
    });

const FutureProvider<Json> analyticsDataProvider(
    QStringLiteral("analyticsDataProvider"), [](Ref& ref) -> QCoro::Task<Json> {
      std::exception_ptr failure;
      Json analytics;
      try {
        std::shared_ptr<HttpClientWrapper> http = co_await ref.watchFuture(httpClientControllerProvider);
        const DashboardApi api(http);
        analytics = co_await api.getAnalytics();
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) throw Error(QStringLiteral("Failed to load analytics data: ") + errorText(failure));
      co_return Json(analytics);
    });

const FutureProvider<Json> enhancedAnalyticsProvider(
    QStringLiteral("enhancedAnalyticsProvider"), [](Ref& ref) -> QCoro::Task<Json> {
      std::exception_ptr failure;
      Json combined;
      try {
        const Json analytics = co_await ref.watchFuture(analyticsDataProvider);
        Json distribution;  // null: the distribution could not be loaded (its holder holds the error)
        try {
          const DamageTypeDistribution shares = co_await ref.watchFuture(damageTypeDistributionProvider);
          distribution = distributionObject(shares);
        } catch (...) {
        }
        const DashboardStats stats = co_await ref.watchFuture(dashboardStatsProvider);
        combined = analytics;
        combined["damageDistribution"] = distribution;
        combined["assessmentsThisMonth"] = stats.assessmentsThisMonth;
        combined["assessmentsLastMonth"] = stats.assessmentsLastMonth;
        combined["lineItemsThisMonth"] = stats.lineItemsThisMonth;
        combined["lineItemsLastMonth"] = stats.lineItemsLastMonth;
        combined["filesImagesThisMonth"] = stats.filesImagesThisMonth;
        combined["filesImagesLastMonth"] = stats.filesImagesLastMonth;
        combined["aiCallsThisMonth"] = stats.aiCallsThisMonth;
        combined["aiCallsLastMonth"] = stats.aiCallsLastMonth;
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure) throw Error(QStringLiteral("Failed to load enhanced analytics: ") + errorText(failure));
      co_return Json(combined);
    });

const SettableProvider<AssessmentsViewMode> assessmentsViewModeProvider(
    QStringLiteral("assessmentsViewModeProvider"), [](Ref&) { return AssessmentsViewMode::grid; },
    Lifetime::KeepAlive);

}  // namespace kestrova
