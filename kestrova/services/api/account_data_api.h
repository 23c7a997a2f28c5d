#pragma once

#include "brenk_common/models/activity.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The signed-in user's activity log.
class AccountDataApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // Records one entry ("action", "description", ...) and returns it as the service keeps it.
  QCoro::Task<brenk::Activity> createActivity(brenk::Json fields) const;
};

}  // namespace kestrova
