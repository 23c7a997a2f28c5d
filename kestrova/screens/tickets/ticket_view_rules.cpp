/*
 * Holds the display rules for tickets as functions without state of their own, apart from one
 * constant table of status groups. Filtering and grouping both read a ticket's status through
 * ticketStatus, so a ticket without one is treated alike in both. They return new lists that share
 * the ticket pointers and leave their input untouched.
 */
#include "kestrova/screens/tickets/ticket_view_rules.h"

#include "brenk_common/models/assessment.h"
#include "brenk_common/models/user.h"
#include "kestrova/services/models/bug_metadata.h"

namespace kestrova::tickets {

using brenk::ProcessingStatus;

ProcessingStatus ticketStatus(const brenk::LineItem& ticket) {
  return ticket.status.value_or(ProcessingStatus::notStarted);
}

const QList<TicketStatusGroup>& ticketStatusGroups() {
  // Built on the first call and kept for the rest of the run, so the returned reference stays
  // valid. The order here is the order in which groupTickets emits its groups.
  static const QList<TicketStatusGroup> kTicketGroups{
      {ProcessingStatus::notStarted, QStringLiteral("Open")},
      {ProcessingStatus::inProgress, QStringLiteral("In Progress")},
      {ProcessingStatus::succeeded, QStringLiteral("Done")},
      {ProcessingStatus::cancelled, QStringLiteral("Cancelled")},
  };
  return kTicketGroups;
}

namespace {

// The needle must arrive in lower case, since just the ticket's own texts are lowered here.
bool ticketMatchesSearch(const brenk::LineItem& ticket, const QString& needle) {
  if (needle.isEmpty()) return true;
  if (ticket.name && ticket.name->toLower().contains(needle)) return true;
  if (ticket.relatedAssessment && ticket.relatedAssessment->name &&
      ticket.relatedAssessment->name->toLower().contains(needle)) {
    return true;
  }
  // Comes last, so the metadata is stripped only when neither name has matched.
  return BugMetadata::stripMeta(ticket.description).toLower().contains(needle);
}

}  // namespace

TicketList applyTicketFilters(const TicketList& tickets, const TicketFilters& filters) {
  const QString needle = filters.search.toLower();
  TicketList passing;
  for (const auto& ticket : tickets) {
    // The checks below dereference the ticket, so null entries are dropped first.
    if (!ticket) continue;
    if (filters.type && ticket->lineItemType != *filters.type) continue;
    if (filters.status && ticketStatus(*ticket) != *filters.status) continue;
    if (!ticketMatchesSearch(*ticket, needle)) continue;
    passing.append(ticket);
  }
  return passing;
}

QList<TicketGroup> groupTickets(const TicketList& tickets) {
  QList<TicketGroup> groups;
  for (const TicketStatusGroup& group : ticketStatusGroups()) {
    TicketGroup entry{group.status, group.label, {}};
    // One pass over the whole list per status keeps the list order inside each group without
    // sorting.
    for (const auto& ticket : tickets) {
      if (ticket && ticketStatus(*ticket) == group.status) entry.tickets.append(ticket);
    }
    if (!entry.tickets.isEmpty()) groups.append(std::move(entry));
  }
  return groups;
}

QColor ticketSeverityColor(const std::optional<QString>& severity, const brenk::AppSemanticColors& colors) {
  // An empty optional equals none of these texts, so a missing severity falls through to the
  // neutral colour.
  if (severity == QLatin1String("critical")) return colors.statusFailed;
  if (severity == QLatin1String("high")) return colors.severityHigh;
  if (severity == QLatin1String("medium")) return colors.severityMedium;
  if (severity == QLatin1String("low")) return colors.severityLow;
  return colors.statusInactive;
}

QString ticketSeverityLabel(const QString& severity) {
  if (severity.isEmpty()) return severity;
  return severity.left(1).toUpper() + severity.mid(1);
}

QString ticketPersonName(const brenk::User* person) {
  // Nobody and a person without a name both become an empty text, which leaves one case to replace
  // below.
  const QString name = person ? person->name().value_or(QString()) : QString();
  return name.isEmpty() ? QStringLiteral("Unknown") : name;
}

TicketFileKind ticketFileKind(const std::optional<QString>& fileName) {
  const QString name = fileName.value_or(QString());
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return TicketFileKind::other;
  // "scan.v2.PDF" gives "pdf". A name ending in a dot, such as "notes.", gives an empty extension,
  // which matches nothing below and ends as other.
  const QString extension = name.mid(dot + 1).toLower();
  if (extension == QLatin1String("pdf")) return TicketFileKind::pdf;
  for (const char* image : {"jpg", "jpeg", "png", "gif", "webp"}) {
    if (extension == QLatin1String(image)) return TicketFileKind::image;
  }
  if (extension == QLatin1String("doc") || extension == QLatin1String("docx")) return TicketFileKind::document;
  if (extension == QLatin1String("xls") || extension == QLatin1String("xlsx")) return TicketFileKind::table;
  return TicketFileKind::other;
}

}  // namespace kestrova::tickets
