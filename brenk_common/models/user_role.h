#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/enums/role.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class User;
class Property;
class Assessment;
class Report;
class AssessmentFile;

// One user's role on one item: a company or team account, a property, an assessment, a report
// or a file. Serves as a membership, a share and (while pending) an invitation.
class UserRole : public BaseModel {
 public:
  UserRole() = default;
  explicit UserRole(QString id) : BaseModel(std::move(id)) {}

  std::shared_ptr<User> user;  // who holds the role
  std::optional<Role> role;
  std::optional<UserRoleType> userRoleType;
  std::optional<UserRoleStatus> status;
  std::shared_ptr<Property> property;
  std::shared_ptr<Assessment> assessment;
  std::shared_ptr<Report> report;
  std::shared_ptr<AssessmentFile> file;
  std::shared_ptr<User> entity;  // the company or team account

  // The id from "id", else "uid", else empty; role and userRoleType are always set after a read
  // (guest and property when absent or unknown), status only for a known word.
  static UserRole fromJson(const Json& json);
  // "id" always, every other key when set.
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk
