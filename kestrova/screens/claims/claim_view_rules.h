#pragma once

#include <QList>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/models/event.h"
#include "brenk_common/utils/json.h"

namespace kestrova {

// What the claims list and the claim screen show of an event, and how the list is narrowed.
namespace claims {

// The property's address, else a text "address" of the extracted details, else "No address".
QString displayAddress(const brenk::Event& event);
// The claim number, else the event's id.
QString displayClaimNumber(const brenk::Event& event);
// The date of claim, else the creation date, as "MMM d, yyyy"; "Not set" without either.
QString displayDate(const brenk::Event& event);
// The status's wire form ("IN_PROGRESS"); "Unknown" without a status.
QString displayStatus(const brenk::Event& event);

// The status options of the list, in order: (label, value).
struct StatusOption {
  QString label;
  QString value;
};
QList<StatusOption> statusOptions();
// Whether an event passes the status option `value` ("all", "open", "closed", "pending",
// "in_progress"). Closed: succeeded, approved, published, rejected, cancelled, expired,
// archived; open: any other status; pending: not started, draft, queued, submitted, under
// review; in progress: in progress. An event without status passes only "all".
bool statusMatches(const brenk::Event& event, const QString& value);
// The page's events that pass the status option and contain the lower-cased search text in the
// lower-cased property address, claim number or name; order kept.
QList<std::shared_ptr<brenk::Event>> filterEvents(const QList<std::shared_ptr<brenk::Event>>& events,
                                                 const QString& search, const QString& status);

// The positions shown on a page: p × 20 + 1 and p × 20 + n.
struct PageRange {
  int first = 0;
  int last = 0;
};
PageRange pageRange(int page, int shown);
// "Showing <first>-<last> of <total>+ claims"
QString pageSummary(int page, int shown, int total);

// The claim screen's header badge: "UNDER_REVIEW" reads "Under Review".
QString statusBadgeText(brenk::ProcessingStatus status);
// "Property Damage", ..., "Other".
QString eventTypeLabel(brenk::EventType type);

// One group of extracted details with its shown rows (label, value text).
struct DetailRow {
  QString label;
  QString value;
};
struct DetailGroup {
  QString title;  // "INCIDENT", "PROPERTY", "POLICY", "OTHER"
  QList<DetailRow> rows;
};
// The groups with at least one shown entry, in order; none for an empty or unreadable map.
QList<DetailGroup> extractedDetailGroups(const brenk::Json& details);
// "yearBuilt" reads "Year Built".
QString formatDetailKey(const QString& key);
// A value's plain text: texts as they are, integers in decimal, other numbers in their shortest
// form with at least one decimal, true/false, lists "[a, b]" and objects "{k: v}".
QString detailValueText(const brenk::Json& value);

// The photos grid: columns and gap for an available width.
struct PhotoGrid {
  int columns = 3;
  int gap = 8;
  double tileWidth = 0;
};
PhotoGrid photoGrid(double width, bool narrow);
// The event's photos that have a stored object, in order.
QList<std::shared_ptr<brenk::ClaimPhoto>> shownPhotos(const brenk::Event& event);

}  // namespace claims

}  // namespace kestrova
