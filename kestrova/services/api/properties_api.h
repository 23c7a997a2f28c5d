#pragma once

#include <QList>
#include <optional>

#include "brenk_common/models/event.h"
#include "brenk_common/models/property.h"
#include "brenk_common/models/user_role.h"
#include "brenk_common/api/api_client.h"

namespace kestrova {

// Properties the signed-in user holds a role on. Lists answer role records, each carrying its
// property.
class PropertiesApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;

  // "first" and "offset" are sent only when given; without them the reply is the whole list.
  QCoro::Task<QList<brenk::UserRole>> listCurrentUserPropertyRoles(std::optional<qint64> first = std::nullopt,
                                                                   std::optional<qint64> offset = std::nullopt) const;
  // The team's first 100.
  QCoro::Task<QList<brenk::UserRole>> listTeamPropertyRoles() const;
  QCoro::Task<brenk::Property> get(QString propertyId) const;
  // The creator's role on the new property (its `property`).
  QCoro::Task<brenk::UserRole> create(brenk::Json fields) const;
  // The reply's "cost" (a number; missing or null gives 0).
  QCoro::Task<double> getCost(QString propertyId) const;
  QCoro::Task<brenk::Property> update(QString propertyId, brenk::Json fields) const;
  QCoro::Task<> remove(QString propertyId) const;
  // The property's events (claims) from the reply's "events"; no operation name.
  QCoro::Task<QList<brenk::Event>> listEvents(QString propertyId) const;
  // Document and image ids are those of stored objects.
  QCoro::Task<> addDocument(QString propertyId, QString documentId) const;
  QCoro::Task<> deleteDocument(QString propertyId, QString documentId) const;
  QCoro::Task<> deleteImage(QString propertyId, QString imageId) const;
  // The people holding a role on the property, from the reply's "userRoles" (absent or null: none).
  QCoro::Task<QList<std::shared_ptr<brenk::UserRole>>> listUserRoles(QString propertyId) const;
  // A contact of the property by e-mail: the service makes an unknown e-mail a new user with the
  // given name and telephone (left out when empty). The reply is not read.
  QCoro::Task<> createContact(QString propertyId, QString email, QString name, QString telephone, brenk::Role role) const;
};

}  // namespace kestrova
