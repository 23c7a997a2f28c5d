#pragma once

#include <QString>
#include <optional>

namespace brenk {

// The kinds of assessment, in their fixed order. A project of the project-management module is
// an assessment of kind projectManagement.
enum class AssessmentType {
  basicAssessment,
  damageAssessment,
  generalWorkAssessment,
  tenderAssessment,
  projectManagement,
};

// The wire word in any case (not trimmed); none or any other text gives damageAssessment.
AssessmentType assessmentTypeFromString(const std::optional<QString>& text);
// "TENDERASSESSMENT"
QString toWire(AssessmentType type);
// The label: "Tender Assessment"
QString toString(AssessmentType type);
// The label of an assessment's category: "Unknown" when it is missing or empty, else the label
// of its kind as read by assessmentTypeFromString.
QString displayDamageType(const std::optional<QString>& category);

}  // namespace brenk
