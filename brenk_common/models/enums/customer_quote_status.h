#pragma once

#include <QString>
#include <optional>

namespace brenk {

// Where a quote sent to the customer stands; superseded when a newer revision replaces it.
enum class CustomerQuoteStatus {
  draft,
  sent,
  accepted,
  declined,
  superseded,
  cancelled,
};

// The upper-case word in any case; none or any other word gives draft.
CustomerQuoteStatus customerQuoteStatusFromString(const std::optional<QString>& text);
QString toWire(CustomerQuoteStatus status);
QString toString(CustomerQuoteStatus status);

}  // namespace brenk
