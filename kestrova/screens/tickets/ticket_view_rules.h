#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

#include "brenk_common/models/enums/processing_status.h"
#include "brenk_common/theme/tokens/app_semantic_colors.h"
#include "kestrova/services/providers/ticket_providers.h"

namespace kestrova::tickets {

// A ticket's status; NOT_STARTED when it has none.
brenk::ProcessingStatus ticketStatus(const brenk::LineItem& ticket);

// The four statuses the ticket views know, in group order, with their labels ("Open", "In
// Progress", "Done", "Cancelled"). Tickets of any other status belong to no group.
struct TicketStatusGroup {
  brenk::ProcessingStatus status;
  QString label;
};
const QList<TicketStatusGroup>& ticketStatusGroups();

// The list's search text (as typed, not trimmed) and its type ("BUG"/"TASK") and status filters.
struct TicketFilters {
  QString search;
  std::optional<QString> type;
  std::optional<brenk::ProcessingStatus> status;

  bool hasTypeOrStatus() const { return type.has_value() || status.has_value(); }
  bool isActive() const { return !search.isEmpty() || hasTypeOrStatus(); }
};

// The tickets that pass every filter, in list order. The search looks at the name, the related
// assessment's name and the description without its metadata block, ignoring case.
TicketList applyTicketFilters(const TicketList& tickets, const TicketFilters& filters);

struct TicketGroup {
  brenk::ProcessingStatus status;
  QString label;
  TicketList tickets;
};
// One group per status of `ticketStatusGroups` that has tickets, each in list order.
QList<TicketGroup> groupTickets(const TicketList& tickets);

// The colour of a severity text: "critical", "high", "medium", "low" (exactly), else neutral.
QColor ticketSeverityColor(const std::optional<QString>& severity, const brenk::AppSemanticColors& colors);
// The severity with its first character upper-cased ("critical" → "Critical").
QString ticketSeverityLabel(const QString& severity);

// A person as the ticket views name them: first and last name joined by one space and trimmed;
// "Unknown" for nobody or an empty name.
QString ticketPersonName(const brenk::User* person);

// The kind of file an attachment is, by the text after the last "." of its name, ignoring case:
// pdf; jpg, jpeg, png, gif, webp; doc, docx; xls, xlsx; anything else (no "." included).
enum class TicketFileKind { pdf, image, document, table, other };
TicketFileKind ticketFileKind(const std::optional<QString>& fileName);

}  // namespace kestrova::tickets
