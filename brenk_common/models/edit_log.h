#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/record_base.h"

namespace brenk {

class User;

// One entry of a line item's edit log or approval list: a user and the time. Dates are written
// as held (UTC ones with "Z", local ones without a zone).
class EditLog : public SkeletonModel {
 public:
  using SkeletonModel::SkeletonModel;

  std::shared_ptr<User> user;
  std::optional<DateTime> createdAt;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> deletedAt;

  static EditLog fromJson(const Json& json);
  Json toJson() const;
  FieldMap toMap() const override;
};

}  // namespace brenk
