#pragma once

#include <QList>

#include "brenk_common/models/damage_item.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// The damage items marked on an assessment's photos.
class DamageItemsApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // One photo's items, from the reply's "damageItems".
  QCoro::Task<QList<brenk::DamageItem>> listAssessmentDamageItems(QString assessmentId, QString imageId) const;
  QCoro::Task<brenk::DamageItem> create(brenk::Json fields) const;
  QCoro::Task<brenk::DamageItem> update(QString damageItemId, brenk::Json fields) const;
  QCoro::Task<> remove(QString damageItemId) const;
};

}  // namespace kestrova
