#include "brenk_common/models/enums/customer_quote_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using S = CustomerQuoteStatus;
constexpr std::array<WireEntry<S>, 6> kTable{{
    {S::draft, "DRAFT", "draft"},
    {S::sent, "SENT", "sent"},
    {S::accepted, "ACCEPTED", "accepted"},
    {S::declined, "DECLINED", "declined"},
    {S::superseded, "SUPERSEDED", "superseded"},
    {S::cancelled, "CANCELLED", "cancelled"},
}};

}  // namespace

CustomerQuoteStatus customerQuoteStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, S::draft);
}

QString toWire(CustomerQuoteStatus status) { return enumToWire(kTable, status); }

QString toString(CustomerQuoteStatus status) { return enumTextForm(kTable, "CustomerQuoteStatus", status); }

}  // namespace brenk
