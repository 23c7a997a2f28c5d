#pragma once

#include <QList>
#include <QPair>

#include "brenk_common/api/api_client.h"

namespace kestrova {

// Damage-type label → share, in the order the service sent the labels.
using DamageTypeDistribution = QList<QPair<QString, double>>;

// Dashboard figures besides the monthly counts.
class DashboardApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // The monthly counts object (an empty body or another kind is a TypeError).
  QCoro::Task<brenk::Json> getStats() const;
  // The reply's "distribution" object; a null value reads 0. Labels are kept as sent.
  QCoro::Task<DamageTypeDistribution> getDamageTypeDistribution() const;
  // The analytics object unchanged.
  QCoro::Task<brenk::Json> getAnalytics() const;
};

}  // namespace kestrova
