#pragma once

#include <QString>
#include <optional>

namespace brenk {

// The steps of the claim wizard, in order.
enum class ClaimStep {
  describe,
  evidence,
  details,
  review,
  submitted,
};

// The wire word in any case; none or any other text gives describe.
ClaimStep claimStepFromString(const std::optional<QString>& text);
QString toWire(ClaimStep step);
QString toString(ClaimStep step);
// The step's instruction to the user.
QString description(ClaimStep step);

}  // namespace brenk
