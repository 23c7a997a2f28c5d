/*
 * Converts compliance states and categories to and from text. Each enum has its own table, and the
 * overloads of toWire and toString choose the table by argument type.
 */
#include "brenk_common/models/enums/compliance.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
// The underscore is part of the wire word: "non_compliant" matches, but "nonCompliant" becomes
// "NONCOMPLIANT" in upper case, matches nothing and is read as required.
constexpr std::array<WireEntry<ComplianceStatus>, 3> kStatuses{{
    {ComplianceStatus::compliant, "COMPLIANT", "compliant"},
    {ComplianceStatus::nonCompliant, "NON_COMPLIANT", "nonCompliant"},
    {ComplianceStatus::required, "REQUIRED", "required"},
}};
constexpr std::array<WireEntry<ComplianceCategory>, 2> kCategories{{
    {ComplianceCategory::general, "GENERAL", "general"},
    {ComplianceCategory::specific, "SPECIFIC", "specific"},
}};
}  // namespace

ComplianceStatus complianceStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kStatuses, text, ComplianceStatus::required);
}
// An unknown category is taken as general, so it does not narrow the entry to a specific one.
ComplianceCategory complianceCategoryFromString(const std::optional<QString>& text) {
  return enumFromWire(kCategories, text, ComplianceCategory::general);
}
QString toWire(ComplianceStatus value) { return enumToWire(kStatuses, value); }
QString toWire(ComplianceCategory value) { return enumToWire(kCategories, value); }
QString toString(ComplianceStatus value) { return enumTextForm(kStatuses, "ComplianceStatus", value); }
QString toString(ComplianceCategory value) { return enumTextForm(kCategories, "ComplianceCategory", value); }

}  // namespace brenk
