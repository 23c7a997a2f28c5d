/*
 * Converts property types and payout types to and from wire words, through two tables of the same
 * shape. An unknown word is not kept: reading turns it into the fallback value, and that value's
 * word is what gets written back.
 */
#include "brenk_common/models/enums/property_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

constexpr std::array<WireEntry<PropertyType>, 3> kPropertyTypes{{
    {PropertyType::residential, "RESIDENTIAL", "residential"},
    {PropertyType::commercial, "COMMERCIAL", "commercial"},
    {PropertyType::industrial, "INDUSTRIAL", "industrial"},
}};

constexpr std::array<WireEntry<PolicyPayoutType>, 2> kPayoutTypes{{
    {PolicyPayoutType::gradual, "GRADUAL", "gradual"},
    {PolicyPayoutType::sudden, "SUDDEN", "sudden"},
}};

}  // namespace

PropertyType propertyTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kPropertyTypes, text, PropertyType::residential);
}
QString toWire(PropertyType type) { return enumToWire(kPropertyTypes, type); }
QString toString(PropertyType type) { return enumTextForm(kPropertyTypes, "PropertyType", type); }

PolicyPayoutType policyPayoutTypeFromString(const std::optional<QString>& text) {
  // "Sudden" becomes "SUDDEN" and matches; "SUDDEN " with a trailing space does not, and gives
  // gradual.
  return enumFromWire(kPayoutTypes, text, PolicyPayoutType::gradual);
}
QString toWire(PolicyPayoutType type) { return enumToWire(kPayoutTypes, type); }
QString toString(PolicyPayoutType type) { return enumTextForm(kPayoutTypes, "PolicyPayoutType", type); }

}  // namespace brenk
