#include "brenk_common/models/enums/assessment_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using T = AssessmentType;
constexpr std::array<WireEntry<T>, 5> kTable{{
    {T::basicAssessment, "BASICASSESSMENT", "Basic Assessment"},
    {T::damageAssessment, "DAMAGEASSESSMENT", "Damage Assessment"},
    {T::generalWorkAssessment, "GENERALWORKASSESSMENT", "General Work Assessment"},
    {T::tenderAssessment, "TENDERASSESSMENT", "Tender Assessment"},
    {T::projectManagement, "PROJECTMANAGEMENT", "Project Management"},
}};

}  // namespace

AssessmentType assessmentTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, T::damageAssessment);
}

QString toWire(AssessmentType type) { return enumToWire(kTable, type); }

QString toString(AssessmentType type) {
  for (const auto& entry : kTable) {
    if (entry.value == type) return QLatin1String(entry.name);
  }
  return QString();
}

QString displayDamageType(const std::optional<QString>& category) {
  if (!category || category->isEmpty()) return QStringLiteral("Unknown");
  return toString(assessmentTypeFromString(category));
}

}  // namespace brenk
