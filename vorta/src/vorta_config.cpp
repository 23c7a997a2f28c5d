/*
 * Builds full route paths from the base path and finds the configuration that applies to a widget,
 * with one shared default when no scope surrounds it.
 */
#include "vorta/src/vorta_config.h"

#include "vorta/widgets/vorta_config_scope.h"

namespace vorta {

QString VortaConfig::resolve(const QString& path) const {
  if (path == QStringLiteral("/")) return basePath.isEmpty() ? QStringLiteral("/") : basePath;
  return basePath + path;
}

const std::shared_ptr<const VortaConfig>& VortaConfig::defaults() {
  static const std::shared_ptr<const VortaConfig> config = std::make_shared<const VortaConfig>();
  return config;
}

// Shares ownership, so a caller may keep the result after the scope is gone; of() gives a
// reference that owns nothing.
std::shared_ptr<const VortaConfig> VortaConfig::sharedOf(const QWidget* widget) {
  if (const VortaConfigScope* scope = VortaConfigScope::nearest(widget)) return scope->config();
  return defaults();
}

const VortaConfig& VortaConfig::of(const QWidget* widget) {
  if (const VortaConfigScope* scope = VortaConfigScope::nearest(widget)) return *scope->config();
  return *defaults();
}

}  // namespace vorta
