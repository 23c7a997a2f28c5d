#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/api/dashboard_api.h"

namespace kestrova {

// This month's and last month's counts of the user's work, as the service computes them.
struct DashboardStats {
  qint64 assessmentsThisMonth = 0;
  qint64 assessmentsLastMonth = 0;
  qint64 lineItemsThisMonth = 0;
  qint64 lineItemsLastMonth = 0;
  qint64 filesImagesThisMonth = 0;
  qint64 filesImagesLastMonth = 0;
  qint64 aiCallsThisMonth = 0;
  qint64 aiCallsLastMonth = 0;

  // Each key a number (truncated toward zero) or absent/null (0); another kind is a TypeError.
  static DashboardStats fromJson(const brenk::Json& json);
};

// Grid or list of the dashboard's assessment cards.
enum class AssessmentsViewMode { grid, list };

// The monthly counts, kept for the run; follows the shared client. Fails with
// "Failed to load dashboard stats: " + the cause.
extern const brenk::FutureProvider<DashboardStats> dashboardStatsProvider;
// Damage-type label → share, in the service's order. A failure is the holder's error
// ("Failed to load damage type distribution: " + the cause), never a stand-in figure.
extern const brenk::FutureProvider<DamageTypeDistribution> damageTypeDistributionProvider;
// The service's analytics document. Fails with "Failed to load analytics data: " + the cause.
extern const brenk::FutureProvider<brenk::Json> analyticsDataProvider;
// The analytics document with "damageDistribution" (the distribution as an object, or null when
// it could not be loaded) and the eight counts. Fails with "Failed to load enhanced analytics: "
// + the cause when the document or the counts fail.
extern const brenk::FutureProvider<brenk::Json> enhancedAnalyticsProvider;
// For the run only; every run starts with the grid.
extern const brenk::SettableProvider<AssessmentsViewMode> assessmentsViewModeProvider;

}  // namespace kestrova
