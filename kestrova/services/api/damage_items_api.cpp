/*
 * Lists the damage items of one photo and creates, changes or deletes single items. Listing goes
 * through the assessment's address with the photo as a query value, while the other calls address
 * the item collection directly.
 */
#include "kestrova/services/api/damage_items_api.h"

using namespace brenk;

namespace kestrova {

QCoro::Task<QList<DamageItem>> DamageItemsApi::listAssessmentDamageItems(QString assessmentId, QString imageId) const {
  // The photo id goes into the query, where PathId does not check it. The test stands before the
  // address is built, so an empty id never leads to a request.
  if (imageId.isEmpty()) throw ArgumentError(QStringLiteral("image id must not be empty"));
  const QString address = url({"assessments", PathId(assessmentId, "assessment id"), "damage-items"},
                              ApiQuery().add(QStringLiteral("imageId"), imageId));
  const HttpResponse response = co_await get(address);
  co_return reply::listAt<DamageItem>(reply::object(response, "damage items"), "damageItems", &DamageItem::fromJson);
}

QCoro::Task<DamageItem> DamageItemsApi::create(Json fields) const {
  const QString address = url({"damage-items"});
  // The address names neither an assessment nor a photo, so whatever ties the new item to them has
  // to be in the fields.
  const HttpResponse response = co_await post(address, std::move(fields), QStringLiteral("createDamageItem"));
  co_return reply::record(response, &DamageItem::fromJson, "created damage item");
}

QCoro::Task<DamageItem> DamageItemsApi::update(QString damageItemId, Json fields) const {
  const QString address = url({"damage-items", PathId(damageItemId, "damage item id")});
  const HttpResponse response = co_await patch(address, std::move(fields), QStringLiteral("updateDamageItem"));
  co_return reply::record(response, &DamageItem::fromJson, "updated damage item");
}

QCoro::Task<> DamageItemsApi::remove(QString damageItemId) const {
  const QString address = url({"damage-items", PathId(damageItemId, "damage item id")});
  co_await del(address, QStringLiteral("deleteDamageItem"));
}

}  // namespace kestrova
