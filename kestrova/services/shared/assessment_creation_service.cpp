/*
 * Supplies what is needed to create an assessment without a form: a check of the context, the
 * commercial values of a country, and the finished JSON fields. A caller passes the map from
 * loadDefaultConfigs on to prepareDefaultAssessmentData. Both fill gaps from the same fallback
 * map, so the rates, tax name and currency are present even when the country's values could not be
 * loaded.
 */
#include "kestrova/services/shared/assessment_creation_service.h"

#include <exception>

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/default_configs.h"

namespace kestrova {

QCoro::Task<ValidationResult> AssessmentCreationService::validateCreationContext(
    AssessmentCreationContext context) const {
  QStringList errors;
  switch (context.type()) {
    case AssessmentCreationType::event:
      if (!context.event()) {
        errors << QStringLiteral("Event is required for event-based assessment");
      } else if (!context.event()->property) {
        // For a claim it is the event's own property that is tested, not the context's property(),
        // since country() also reads it from the event.
        errors << QStringLiteral("Event must have an associated property");
      }
      break;
    case AssessmentCreationType::property:
      if (!context.property()) errors << QStringLiteral("Property is required for property-based assessment");
      break;
    case AssessmentCreationType::standalone:
      break;
  }
  // Validity is derived from the list, so the flag and the errors cannot disagree.
  co_return ValidationResult{errors.isEmpty(), errors, {}};
}

brenk::Json AssessmentCreationService::fallbackDefaults() {
  // Each key looked up by the two methods below has to be present here, because they read this map
  // as a constant and a lookup cannot add a missing entry.
  return brenk::Json{{"labourRate", 50.0},  {"materialRate", 100.0}, {"marginRate", 1.3},      {"taxRate", 0.15},
                     {"taxName", "GST"},    {"currency", "NZD"},     {"currencySymbol", "$"}};
}

QCoro::Task<brenk::Json> AssessmentCreationService::loadDefaultConfigs(
    QString country, std::shared_ptr<brenk::HttpClientWrapper> client) const {
  const brenk::Json fallback = fallbackDefaults();
  std::optional<brenk::DefaultConfigs> defaults;
  std::exception_ptr failure;
  try {
    QCoro::Task<std::optional<brenk::DefaultConfigs>> request = brenk::DefaultConfigs::getByCountry(country, client);
    defaults = co_await std::move(request);
  } catch (...) {
    // Only stored here; it is logged below and then answered with the fallback map, so the caller
    // sees no exception.
    failure = std::current_exception();
  }
  if (failure) {
    brenk::logError(QStringLiteral("Error loading default configs: ") + brenk::errorText(failure));
    co_return brenk::Json(fallback);
  }
  if (!defaults) co_return brenk::Json(fallback);
  // The choice is made for each field separately: a labour rate of 65 with no tax rate gives 65
  // and 0.15. A rate of 0 or an empty text is a value and is kept.
  const auto number = [&](const std::optional<double>& value, const char* key) {
    return value ? brenk::Json(*value) : fallback[key];
  };
  const auto text = [&](const std::optional<QString>& value, const char* key) {
    return value ? brenk::Json(value->toStdString()) : fallback[key];
  };
  brenk::Json map = brenk::Json::object();
  map["labourRate"] = number(defaults->labourRate, "labourRate");
  map["materialRate"] = number(defaults->materialRate, "materialRate");
  map["marginRate"] = number(defaults->marginRate, "marginRate");
  map["taxRate"] = number(defaults->taxRate, "taxRate");
  map["taxName"] = text(defaults->taxName, "taxName");
  map["currency"] = text(defaults->currency, "currency");
  map["currencySymbol"] = text(defaults->currencySymbol, "currencySymbol");
  co_return brenk::Json(map);
}

brenk::Json AssessmentCreationService::prepareDefaultAssessmentData(const AssessmentCreationContext& context,
                                                                    const brenk::Json& defaults,
                                                                    const brenk::Clock& clock) const {
  const brenk::Json fallback = fallbackDefaults();
  // Presence of the key decides, not its value: a "taxRate" of null stays null and does not become
  // 0.15. If defaults is not an object, all picked values come from the fallback.
  const auto pick = [&](const char* key) {
    if (defaults.is_object() && defaults.contains(key)) return defaults[key];
    return fallback[key];
  };
  brenk::Json data = brenk::Json::object();
  data["name"] = context.name().toStdString();
  data["description"] = nullptr;
  data["category"] = context.category().toStdString();
  data["dateInspected"] = clock.now().toLocal().toIso8601().toStdString();
  data["weather"] = nullptr;
  data["currency"] = pick("currency");
  data["currencySymbol"] = pick("currencySymbol");
  // The country comes from the context but the currency and rates from defaults, so the two agree
  // only if the defaults were loaded for context.country().
  data["country"] = context.country().toStdString();
  data["taxName"] = pick("taxName");
  data["status"] = "DRAFT";
  data["labourRate"] = pick("labourRate");
  data["materialRate"] = pick("materialRate");
  data["marginRate"] = pick("marginRate");
  data["taxRate"] = pick("taxRate");
  return data;
}

// The service has no fields, so sharing one instance carries nothing over from one caller to
// another.
const brenk::Provider<std::shared_ptr<AssessmentCreationService>> assessmentCreationServiceProvider(
    QStringLiteral("assessmentCreationServiceProvider"),
    [](brenk::Ref&) { return std::make_shared<AssessmentCreationService>(); }, brenk::Lifetime::KeepAlive);

}  // namespace kestrova
