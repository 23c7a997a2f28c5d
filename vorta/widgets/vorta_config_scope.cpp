/*
 * Carries a configuration down the widget tree: a lookup climbs from a widget through its parents,
 * and the innermost scope wins.
 */
#include "vorta/widgets/vorta_config_scope.h"

namespace vorta {

// A null config is replaced by the defaults.
VortaConfigScope::VortaConfigScope(std::shared_ptr<const VortaConfig> config, QWidget* parent)
    : QWidget(parent), config_(config ? std::move(config) : VortaConfig::defaults()) {
  setObjectName(QStringLiteral("vorta_config_scope"));
}

const VortaConfigScope* VortaConfigScope::nearest(const QWidget* widget) {
  for (const QWidget* at = widget; at; at = at->parentWidget()) {
    if (const auto* scope = qobject_cast<const VortaConfigScope*>(at)) return scope;
  }
  return nullptr;
}

}  // namespace vorta
