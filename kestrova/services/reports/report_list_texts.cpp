/*
 * Derives the short texts that stand for a report in a list: a title taken from its content, the
 * age of its last update and a status label with a colour tone. The title search goes through the
 * report's texts in order of preference and takes the first usable line. Each function depends on
 * its arguments alone; the current time is passed in.
 */
#include "kestrova/services/reports/report_list_texts.h"

#include <QRegularExpression>

namespace kestrova {

std::optional<QString> firstReportContentLine(const std::optional<QString>& text) {
  if (!text) return std::nullopt;
  const QString trimmed = text->trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+"));
  static const QRegularExpression bold(QStringLiteral("^\\*\\*(.*?)\\*\\*$"));
  for (const QString& raw : trimmed.split(QLatin1Char('\n'))) {
    QString line = raw.trimmed();
    // The heading marker goes first so that the bold test sees the bare line: "## **Findings**"
    // becomes "Findings". A line holding just "****" unwraps to nothing and the search moves on.
    line.remove(heading);
    const QRegularExpressionMatch wrapped = bold.match(line);
    if (wrapped.hasMatch()) line = wrapped.captured(1);
    if (!line.isEmpty()) return line;
  }
  return std::nullopt;
}

QString reportListTitle(const brenk::Report& report) {
  for (const std::optional<QString>* text : {&report.overview, &report.renderedMarkdown, &report.reportContent,
                                             &report.details, &report.conclusion}) {
    if (std::optional<QString> line = firstReportContentLine(*text)) return *line;
  }
  return QStringLiteral("Assessment report");
}

QString reportUpdatedText(const brenk::DateTime& updatedAt, const brenk::DateTime& now) {
  // The 64-bit start keeps the product from overflowing: a day is 86,400,000,000 microseconds,
  // beyond a 32-bit int.
  constexpr qint64 kDayUs = qint64(24) * 60 * 60 * 1000 * 1000;
  // Counts elapsed 24-hour spans, not calendar days: 23 hours ago is "today" even across midnight,
  // and 47 hours ago is "yesterday". Division truncates toward zero, so a time less than a day
  // ahead of now also reads "today"; one further ahead is negative and falls through to the date.
  const qint64 days = (now.microsecondsSinceEpoch() - updatedAt.microsecondsSinceEpoch()) / kDayUs;
  if (days == 0) return QStringLiteral("today");
  if (days == 1) return QStringLiteral("yesterday");
  if (days >= 2 && days <= 6) return QString::number(days) + QStringLiteral("d ago");
  const QDate date = updatedAt.toQDateTime().date();
  return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

ReportStatusLook reportStatusLook(const std::optional<brenk::ProcessingStatus>& status) {
  using P = brenk::ProcessingStatus;
  using T = ReportStatusTone;
  if (!status) return {QStringLiteral("Draft"), T::muted};
  // There is no default case, so compilers that check switches over enums can point out a status
  // added later. The statuses that break share the Draft look with an absent status.
  switch (*status) {
    case P::succeeded:
    case P::itemExisted:
      return {QStringLiteral("Completed"), T::green};
    case P::inProgress:
    case P::queued:
    case P::inPreProcessing:
    case P::indexing:
    case P::summarizing:
    case P::preprocessed:
      return {QStringLiteral("Processing"), T::violet};
    case P::errored:
      return {QStringLiteral("Failed"), T::error};
    case P::published:
      return {QStringLiteral("Published"), T::blue};
    case P::submitted:
      return {QStringLiteral("Submitted"), T::blue};
    case P::approved:
      return {QStringLiteral("Approved"), T::green};
    case P::underReview:
      return {QStringLiteral("Under Review"), T::violet};
    case P::rejected:
      return {QStringLiteral("Rejected"), T::error};
    case P::cancelled:
      return {QStringLiteral("Cancelled"), T::muted};
    case P::expired:
      return {QStringLiteral("Expired"), T::muted};
    case P::archived:
      return {QStringLiteral("Archived"), T::muted};
    case P::notStarted:
    case P::draft:
    case P::todayActive:
    case P::backlog:
      break;
  }
  return {QStringLiteral("Draft"), T::muted};
}

}  // namespace kestrova
