#pragma once

#include "brenk_common/models/enums/activity_action.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

class User;

// One entry of a user's activity log: who did what, and the entity it concerned.
class Activity : public BaseModel {
 public:
  using BaseModel::BaseModel;

  std::shared_ptr<User> user;
  ActivityAction action = ActivityAction::userRegistered;
  std::optional<QString> description;
  std::optional<QString> relatedEntityId;
  std::optional<QString> relatedEntityType;
  std::optional<QString> metadata;  // a text; an object is refused

  // "id" must be text; an unknown or missing action reads as userRegistered.
  static Activity fromJson(const Json& json);
  // The user is written as an object holding only its "id"; the dates come last.
  Json toJson() const override;
  FieldMap toMap() const override;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::ActivityAction)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::Activity>)
