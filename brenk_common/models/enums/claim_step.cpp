#include "brenk_common/models/enums/claim_step.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using S = ClaimStep;
constexpr std::array<WireEntry<S>, 5> kTable{{
    {S::describe, "DESCRIBE", "describe"},
    {S::evidence, "EVIDENCE", "evidence"},
    {S::details, "DETAILS", "details"},
    {S::review, "REVIEW", "review"},
    {S::submitted, "SUBMITTED", "submitted"},
}};

}  // namespace

ClaimStep claimStepFromString(const std::optional<QString>& text) { return enumFromWire(kTable, text, S::describe); }

QString toWire(ClaimStep step) { return enumToWire(kTable, step); }

QString toString(ClaimStep step) { return enumTextForm(kTable, "ClaimStep", step); }

QString description(ClaimStep step) {
  switch (step) {
    case S::describe:
      return QStringLiteral(
          "Tell us what happened in your own words. Our AI assistant will guide you through the process.");
    case S::evidence:
      return QStringLiteral(
          "Upload photos and documents that support your claim. Take clear pictures of any damage or relevant items.");
    case S::details:
      return QStringLiteral(
          "Provide additional details such as dates, locations, and contact information to complete your claim.");
    case S::review:
      return QStringLiteral("Review all the information you've provided and submit your claim for processing.");
    case S::submitted: return QStringLiteral("Your claim has been successfully submitted and is being processed.");
  }
  return QString();
}

}  // namespace brenk
