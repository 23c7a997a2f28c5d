/*
 * Turns the integrations state into the entries of the export drop-down and maps between an entry
 * and its text value. ExportTarget::value() writes the form that splitExportTargetValue reads, so
 * the two have to change together; exportDropdownValue finds the entry that fits a selection.
 */
#include "kestrova/screens/assessments/export/export_targets.h"

#include <algorithm>

namespace kestrova {

QString ExportTarget::dropdownLabel() const {
  if (!displayName || *displayName == name) return name;
  return name + QStringLiteral(" - ") + *displayName;
}

QString ExportTarget::value() const {
  // An empty instance id still gets its colon: "xero:" splits back to an empty id, whereas "csv"
  // splits to none.
  if (!instanceId) return key;
  return key + QLatin1Char(':') + *instanceId;
}

QList<ExportTarget> availableExportTargets(const IntegrationsState& state) {
  QList<ExportTarget> out;
  for (const auto& [key, instances] : state.integrations) {
    QList<IntegrationPtr> enabled;
    for (const IntegrationPtr& instance : instances) {
      // Null instances are dropped here because the sort and the loop below dereference each one.
      if (instance && instance->isEnabled()) enabled << instance;
    }
    std::stable_sort(enabled.begin(), enabled.end(), [](const IntegrationPtr& a, const IntegrationPtr& b) {
      if (a->isDefault() != b->isDefault()) return a->isDefault();
      return a->displayName() < b->displayName();
    });
    for (const IntegrationPtr& instance : enabled) {
      out << ExportTarget{key, instance->name(), instance->instanceId(), instance->displayName(), instance->isDefault()};
    }
  }
  out << ExportTarget{QStringLiteral("csv"), QStringLiteral("CSV Export"), std::nullopt, std::nullopt, false};
  return out;
}

std::optional<QString> exportDropdownValue(const QList<ExportTarget>& targets, const std::optional<QString>& key,
                                           const std::optional<QString>& instanceId) {
  if (!key) return std::nullopt;
  QList<const ExportTarget*> ofKey;
  for (const ExportTarget& target : targets) {
    if (target.key == *key) ofKey << &target;
  }
  for (const ExportTarget* target : ofKey) {
    if (instanceId ? target->instanceId == instanceId : !target->instanceId) return target->value();
  }
  if (!instanceId && ofKey.size() == 1) return ofKey.front()->value();
  // A selected instance that is gone falls back to the key's first entry, where
  // availableExportTargets puts a default one.
  if (!ofKey.isEmpty()) return ofKey.front()->value();
  if (!targets.isEmpty()) return targets.front().value();
  return std::nullopt;
}

std::pair<QString, std::optional<QString>> splitExportTargetValue(const QString& value) {
  // The first colon splits, so "xero:a:b" gives "xero" and "a:b"; a key must not contain one.
  const qsizetype colon = value.indexOf(QLatin1Char(':'));
  if (colon < 0) return {value, std::nullopt};
  return {value.left(colon), value.mid(colon + 1)};
}

}  // namespace kestrova
