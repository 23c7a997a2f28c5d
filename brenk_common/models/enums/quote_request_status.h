#pragma once

#include <QString>
#include <optional>

namespace brenk {

// Whether a quote request still takes contractors' prices.
enum class QuoteRequestStatus {
  open,
  closed,
};

// "OPEN" or "CLOSED" in any case; none or any other text gives open.
QuoteRequestStatus quoteRequestStatusFromString(const std::optional<QString>& text);
QString toWire(QuoteRequestStatus status);
QString toString(QuoteRequestStatus status);

}  // namespace brenk
