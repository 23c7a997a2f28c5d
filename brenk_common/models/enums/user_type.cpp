#include "brenk_common/models/enums/user_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using T = UserType;
constexpr std::array<WireEntry<T>, 12> kTable{{
    {T::company, "COMPANY", "company"},
    {T::team, "TEAM", "team"},
    {T::insuranceAgent, "INSURANCEAGENT", "insuranceAgent"},
    {T::contractor, "CONTRACTOR", "contractor"},
    {T::inspector, "INSPECTOR", "inspector"},
    {T::constructionManager, "CONSTRUCTIONMANAGER", "constructionManager"},
    {T::assessmentor, "ASSESSMENTOR", "assessmentor"},
    {T::renovator, "RENOVATOR", "renovator"},
    {T::foodLabelCompliancer, "FOODLABELCOMPLIANCER", "foodLabelCompliancer"},
    {T::customer, "CUSTOMER", "customer"},
    {T::insurer, "INSURER", "insurer"},
    {T::claimant, "CLAIMANT", "claimant"},
}};

}  // namespace

UserType userTypeFromString(const std::optional<QString>& text) { return enumFromWire(kTable, text, T::contractor); }

QString toWire(UserType type) { return enumToWire(kTable, type); }

QString toString(UserType type) { return enumTextForm(kTable, "UserType", type); }

}  // namespace brenk
