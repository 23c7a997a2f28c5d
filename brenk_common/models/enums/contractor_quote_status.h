#pragma once

#include <QString>
#include <optional>

namespace brenk {

// Where one contractor's quote stands.
enum class ContractorQuoteStatus {
  open,
  submitted,
  applied,
};

// The upper-case word in any case; none or any other word gives open.
ContractorQuoteStatus contractorQuoteStatusFromString(const std::optional<QString>& text);
QString toWire(ContractorQuoteStatus status);
QString toString(ContractorQuoteStatus status);

}  // namespace brenk
