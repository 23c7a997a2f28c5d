/*
 * Carries an assessment's descriptive fields into the edit dialog and back out as a JSON object of
 * changes, and supplies the choices the dialog offers. AssessmentEditValues::of fills the starting
 * values; assessmentEditChanges later sets the edited values against the stored assessment, key by
 * key. The option lists and the picker range are worked out from the current value, so that a
 * value outside the usual choices can still be shown.
 */
#include "kestrova/screens/dashboard/assessment_edit_changes.h"

#include <QDateTime>

#include "brenk_common/models/enums/assessment_type.h"

namespace kestrova {

using brenk::Json;

// An absent name or description becomes empty text here, while the category, weather and date keep
// their absence.
AssessmentEditValues AssessmentEditValues::of(const brenk::Assessment& assessment) {
  return {assessment.name.value_or(QString()), assessment.description.value_or(QString()), assessment.category,
          assessment.weather, assessment.dateInspected};
}

brenk::DateTime inspectionDate(const QDate& day) {
  return brenk::DateTime::fromQDateTime(QDateTime(day, QTime(0, 0), Qt::LocalTime));
}

namespace {

// Cleared text is sent as an explicit null, which tells it apart from a key left out as unchanged.
Json textOrNull(const QString& text) { return text.isEmpty() ? Json(nullptr) : Json(text.toStdString()); }

Json optionalText(const std::optional<QString>& text) { return text ? Json(text->toStdString()) : Json(nullptr); }

}  // namespace

Json assessmentEditChanges(const brenk::Assessment& stored, const AssessmentEditValues& edited) {
  Json changes = Json::object();
  const QString name = edited.name.trimmed();
  if (name != stored.name.value_or(QString()) || !stored.name) changes["name"] = textOrNull(name);
  const QString description = edited.description.trimmed();
  if (!stored.description || description != *stored.description) changes["description"] = textOrNull(description);
  if (edited.category != stored.category) changes["category"] = optionalText(edited.category);
  if (edited.weather != stored.weather) changes["weather"] = optionalText(edited.weather);
  // Two absent dates are equal and one absent date differs from a present one. QDateTime compares
  // the moment, so the same instant held in UTC and in local time counts as unchanged.
  const auto same = [](const std::optional<brenk::DateTime>& a, const std::optional<brenk::DateTime>& b) {
    if (!a || !b) return !a && !b;
    return a->toQDateTime() == b->toQDateTime();
  };
  if (!same(edited.dateInspected, stored.dateInspected)) {
    // The text carries no zone: a day picked through inspectionDate, such as 9 May 2025, becomes
    // "2025-05-09T00:00:00.000".
    changes["dateInspected"] =
        edited.dateInspected
            ? Json(edited.dateInspected->toQDateTime().toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                       .toStdString())
            : Json(nullptr);
  }
  return changes;
}

QList<EditOption> editCategoryOptions(const std::optional<QString>& current) {
  QList<EditOption> options;
  for (const auto type : {brenk::AssessmentType::basicAssessment, brenk::AssessmentType::damageAssessment,
                          brenk::AssessmentType::generalWorkAssessment, brenk::AssessmentType::tenderAssessment,
                          brenk::AssessmentType::projectManagement}) {
    // The label is for display; the value is the wire form, which is what the current category is
    // compared with below.
    options.append({brenk::toString(type), brenk::toWire(type)});
  }
  if (current) {
    bool known = false;
    for (const auto& option : options) known = known || option.value == *current;
    if (!known) options.append({*current, *current});
  }
  return options;
}

QStringList editWeatherOptions(const std::optional<QString>& current) {
  QStringList options{QStringLiteral("Sunny"),      QStringLiteral("Partly Cloudy"), QStringLiteral("Cloudy"),
                      QStringLiteral("Overcast"),   QStringLiteral("Light Rain"),    QStringLiteral("Heavy Rain"),
                      QStringLiteral("Drizzle"),    QStringLiteral("Foggy"),         QStringLiteral("Windy"),
                      QStringLiteral("Stormy")};
  if (current && !options.contains(*current)) options.append(*current);
  return options;
}

DatePickerRange datePickerRange(const std::optional<QDate>& chosen, const QDate& today) {
  DatePickerRange range{QDate(2020, 1, 1), today.addDays(365), chosen.value_or(today)};
  // A chosen 1 June 2019 opens the picker on 1 January 2020.
  if (range.start < range.first) range.start = range.first;
  if (range.start > range.last) range.start = range.last;
  return range;
}

}  // namespace kestrova
