#pragma once

#include <QString>
#include <optional>

namespace brenk {

// The kinds of custom field, in the order pickers list them. Each value's wire word is its name.
enum class CustomFieldType {
  TEXT,
  NUMBER,
  DATE,
  SINGLE_SELECT,
  MULTI_SELECT,
  PEOPLE,
};

// The wire word in any case; none or any other text gives TEXT.
CustomFieldType customFieldTypeFromString(const std::optional<QString>& text);
QString toWire(CustomFieldType type);
// "CustomFieldType.MULTI_SELECT"
QString toString(CustomFieldType type);

}  // namespace brenk
