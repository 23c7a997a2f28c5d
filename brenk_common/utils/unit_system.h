#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace brenk {

class User;

// The measurement unit system ("imperial" or "metric") of an assessment and the units a line
// item may carry in each.
namespace units {

inline constexpr const char* kImperial = "imperial";
inline constexpr const char* kMetric = "metric";

// True when the text, lower-cased (not trimmed), is "imperial".
bool isImperialUnitSystemName(const std::optional<QString>& name);
// "imperial" for US, LR and MM (trimmed, any case), "metric" for any other code, none for none
// or blank.
std::optional<QString> unitSystemForCountry(const std::optional<QString>& countryCode);
// The explicit name when it is imperial or metric (trimmed, any case), else the country, else
// the further codes in order; none when nothing decides.
std::optional<QString> resolveUnitSystem(const std::optional<QString>& countryCode,
                                         const QList<std::optional<QString>>& furtherCountryCodes,
                                         const std::optional<QString>& explicitUnitSystem);
// The assessment's own setting, its country, the user's country, the user's company country.
std::optional<QString> resolveAssessmentUnitSystem(const std::optional<QString>& assessmentCountry,
                                                   const std::optional<QString>& assessmentUnitSystem,
                                                   const std::shared_ptr<User>& user);
// The first non-blank country of the entities the user holds roles in, as stored.
std::optional<QString> companyCountryForUser(const std::shared_ptr<User>& user);
// "hours" for LABOUR, "%" for OVERHEAD (type upper-cased), "each" otherwise.
QString defaultLineItemUnitForType(const std::optional<QString>& lineItemType);
// The 13 imperial units for an imperial name, else the 12 metric units.
QStringList lineItemUnitOptionsForSystem(const std::optional<QString>& unitSystem);

}  // namespace units

}  // namespace brenk
