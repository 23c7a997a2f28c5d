#pragma once

#include <QCoroTask>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/property_type.h"
#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class Policy;
class S3Object;
class Assessment;
class Event;
class UserRole;
class User;

// A building the user looks after or insures: address, type and building facts, insurance
// details, photos and documents, and the assessments, claims and people attached to it.
class Property : public BaseModel {
 public:
  using BaseModel::BaseModel;

  std::optional<QString> name;
  std::optional<QString> address;  // one line
  std::optional<QString> insurer;
  std::optional<double> roomHeight;  // metres
  std::optional<int> yearBuilt;
  PropertyType propertyType = PropertyType::residential;
  std::optional<QString> country;
  std::optional<QString> policyNumber;
  std::optional<QString> policyType;
  std::optional<QString> propertyOwner;
  std::optional<QString> description;
  std::optional<double> squareMeter;
  std::optional<int> bedrooms;
  std::optional<int> bathrooms;
  std::optional<QString> constructionType;
  std::optional<QString> roofType;
  std::shared_ptr<Policy> policy;
  // The lists are changed in place by the role and document operations.
  QList<std::shared_ptr<S3Object>> images;
  QList<std::shared_ptr<Assessment>> assessments;
  QList<std::shared_ptr<Event>> events;
  QList<std::shared_ptr<UserRole>> userRoles;  // the property's team and contacts
  QList<std::shared_ptr<S3Object>> documents;

  // "id" must be text. Counts and sizes may come as text: a room height text that is not a
  // number reads as 2.4, other unreadable texts as none.
  static Property fromJson(const Json& json);
  // "propertyType" and "roomHeight" (null when absent) are always written.
  Json toJson() const override;
  FieldMap toMap() const override;

  // The user of every OWNER or ADMIN role, in list order (null for a role without a user).
  QList<std::shared_ptr<User>> adminUsers() const;
  bool isAdmin(const User& user) const;

  // The people of the property. Each sends one plain request with the session's access token
  // (see api/direct_request.h) and changes userRoles in place once the service has answered with
  // a 2xx status; any other status raises an Error "Failed to ... : HTTP <status>: <body>". The
  // property must outlive the operation.
  //
  // Gives `user` the role, unless some role record already belongs to that user.
  QCoro::Task<void> addUser(const User& user, Role role);
  // Changes the role of one of the property's role records.
  QCoro::Task<void> updatePropertyUserRole(std::shared_ptr<UserRole> userRole, Role role);
  // Removes every role of `user`, one request per record in list order, stopping at the first
  // failure (records already removed on the service stay listed until the property is reloaded).
  QCoro::Task<void> deleteUser(const User& user);
};

}  // namespace brenk
