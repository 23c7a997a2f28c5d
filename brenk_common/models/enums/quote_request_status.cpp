#include "brenk_common/models/enums/quote_request_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using S = QuoteRequestStatus;
constexpr std::array<WireEntry<S>, 2> kTable{{
    {S::open, "OPEN", "open"},
    {S::closed, "CLOSED", "closed"},
}};

}  // namespace

QuoteRequestStatus quoteRequestStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, S::open);
}

QString toWire(QuoteRequestStatus status) { return enumToWire(kTable, status); }

QString toString(QuoteRequestStatus status) { return enumTextForm(kTable, "QuoteRequestStatus", status); }

}  // namespace brenk
