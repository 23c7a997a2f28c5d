/*
 * Works out the texts, states and links of a property's detail page from the loaded models,
 * without changing them. assessmentHistory is the central step: it merges the property's own
 * assessments with those of its events, newest first, and both the assessment state in the header
 * and the last-assessment text rest on it. The other functions each format one value and have a
 * fixed answer for a missing one. Dates go through dateAsGiven and an English locale, so month
 * names do not depend on the system's language.
 */
#include "kestrova/services/properties/property_detail_rules.h"

#include <QDate>
#include <QLocale>
#include <QMap>
#include <algorithm>
#include <cmath>

#include "brenk_common/models/event.h"

namespace kestrova::properties {

namespace {

QDate dateAsGiven(const brenk::DateTime& date) {
  // As parsed: a zoned time is shown in its own (UTC) calendar, a local one in local time.
  return date.toQDateTime().date();
}

}  // namespace

QString propertyDetailTabLabel(int index, bool compact) {
  // Both lists describe the same five tabs in the same order; a tab added or moved has to change
  // in both, together with the bound below.
  static const char* const wide[] = {"Property Details", "Contacts", "Assessment History", "Documents", "Team"};
  static const char* const narrow[] = {"Info", "Contacts", "History", "Files", "Team"};
  if (index < 0 || index > 4) return QString();
  return QString::fromLatin1(compact ? narrow[index] : wide[index]);
}

QString totalCostText(std::optional<double> cost) {
  // Rounding NaN or infinity to an integer has no defined result, so such a cost counts as 0, as a
  // missing one does.
  const double value = cost && std::isfinite(*cost) ? *cost : 0.0;
  const qlonglong whole = qlonglong(std::llround(value));
  // The United States locale groups thousands with commas: 1234.5 rounds to 1235 and gives
  // "$1,235".
  return QStringLiteral("$") + QLocale(QLocale::English, QLocale::UnitedStates).toString(whole);
}

QString headerDateText(const std::optional<brenk::DateTime>& date) {
  if (!date) return QStringLiteral("Not available");
  return QLocale(QLocale::English).toString(dateAsGiven(*date), QStringLiteral("MMM d, yyyy"));
}

PropertyAssessmentState propertyAssessmentState(const brenk::Property& property) {
  const QList<std::shared_ptr<brenk::Assessment>> history = assessmentHistory(property);
  if (history.isEmpty()) return PropertyAssessmentState::none;
  // The history is sorted newest first, so only the latest assessment decides. An unset status
  // equals neither of the two finished ones and therefore counts as pending, as do failed and
  // cancelled ones.
  const std::optional<brenk::ProcessingStatus>& status = history.front()->status;
  const bool finished = status == brenk::ProcessingStatus::succeeded || status == brenk::ProcessingStatus::approved;
  return finished ? PropertyAssessmentState::completed : PropertyAssessmentState::pending;
}

QString propertyAssessmentStateLabel(PropertyAssessmentState state) {
  switch (state) {
    case PropertyAssessmentState::none: return QStringLiteral("No assessments yet");
    case PropertyAssessmentState::pending: return QStringLiteral("Pending Assessment");
    case PropertyAssessmentState::completed: return QStringLiteral("Assessment Completed");
  }
  return {};
}

// The history only decides whether a date is shown; the date itself is the property's updatedAt.
QString lastAssessmentText(const brenk::Property& property) {
  if (assessmentHistory(property).isEmpty()) return QStringLiteral("Not available");
  return headerDateText(property.updatedAt);
}

QList<std::shared_ptr<brenk::Assessment>> assessmentHistory(const brenk::Property& property) {
  // The map sorts by id, so this list remembers the order in which the ids were first met.
  QStringList order;
  QMap<QString, std::shared_ptr<brenk::Assessment>> byId;
  for (const auto& assessment : property.assessments) {
    if (!assessment) continue;
    if (!byId.contains(assessment->id)) order << assessment->id;
    // When an id repeats in the property's own list, the later object replaces the earlier one but
    // keeps its place in the order.
    byId.insert(assessment->id, assessment);
  }
  for (const auto& event : property.events) {
    if (!event) continue;
    for (const auto& assessment : event->assessments) {
      // An event's assessment is added only under a new id, so the property's own object wins.
      // With A and B on the property and A and C on an event, the order is A, B, C, and A is the
      // property's.
      if (!assessment || byId.contains(assessment->id)) continue;
      order << assessment->id;
      byId.insert(assessment->id, assessment);
    }
  }
  QList<std::shared_ptr<brenk::Assessment>> out;
  for (const QString& id : order) out << byId.value(id);
  // Stands in for a missing creation time: midnight local time on 1 January 1970, which puts
  // undated assessments after those created later than that.
  const qint64 epoch = QDateTime(QDate(1970, 1, 1), QTime(0, 0)).toMSecsSinceEpoch();
  const auto key = [epoch](const std::shared_ptr<brenk::Assessment>& a) {
    return a->createdAt ? a->createdAt->toQDateTime().toMSecsSinceEpoch() : epoch;
  };
  // Newest first. The stable sort leaves assessments with equal times, including the undated ones,
  // in the merged order, so the list does not shift between calls.
  std::stable_sort(out.begin(), out.end(), [&](const auto& a, const auto& b) { return key(a) > key(b); });
  return out;
}

QString assessmentStatusLabel(const std::optional<brenk::ProcessingStatus>& status) {
  using S = brenk::ProcessingStatus;
  // A missing status and a value outside the enum both read "Unknown". Some labels differ from the
  // enumerator's name: queued reads "Pending", succeeded "Completed", errored "Failed" and
  // todayActive "Today".
  if (!status) return QStringLiteral("Unknown");
  switch (*status) {
    case S::notStarted: return QStringLiteral("Not Started");
    case S::itemExisted: return QStringLiteral("Item Existed");
    case S::queued: return QStringLiteral("Pending");
    case S::inPreProcessing: return QStringLiteral("Pre-processing");
    case S::inProgress: return QStringLiteral("In Progress");
    case S::indexing: return QStringLiteral("Indexing");
    case S::summarizing: return QStringLiteral("Summarizing");
    case S::preprocessed: return QStringLiteral("Preprocessed");
    case S::succeeded: return QStringLiteral("Completed");
    case S::errored: return QStringLiteral("Failed");
    case S::cancelled: return QStringLiteral("Cancelled");
    case S::expired: return QStringLiteral("Expired");
    case S::draft: return QStringLiteral("Draft");
    case S::archived: return QStringLiteral("Archived");
    case S::published: return QStringLiteral("Published");
    case S::submitted: return QStringLiteral("Submitted");
    case S::approved: return QStringLiteral("Approved");
    case S::underReview: return QStringLiteral("Under Review");
    case S::rejected: return QStringLiteral("Rejected");
    case S::todayActive: return QStringLiteral("Today");
    case S::backlog: return QStringLiteral("Backlog");
  }
  return QStringLiteral("Unknown");
}

QString assessmentDateText(const brenk::Assessment& assessment) {
  // The creation date comes first; the inspection date is used only when there is none.
  const std::optional<brenk::DateTime>& date = assessment.createdAt ? assessment.createdAt : assessment.dateInspected;
  if (!date) return QStringLiteral("Unknown date");
  // "dd" pads the day to two digits, as in "Mar 05, 2024", where the header's format gives "Mar 5,
  // 2024".
  return QLocale(QLocale::English).toString(dateAsGiven(*date), QStringLiteral("MMM dd, yyyy"));
}

QString assessmentValueText(const brenk::Assessment& assessment) {
  const std::optional<double>& value = assessment.damageValue;
  // Zero and negative values count as no value, just like missing or non-finite ones.
  if (!value || !std::isfinite(*value) || *value <= 0) return QStringLiteral("N/A");
  // Adding 0.5 and flooring rounds halves up, so 1250.5 gives "$1251", without the thousands
  // separator of totalCostText. A positive value below 0.5 shows as 0.
  return assessment.currencySymbol.value_or(QStringLiteral("$")) + QString::number(qlonglong(std::floor(*value + 0.5)));
}

QString assessmentLocation(const brenk::Assessment& assessment) {
  // The category must match exactly, including case; any other one leads to the general path.
  if (assessment.category == QStringLiteral("TENDERASSESSMENT")) return QStringLiteral("/assessments/tender/") + assessment.id;
  return QStringLiteral("/assessments/") + assessment.id;
}

QString documentFileName(const brenk::S3Object& document) {
  const QString key = document.key;
  const qsizetype slash = key.lastIndexOf(QLatin1Char('/'));
  // "a/b/report.pdf" gives "report.pdf"; a key without a slash is returned whole, and one that
  // ends in a slash gives an empty name.
  return slash < 0 ? key : key.mid(slash + 1);
}

QString documentUploadDateText(const brenk::S3Object& document) {
  if (!document.createdAt) return QStringLiteral("Upload date unknown");
  return QStringLiteral("Uploaded on ") +
         QLocale(QLocale::English).toString(dateAsGiven(*document.createdAt), QStringLiteral("MMMM d, yyyy"));
}

DocumentIcon documentIcon(const std::optional<QString>& contentType) {
  if (!contentType) return DocumentIcon::document;
  const QString& t = *contentType;
  // The first matching test decides, so their order matters, and the matching is case-sensitive.
  // "application/pdf" stops at the document test, "application/vnd.ms-excel" goes on to the
  // spreadsheet test, and "text/plain" matches none and gets the plain file icon.
  if (t.startsWith(QStringLiteral("image/"))) return DocumentIcon::image;
  if (t.contains(QStringLiteral("pdf")) || t.contains(QStringLiteral("word")) || t.contains(QStringLiteral("document"))) {
    return DocumentIcon::document;
  }
  if (t.contains(QStringLiteral("spreadsheet")) || t.contains(QStringLiteral("excel"))) return DocumentIcon::spreadsheet;
  if (t.contains(QStringLiteral("video"))) return DocumentIcon::video;
  return DocumentIcon::file;
}

}  // namespace kestrova::properties
