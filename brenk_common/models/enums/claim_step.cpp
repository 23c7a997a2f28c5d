/*
 * Supplies the wire words, text forms and user instructions of the claim wizard's steps. The words
 * and names come from one table, while the instructions sit in a separate switch, so a new step
 * needs an entry in both.
 */
#include "brenk_common/models/enums/claim_step.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

constexpr std::array<WireEntry<ClaimStep>, 5> kClaimStepTable{{
    {ClaimStep::describe, "DESCRIBE", "describe"},
    {ClaimStep::evidence, "EVIDENCE", "evidence"},
    {ClaimStep::details, "DETAILS", "details"},
    {ClaimStep::review, "REVIEW", "review"},
    {ClaimStep::submitted, "SUBMITTED", "submitted"},
}};

}  // namespace

// An unreadable step sends the wizard's state to its first step, so "SUMMARY" gives describe.
ClaimStep claimStepFromString(const std::optional<QString>& text) {
  return enumFromWire(kClaimStepTable, text, ClaimStep::describe);
}

QString toWire(ClaimStep step) { return enumToWire(kClaimStepTable, step); }

QString toString(ClaimStep step) { return enumTextForm(kClaimStepTable, "ClaimStep", step); }

QString description(ClaimStep step) {
  // The switch has no default, which lets a compiler that warns about unhandled enum values point
  // out a step without an instruction.
  switch (step) {
    case ClaimStep::describe:
      return QStringLiteral(
          "Tell us what happened in your own words. Our AI assistant will guide you through the process.");
    case ClaimStep::evidence:
      return QStringLiteral(
          "Upload photos and documents that support your claim. Take clear pictures of any damage or relevant items.");
    case ClaimStep::details:
      return QStringLiteral(
          "Provide additional details such as dates, locations, and contact information to complete your claim.");
    case ClaimStep::review:
      return QStringLiteral("Review all the information you've provided and submit your claim for processing.");
    case ClaimStep::submitted:
      return QStringLiteral("Your claim has been successfully submitted and is being processed.");
  }
  // Only a value outside the named steps, such as one made by a cast, gets here.
  return QString();
}

}  // namespace brenk
