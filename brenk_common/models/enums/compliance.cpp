#include "brenk_common/models/enums/compliance.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
using S = ComplianceStatus;
constexpr std::array<WireEntry<S>, 3> kStatuses{{
    {S::compliant, "COMPLIANT", "compliant"},
    {S::nonCompliant, "NON_COMPLIANT", "nonCompliant"},
    {S::required, "REQUIRED", "required"},
}};
using C = ComplianceCategory;
constexpr std::array<WireEntry<C>, 2> kCategories{{
    {C::general, "GENERAL", "general"},
    {C::specific, "SPECIFIC", "specific"},
}};
}  // namespace

ComplianceStatus complianceStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kStatuses, text, S::required);
}
ComplianceCategory complianceCategoryFromString(const std::optional<QString>& text) {
  return enumFromWire(kCategories, text, C::general);
}
QString toWire(ComplianceStatus value) { return enumToWire(kStatuses, value); }
QString toWire(ComplianceCategory value) { return enumToWire(kCategories, value); }
QString toString(ComplianceStatus value) { return enumTextForm(kStatuses, "ComplianceStatus", value); }
QString toString(ComplianceCategory value) { return enumTextForm(kCategories, "ComplianceCategory", value); }

}  // namespace brenk
