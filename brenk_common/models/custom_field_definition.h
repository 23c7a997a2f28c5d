#pragma once

#include "brenk_common/models/enums/custom_field_type.h"
#include "brenk_common/models/record_base.h"

namespace brenk {

// One choice of a select custom field.
struct CustomFieldOption {
  QString id;
  QString label;
  std::optional<QString> color;

  // "id" and "label" must be texts; "color" is an optional text.
  static CustomFieldOption fromJson(const Json& json);
  Json toJson() const;
  friend bool operator==(const CustomFieldOption&, const CustomFieldOption&) = default;
};

// One extra field a project offers on its issues. The choices of a select field are held only as
// the JSON text of an array of options.
class CustomFieldDefinition : public BaseModel {
 public:
  using BaseModel::BaseModel;

  QString name;
  CustomFieldType fieldType = CustomFieldType::TEXT;
  std::optional<QString> options;
  std::optional<qint64> orderKey;

  // A missing or null "id" or "name" reads as the empty text.
  static CustomFieldDefinition fromJson(const Json& json);
  Json toJson() const override;
  FieldMap toMap() const override;
  // A null "name" or "fieldType" keeps the value; a null "options" or "orderKey" clears it.
  void updateFromJson(const Json& map) override;

  // The choices decoded from `options` on each call; any fault of the text gives an empty list.
  QList<CustomFieldOption> optionsList() const;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::CustomFieldType)
Q_DECLARE_METATYPE(std::shared_ptr<brenk::CustomFieldDefinition>)
