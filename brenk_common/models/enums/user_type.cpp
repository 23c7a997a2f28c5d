/*
 * Converts account kinds to and from wire words, and to text forms, through one table.
 */
#include "brenk_common/models/enums/user_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

// The wire words are the value names in upper case without separators, so "insuranceAgent" matches
// once upper-cased, while "INSURANCE_AGENT" does not.
constexpr std::array<WireEntry<UserType>, 12> kUserTypeTable{{
    {UserType::company, "COMPANY", "company"},
    {UserType::team, "TEAM", "team"},
    {UserType::insuranceAgent, "INSURANCEAGENT", "insuranceAgent"},
    {UserType::contractor, "CONTRACTOR", "contractor"},
    {UserType::inspector, "INSPECTOR", "inspector"},
    {UserType::constructionManager, "CONSTRUCTIONMANAGER", "constructionManager"},
    {UserType::assessmentor, "ASSESSMENTOR", "assessmentor"},
    {UserType::renovator, "RENOVATOR", "renovator"},
    {UserType::foodLabelCompliancer, "FOODLABELCOMPLIANCER", "foodLabelCompliancer"},
    {UserType::customer, "CUSTOMER", "customer"},
    {UserType::insurer, "INSURER", "insurer"},
    {UserType::claimant, "CLAIMANT", "claimant"},
}};

}  // namespace

UserType userTypeFromString(const std::optional<QString>& text) {
  // Missing and unknown texts both end as contractor, so a caller cannot tell them from a real
  // "CONTRACTOR".
  return enumFromWire(kUserTypeTable, text, UserType::contractor);
}

QString toWire(UserType type) { return enumToWire(kUserTypeTable, type); }

QString toString(UserType type) { return enumTextForm(kUserTypeTable, "UserType", type); }

}  // namespace brenk
