#pragma once

#include <QList>

#include "brenk_common/models/policy.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The signed-in user's insurance policies and their documents. Requests carry no operation
// name (the wrapper names them by method and path).
class PoliciesApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // The reply's "policies" (an object is required; non-object entries are skipped).
  QCoro::Task<QList<brenk::Policy>> list() const;
  // Both texts are always sent.
  QCoro::Task<> update(QString policyId, QString name, QString description) const;
  // `document` is {"bucket", "key", "contentType", "size"}.
  QCoro::Task<> addDocument(QString policyId, brenk::Json document) const;
  QCoro::Task<> removeDocument(QString policyId, QString documentId) const;
};

}  // namespace kestrova
