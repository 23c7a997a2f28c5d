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

}  // namespace brenk
