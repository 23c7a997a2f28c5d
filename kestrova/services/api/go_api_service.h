#pragma once

#include <QList>

#include "brenk_common/models/address.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// Address completions for the address fields.
class GoApiService : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // The query goes unchanged as "q" (the fields trim it and ask only beyond 2 characters). The
  // call is instrumented: a start and a completion line, the call logged, a failure reported once.
  QCoro::Task<QList<brenk::Address>> addressSearch(QString query) const;
};

}  // namespace kestrova
