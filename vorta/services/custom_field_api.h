#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>

#include "brenk_common/api/api_client.h"
#include "brenk_common/models/custom_field_definition.h"

namespace vorta {

// A project's custom field definitions. The list must be a JSON array, every other reply an object.
class CustomFieldApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  QCoro::Task<QList<brenk::CustomFieldDefinition>> list(QString projectId) const;
  QCoro::Task<brenk::CustomFieldDefinition> create(QString projectId, brenk::Json body) const;
  // PUT of the definition with `changes` as the body ({"name"}, {"deletedAt"}).
  QCoro::Task<brenk::CustomFieldDefinition> update(QString projectId, QString fieldId, brenk::Json changes) const;
};

}  // namespace vorta
