#pragma once

#include <QString>
#include <optional>

namespace brenk {

// Whether work complies with a building-code entry.
enum class ComplianceStatus { compliant, nonCompliant, required };
// Whether a building-code entry is general or specific.
enum class ComplianceCategory { general, specific };

// Upper-cased text compared with the wire words; none or no match gives required / general.
ComplianceStatus complianceStatusFromString(const std::optional<QString>& text);
ComplianceCategory complianceCategoryFromString(const std::optional<QString>& text);
QString toWire(ComplianceStatus value);
QString toWire(ComplianceCategory value);
// "ComplianceStatus.nonCompliant", "ComplianceCategory.general"
QString toString(ComplianceStatus value);
QString toString(ComplianceCategory value);

}  // namespace brenk
