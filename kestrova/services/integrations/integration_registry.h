#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "brenk_common/models/integrations/integration_settings.h"

namespace kestrova {

// Builds the integration object of each provider id from its settings.
class IntegrationRegistry {
 public:
  // "fergus", "xero", "quickbooks", "myob": the settings tab shows one card per id in this order.
  static QStringList availableIntegrations();
  // The integration of `id` over `settings` (none: the provider without a connection); null for
  // an id that is not in the table. Settings of another provider's kind raise a TypeError.
  static std::shared_ptr<const brenk::Integration> build(
      const QString& id, const std::shared_ptr<const brenk::IntegrationSettings>& settings);
  static bool has(const QString& id);
};

}  // namespace kestrova
