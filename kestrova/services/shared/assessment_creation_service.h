#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/json.h"
#include "kestrova/services/shared/assessment_creation_context.h"

namespace kestrova {

// Checks creation contexts, loads a country's commercial defaults and prepares the fields of an
// assessment created without the dialog. Keeps nothing between calls.
class AssessmentCreationService {
 public:
  // A claim needs its event and the event's property; a property assessment its property.
  QCoro::Task<ValidationResult> validateCreationContext(AssessmentCreationContext context) const;

  // "labourRate", "materialRate", "marginRate", "taxRate", "taxName", "currency" and
  // "currencySymbol" from the country's defaults, each missing one from `fallbackDefaults()`. No
  // defaults for the country (404) or any failure (logged) gives the fallback map. Never fails.
  // Without a client the program's shared one is used.
  QCoro::Task<brenk::Json> loadDefaultConfigs(QString country,
                                              std::shared_ptr<brenk::HttpClientWrapper> client = {}) const;

  // The fields of a new assessment, in the service's order: name, a null description, category,
  // the inspection date (now, local, no zone), a null weather, currency details, country, tax
  // name, "DRAFT", and the rates. Values present in `defaults` are copied unchanged.
  brenk::Json prepareDefaultAssessmentData(const AssessmentCreationContext& context, const brenk::Json& defaults,
                                           const brenk::Clock& clock = brenk::Clock::global()) const;

  static brenk::Json fallbackDefaults();
};

// One service for the container's life.
extern const brenk::Provider<std::shared_ptr<AssessmentCreationService>> assessmentCreationServiceProvider;

}  // namespace kestrova
