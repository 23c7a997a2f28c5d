/*
 * Turns a provider id and its settings into an integration object through one ordered table of ids
 * and factory functions. The listing, the membership test and the build all scan that same table,
 * so a row added there is at once listed, recognised and buildable. Row order is also the order of
 * the listed ids.
 */
#include "kestrova/services/integrations/integration_registry.h"

#include <functional>
#include <utility>
#include <vector>

#include "brenk_common/models/integrations/fergus.h"
#include "brenk_common/models/integrations/myob.h"
#include "brenk_common/models/integrations/quickbooks.h"
#include "brenk_common/models/integrations/xero.h"

using namespace brenk;

namespace kestrova {

namespace {

using Builder = std::function<std::shared_ptr<const Integration>(const std::shared_ptr<const IntegrationSettings>&)>;

template <typename Kind>
Builder builderOf() {
  return [](const std::shared_ptr<const IntegrationSettings>& settings) -> std::shared_ptr<const Integration> {
    // An exception from `fromSettings` passes through the factory to the caller of `build`; no
    // partly built object is returned.
    return std::make_shared<const Kind>(Kind::fromSettings(settings));
  };
}

const std::vector<std::pair<QString, Builder>>& builders() {
  // Filled on the first call and kept from then on, so references to it stay valid between calls.
  static const std::vector<std::pair<QString, Builder>> table = {
      {QStringLiteral("fergus"), builderOf<FergusIntegration>()},
      {QStringLiteral("xero"), builderOf<XeroIntegration>()},
      {QStringLiteral("quickbooks"), builderOf<QuickBooksIntegration>()},
      {QStringLiteral("myob"), builderOf<MyobIntegration>()},
  };
  return table;
}

}  // namespace

QStringList IntegrationRegistry::availableIntegrations() {
  QStringList ids;
  for (const auto& entry : builders()) ids << entry.first;
  return ids;
}

bool IntegrationRegistry::has(const QString& id) {
  for (const auto& entry : builders()) {
    if (entry.first == id) return true;
  }
  return false;
}

std::shared_ptr<const Integration> IntegrationRegistry::build(
    const QString& id, const std::shared_ptr<const IntegrationSettings>& settings) {
  for (const auto& entry : builders()) {
    if (entry.first == id) return entry.second(settings);
  }
  return nullptr;
}

}  // namespace kestrova
