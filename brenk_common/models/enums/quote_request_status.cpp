/*
 * Converts the open or closed state of a quote request to and from its wire word through one
 * table.
 */
#include "brenk_common/models/enums/quote_request_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

constexpr std::array<WireEntry<QuoteRequestStatus>, 2> kQuoteRequestStatusTable{{
    {QuoteRequestStatus::open, "OPEN", "open"},
    {QuoteRequestStatus::closed, "CLOSED", "closed"},
}};

}  // namespace

QuoteRequestStatus quoteRequestStatusFromString(const std::optional<QString>& text) {
  // Only a match with "CLOSED" gives closed, so a misspelt word such as "CLOSD" reads as open.
  return enumFromWire(kQuoteRequestStatusTable, text, QuoteRequestStatus::open);
}

QString toWire(QuoteRequestStatus status) { return enumToWire(kQuoteRequestStatusTable, status); }

QString toString(QuoteRequestStatus status) {
  return enumTextForm(kQuoteRequestStatusTable, "QuoteRequestStatus", status);
}

}  // namespace brenk
