#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace brenk {

// Kinds of line item: the estimate types, then the planning types of the project module.
enum class LineItemType {
  soq,
  material,
  labour,
  equipment,
  subcontract,
  overhead,
  siteService,
  group,
  epic,
  sprint,
  story,
  task,
  bug,
  feature,
};

// Upper-cased text compared with the wire names; none or no match gives material.
LineItemType lineItemTypeFromString(const std::optional<QString>& text);
// The wire name, e.g. "SITESERVICE".
QString toWire(LineItemType type);
// Every wire name in order (the order of pick lists).
QStringList lineItemTypeWireNames();
// The display label: "SOQ", "Material", "Labour", "Equipment", "Subcontract", "Overhead",
// "Site Service", "Group", "Epic", "Sprint", "Story", "Task", "Bug", "Feature".
QString lineItemTypeLabel(LineItemType type);

}  // namespace brenk
