/*
 * Converts custom field kinds between wire word, enum and text form through one table.
 */
#include "brenk_common/models/enums/custom_field_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

// The second and third columns are equal because the enum values are themselves spelled like the
// wire words. The underscore counts when reading: "single_select" matches, but "singleSelect"
// falls back to TEXT.
constexpr std::array<WireEntry<CustomFieldType>, 6> kCustomFieldTypeTable{{
    {CustomFieldType::TEXT, "TEXT", "TEXT"},
    {CustomFieldType::NUMBER, "NUMBER", "NUMBER"},
    {CustomFieldType::DATE, "DATE", "DATE"},
    {CustomFieldType::SINGLE_SELECT, "SINGLE_SELECT", "SINGLE_SELECT"},
    {CustomFieldType::MULTI_SELECT, "MULTI_SELECT", "MULTI_SELECT"},
    {CustomFieldType::PEOPLE, "PEOPLE", "PEOPLE"},
}};

}  // namespace

CustomFieldType customFieldTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kCustomFieldTypeTable, text, CustomFieldType::TEXT);
}

QString toWire(CustomFieldType type) { return enumToWire(kCustomFieldTypeTable, type); }

QString toString(CustomFieldType type) { return enumTextForm(kCustomFieldTypeTable, "CustomFieldType", type); }

}  // namespace brenk
