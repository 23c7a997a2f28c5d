#include "brenk_common/models/enums/contractor_quote_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using S = ContractorQuoteStatus;
constexpr std::array<WireEntry<S>, 3> kTable{{
    {S::open, "OPEN", "open"},
    {S::submitted, "SUBMITTED", "submitted"},
    {S::applied, "APPLIED", "applied"},
}};

}  // namespace

ContractorQuoteStatus contractorQuoteStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, S::open);
}

QString toWire(ContractorQuoteStatus status) { return enumToWire(kTable, status); }

QString toString(ContractorQuoteStatus status) { return enumTextForm(kTable, "ContractorQuoteStatus", status); }

}  // namespace brenk
