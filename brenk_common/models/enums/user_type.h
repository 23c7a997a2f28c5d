#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace brenk {

// Kind of account: a person's trade, or a company or team that people belong to.
enum class UserType {
  company,
  team,
  insuranceAgent,
  contractor,
  inspector,
  constructionManager,
  assessmentor,
  renovator,
  foodLabelCompliancer,
  customer,
  insurer,
  claimant,
};

// The wire word in any case; none or an unknown word gives contractor.
UserType userTypeFromString(const std::optional<QString>& text);
// "COMPANY", "INSURANCEAGENT", ...
QString toWire(UserType type);
// "UserType.insuranceAgent"
QString toString(UserType type);

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::UserType)
