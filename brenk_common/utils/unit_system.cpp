/*
 * Decides whether an assessment is measured in imperial or metric units, and which units its line
 * items offer. Candidates are tried in a fixed order, and the first that yields a system ends the
 * search. Missing and blank values travel through as empty optionals, so callers can pass what
 * they have without checking it first.
 */
#include "brenk_common/utils/unit_system.h"

#include "brenk_common/models/user.h"
#include "brenk_common/models/user_role.h"

namespace brenk::units {

bool isImperialUnitSystemName(const std::optional<QString>& name) {
  return name && name->toLower() == QLatin1String(kImperial);
}

std::optional<QString> unitSystemForCountry(const std::optional<QString>& countryCode) {
  if (!countryCode) return std::nullopt;
  const QString code = countryCode->trimmed().toUpper();
  if (code.isEmpty()) return std::nullopt;
  if (code == QLatin1String("US") || code == QLatin1String("LR") || code == QLatin1String("MM")) {
    return QString::fromLatin1(kImperial);
  }
  // Any non-blank text gets this far, so an unknown code counts as metric and later candidates are
  // not tried.
  return QString::fromLatin1(kMetric);
}

std::optional<QString> resolveUnitSystem(const std::optional<QString>& countryCode,
                                         const QList<std::optional<QString>>& furtherCountryCodes,
                                         const std::optional<QString>& explicitUnitSystem) {
  // A setting that is neither name, such as "us", is passed over and the countries decide.
  if (explicitUnitSystem) {
    const QString name = explicitUnitSystem->trimmed().toLower();
    if (name == QLatin1String(kImperial) || name == QLatin1String(kMetric)) return name;
  }
  if (auto system = unitSystemForCountry(countryCode)) return system;
  for (const auto& code : furtherCountryCodes) {
    if (auto system = unitSystemForCountry(code)) return system;
  }
  return std::nullopt;
}

std::optional<QString> companyCountryForUser(const std::shared_ptr<User>& user) {
  if (!user) return std::nullopt;
  for (const auto& role : user->entityRoles) {
    if (!role || !role->entity) continue;
    const auto& country = role->entity->country;
    // Trimmed only for the test; unitSystemForCountry() trims the stored text again when it reads
    // the code.
    if (country && !country->trimmed().isEmpty()) return country;
  }
  return std::nullopt;
}

std::optional<QString> resolveAssessmentUnitSystem(const std::optional<QString>& assessmentCountry,
                                                   const std::optional<QString>& assessmentUnitSystem,
                                                   const std::shared_ptr<User>& user) {
  QList<std::optional<QString>> further;
  // With no user both entries are empty, and the resolver steps over them. The user's own country
  // goes first, so a company country counts only when that one is missing or blank.
  further.append(user ? user->country : std::nullopt);
  further.append(companyCountryForUser(user));
  return resolveUnitSystem(assessmentCountry, further, assessmentUnitSystem);
}

QString defaultLineItemUnitForType(const std::optional<QString>& lineItemType) {
  if (!lineItemType) return QStringLiteral("each");
  // Upper-casing makes the match ignore case: "labour" gives "hours".
  const QString type = lineItemType->toUpper();
  if (type == QLatin1String("LABOUR")) return QStringLiteral("hours");
  if (type == QLatin1String("OVERHEAD")) return QStringLiteral("%");
  return QStringLiteral("each");
}

QStringList lineItemUnitOptionsForSystem(const std::optional<QString>& unitSystem) {
  static const QStringList imperial = {"each", "ft",      "sqft", "in", "yd", "cuft", "lb",
                                       "gal",  "hours",   "section", "sum", "%", "no"};
  static const QStringList metric = {"each", "m", "m2", "lm", "m3", "kg", "L", "hours", "section", "sum", "%", "no"};
  // An unresolved system falls to the metric list.
  return isImperialUnitSystemName(unitSystem) ? imperial : metric;
}

}  // namespace brenk::units
