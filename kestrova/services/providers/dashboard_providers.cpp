/*
 * Loads the dashboard's figures through the shared HTTP client and offers them as holders that
 * other code can watch. The stats, the damage-type shares and the analytics document each take one
 * DashboardApi request, run inside holderOperation, which turns a failure into "Failed to
 * <action>: " plus the cause. The enhanced analytics sends no request of its own: it watches those
 * three holders in turn and merges their values into one document. A new HTTP client therefore
 * reaches the merged document through the three loaders. The grid or list choice stands apart from
 * this flow.
 */
#include "kestrova/services/providers/dashboard_providers.h"

#include <cmath>
#include <functional>

#include "brenk_common/logging/logging.h"
#include "brenk_common/providers/http_client_provider.h"
#include "kestrova/services/providers/holder_operation.h"

using namespace brenk;

namespace kestrova {

namespace {

// The value passes through a double, which holds whole numbers exactly up to 2^53. A fraction is
// cut and not rounded: 12.9 becomes 12 and -3.7 becomes -3.
qint64 countAt(const Json& json, std::string_view key) {
  const std::optional<double> value = json::optionalDouble(json, key);
  return value ? static_cast<qint64>(std::trunc(*value)) : 0;
}

// An empty distribution gives an empty object, which enhancedAnalyticsProvider keeps distinct from
// null. Should a label come twice, the later share replaces the earlier one.
Json distributionObject(const DamageTypeDistribution& distribution) {
  Json out = Json::object();
  for (const auto& [label, share] : distribution) out[label.toStdString()] = share;
  return out;
}

}  // namespace

DashboardStats DashboardStats::fromJson(const Json& json) {
  // The shape is checked before any key is read, because countAt turns an absent key into 0 and a
  // wrong reply could then pass for two months without work.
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
      // A coroutine lambda reads its captures from the closure object, so the closure must outlive
      // the request. Moving it into holderOperation puts it in that coroutine's frame, which lasts
      // until the call has ended; `ref` is borrowed from the outer coroutine, which waits below
      // meanwhile.
      std::function<QCoro::Task<DashboardStats>()> call = [&ref]() -> QCoro::Task<DashboardStats> {
        std::shared_ptr<HttpClientWrapper> http = co_await ref.watchFuture(httpClientControllerProvider);
        const DashboardApi api(http);
        const Json reply = co_await api.getStats();
        co_return DashboardStats::fromJson(reply);
      };
      // The code is empty because plain failures carry none. With the cause "timeout" the log
      // reads "Error fetching dashboard stats: timeout", while the raised error reads "Failed to
      // load dashboard stats: timeout".
      QCoro::Task<DashboardStats> loading =
          holderOperation(QStringLiteral("load dashboard stats"), QString(), std::move(call),
                          plainFailures(QStringLiteral("Error fetching dashboard stats: ")));
      const DashboardStats stats = co_await std::move(loading);
      co_return DashboardStats(stats);
    },
    Lifetime::KeepAlive);

const FutureProvider<DamageTypeDistribution> damageTypeDistributionProvider(
    QStringLiteral("damageTypeDistributionProvider"), [](Ref& ref) -> QCoro::Task<DamageTypeDistribution> {
      std::function<QCoro::Task<DamageTypeDistribution>()> call = [&ref]() -> QCoro::Task<DamageTypeDistribution> {
        std::shared_ptr<HttpClientWrapper> http = co_await ref.watchFuture(httpClientControllerProvider);
        const DashboardApi api(http);
        const DamageTypeDistribution distribution = co_await api.getDamageTypeDistribution();
        co_return DamageTypeDistribution(distribution);
      };
      QCoro::Task<DamageTypeDistribution> loading =
          holderOperation(QStringLiteral("load damage type distribution"), QString(), std::move(call),
                          plainFailures(QStringLiteral("Error fetching damage type distribution: ")));
      const DamageTypeDistribution distribution = co_await std::move(loading);
      co_return DamageTypeDistribution(distribution);
    });

const FutureProvider<Json> analyticsDataProvider(
    QStringLiteral("analyticsDataProvider"), [](Ref& ref) -> QCoro::Task<Json> {
      std::function<QCoro::Task<Json>()> call = [&ref]() -> QCoro::Task<Json> {
        std::shared_ptr<HttpClientWrapper> http = co_await ref.watchFuture(httpClientControllerProvider);
        const DashboardApi api(http);
        const Json analytics = co_await api.getAnalytics();
        co_return Json(analytics);
      };
      // Without a log text the failure is raised but not logged by holderOperation.
      QCoro::Task<Json> loading =
          holderOperation(QStringLiteral("load analytics data"), QString(), std::move(call), plainFailures());
      const Json analytics = co_await std::move(loading);
      co_return Json(analytics);
    });

const FutureProvider<Json> enhancedAnalyticsProvider(
    QStringLiteral("enhancedAnalyticsProvider"), [](Ref& ref) -> QCoro::Task<Json> {
      std::function<QCoro::Task<Json>()> call = [&ref]() -> QCoro::Task<Json> {
        // Awaited first, so a failed analytics document ends the merge before the other two
        // holders are asked.
        const Json analytics = co_await ref.watchFuture(analyticsDataProvider);
        Json distribution;  // null: the distribution could not be loaded (its holder holds the error)
        // The catch covers this one wait. The waits for the analytics and the stats stand outside
        // it, so their errors go on to holderOperation and fail the whole document.
        try {
          const DamageTypeDistribution shares = co_await ref.watchFuture(damageTypeDistributionProvider);
          distribution = distributionObject(shares);
        } catch (...) {
        }
        const DashboardStats stats = co_await ref.watchFuture(dashboardStatsProvider);
        // The merge works on a copy, and a key the analytics already holds under one of these
        // names is replaced.
        Json combined = analytics;
        combined["damageDistribution"] = distribution;
        combined["assessmentsThisMonth"] = stats.assessmentsThisMonth;
        combined["assessmentsLastMonth"] = stats.assessmentsLastMonth;
        combined["lineItemsThisMonth"] = stats.lineItemsThisMonth;
        combined["lineItemsLastMonth"] = stats.lineItemsLastMonth;
        combined["filesImagesThisMonth"] = stats.filesImagesThisMonth;
        combined["filesImagesLastMonth"] = stats.filesImagesLastMonth;
        combined["aiCallsThisMonth"] = stats.aiCallsThisMonth;
        combined["aiCallsLastMonth"] = stats.aiCallsLastMonth;
        co_return Json(combined);
      };
      QCoro::Task<Json> combining =
          holderOperation(QStringLiteral("load enhanced analytics"), QString(), std::move(call), plainFailures());
      const Json combined = co_await std::move(combining);
      co_return Json(combined);
    });

// The builder watches nothing, so no change in another holder puts the view back to the grid.
const SettableProvider<AssessmentsViewMode> assessmentsViewModeProvider(
    QStringLiteral("assessmentsViewModeProvider"), [](Ref&) { return AssessmentsViewMode::grid; },
    Lifetime::KeepAlive);

}  // namespace kestrova
