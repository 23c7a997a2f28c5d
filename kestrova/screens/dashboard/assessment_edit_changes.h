#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "brenk_common/models/assessment.h"
#include "brenk_common/utils/date_time.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

// What the edit dialog holds for an assessment's descriptive fields.
struct AssessmentEditValues {
  QString name;
  QString description;
  std::optional<QString> category;
  std::optional<QString> weather;
  std::optional<brenk::DateTime> dateInspected;

  static AssessmentEditValues of(const brenk::Assessment& assessment);
};

// The keys whose value differs from the stored assessment: trimmed "name" and "description"
// (empty is null), "category", "weather" and "dateInspected" (local time without zone, null
// when cleared). Empty when nothing changed.
brenk::Json assessmentEditChanges(const brenk::Assessment& stored, const AssessmentEditValues& edited);

// A picked inspection date: that day at 00:00 local time.
brenk::DateTime inspectionDate(const QDate& day);

struct EditOption {
  QString label;
  QString value;
};
// The five kinds, then the current category when it is none of them (labelled by itself).
QList<EditOption> editCategoryOptions(const std::optional<QString>& current);
// The ten weather words, then the current weather when it is none of them.
QStringList editWeatherOptions(const std::optional<QString>& current);

// The date picker's range and the day it opens on: the chosen day (today without one), moved to
// the nearer bound when it lies outside 1 January 2020 … today + 365 days.
struct DatePickerRange {
  QDate first;
  QDate last;
  QDate start;
};
DatePickerRange datePickerRange(const std::optional<QDate>& chosen, const QDate& today);

}  // namespace kestrova
