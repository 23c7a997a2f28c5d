/*
 * Maps assessment kinds to wire words and to readable labels through one table. The third column
 * holds the label here, so toString returns it without a type name in front.
 */
#include "brenk_common/models/enums/assessment_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

constexpr std::array<WireEntry<AssessmentType>, 5> kAssessmentTypeTable{{
    {AssessmentType::basicAssessment, "BASICASSESSMENT", "Basic Assessment"},
    {AssessmentType::damageAssessment, "DAMAGEASSESSMENT", "Damage Assessment"},
    {AssessmentType::generalWorkAssessment, "GENERALWORKASSESSMENT", "General Work Assessment"},
    {AssessmentType::tenderAssessment, "TENDERASSESSMENT", "Tender Assessment"},
    {AssessmentType::projectManagement, "PROJECTMANAGEMENT", "Project Management"},
}};

}  // namespace

// A label is not a wire word: "Tender Assessment" has a space, matches nothing and gives
// damageAssessment.
AssessmentType assessmentTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kAssessmentTypeTable, text, AssessmentType::damageAssessment);
}

QString toWire(AssessmentType type) { return enumToWire(kAssessmentTypeTable, type); }

QString toString(AssessmentType type) {
  for (const auto& entry : kAssessmentTypeTable) {
    if (entry.value == type) return QLatin1String(entry.name);
  }
  // Reached only by a value that has no row in the table.
  return QString();
}

QString displayDamageType(const std::optional<QString>& category) {
  // Only a missing or empty category shows "Unknown"; an unrecognised one such as "ROOF" takes the
  // fallback and shows "Damage Assessment".
  if (!category || category->isEmpty()) return QStringLiteral("Unknown");
  return toString(assessmentTypeFromString(category));
}

}  // namespace brenk
