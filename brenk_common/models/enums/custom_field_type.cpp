#include "brenk_common/models/enums/custom_field_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using C = CustomFieldType;
constexpr std::array<WireEntry<C>, 6> kTable{{
    {C::TEXT, "TEXT", "TEXT"},
    {C::NUMBER, "NUMBER", "NUMBER"},
    {C::DATE, "DATE", "DATE"},
    {C::SINGLE_SELECT, "SINGLE_SELECT", "SINGLE_SELECT"},
    {C::MULTI_SELECT, "MULTI_SELECT", "MULTI_SELECT"},
    {C::PEOPLE, "PEOPLE", "PEOPLE"},
}};

}  // namespace

CustomFieldType customFieldTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, C::TEXT);
}

QString toWire(CustomFieldType type) { return enumToWire(kTable, type); }

QString toString(CustomFieldType type) { return enumTextForm(kTable, "CustomFieldType", type); }

}  // namespace brenk
