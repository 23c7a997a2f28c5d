#pragma once

#include <QList>
#include <QString>
#include <optional>

#include "kestrova/services/providers/integrations_provider.h"

namespace kestrova {

// One entry of the export dialog's drop-down: a connected account ("instance") of a service, or
// the CSV file.
struct ExportTarget {
  QString key;   // "xero", "myob", "quickbooks", "fergus" or "csv"
  QString name;  // "Xero", ... or "CSV Export"
  std::optional<QString> instanceId;   // none only for CSV; may be empty
  std::optional<QString> displayName;  // none only for CSV
  bool isDefault = false;

  // The name, or "<name> - <display name>" when the display name differs from it.
  QString dropdownLabel() const;
  // The key alone without an instance id (CSV), else "<key>:<instance id>".
  QString value() const;
  friend bool operator==(const ExportTarget&, const ExportTarget&) = default;
};

// The entries of the integrations state: the services in the order listed, each with its enabled
// instances (a default one first, then by display name, compared by character codes), and the
// CSV entry last. Never empty.
QList<ExportTarget> availableExportTargets(const IntegrationsState& state);

// The drop-down value on show for a selection: the first entry of the key with the selected
// instance id (or, without one, the entry without an instance id, else the key's only entry),
// else the key's first entry, else the list's first entry; none while no key is selected.
std::optional<QString> exportDropdownValue(const QList<ExportTarget>& targets, const std::optional<QString>& key,
                                           const std::optional<QString>& instanceId);

// A drop-down value split back into the selected key and instance id (at the first ":").
std::pair<QString, std::optional<QString>> splitExportTargetValue(const QString& value);

}  // namespace kestrova
