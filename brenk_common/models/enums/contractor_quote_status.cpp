/*
 * Converts a contractor quote's status between wire word, enum and text form, with one table
 * behind every direction.
 */
#include "brenk_common/models/enums/contractor_quote_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

constexpr std::array<WireEntry<ContractorQuoteStatus>, 3> kContractorQuoteStatusTable{{
    {ContractorQuoteStatus::open, "OPEN", "open"},
    {ContractorQuoteStatus::submitted, "SUBMITTED", "submitted"},
    {ContractorQuoteStatus::applied, "APPLIED", "applied"},
}};

}  // namespace

// A status that is not recognised is treated as not yet submitted: "REJECTED" gives open, and
// toWire then writes "OPEN" in its place.
ContractorQuoteStatus contractorQuoteStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kContractorQuoteStatusTable, text, ContractorQuoteStatus::open);
}

QString toWire(ContractorQuoteStatus status) { return enumToWire(kContractorQuoteStatusTable, status); }

QString toString(ContractorQuoteStatus status) {
  return enumTextForm(kContractorQuoteStatusTable, "ContractorQuoteStatus", status);
}

}  // namespace brenk
