/*
 * Converts a customer quote's status between wire word, enum and text form, all from one table.
 */
#include "brenk_common/models/enums/customer_quote_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

constexpr std::array<WireEntry<CustomerQuoteStatus>, 6> kCustomerQuoteStatusTable{{
    {CustomerQuoteStatus::draft, "DRAFT", "draft"},
    {CustomerQuoteStatus::sent, "SENT", "sent"},
    {CustomerQuoteStatus::accepted, "ACCEPTED", "accepted"},
    {CustomerQuoteStatus::declined, "DECLINED", "declined"},
    {CustomerQuoteStatus::superseded, "SUPERSEDED", "superseded"},
    {CustomerQuoteStatus::cancelled, "CANCELLED", "cancelled"},
}};

}  // namespace

// The spelling must match apart from case: "cancelled" is recognised, but "CANCELED" with one L
// gives draft. A quote with an unknown status therefore looks as if it had not been sent.
CustomerQuoteStatus customerQuoteStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kCustomerQuoteStatusTable, text, CustomerQuoteStatus::draft);
}

QString toWire(CustomerQuoteStatus status) { return enumToWire(kCustomerQuoteStatusTable, status); }

QString toString(CustomerQuoteStatus status) {
  return enumTextForm(kCustomerQuoteStatusTable, "CustomerQuoteStatus", status);
}

}  // namespace brenk
