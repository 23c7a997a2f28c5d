#include "brenk_common/models/enums/line_item_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
constexpr std::array<WireEntry<LineItemType>, 14> kLineItemTypeTable{{
    {LineItemType::soq, "SOQ", "soq"},
    {LineItemType::material, "MATERIAL", "material"},
    {LineItemType::labour, "LABOUR", "labour"},
    {LineItemType::equipment, "EQUIPMENT", "equipment"},
    {LineItemType::subcontract, "SUBCONTRACT", "subcontract"},
    {LineItemType::overhead, "OVERHEAD", "overhead"},
    {LineItemType::siteService, "SITESERVICE", "siteService"},
    {LineItemType::group, "GROUP", "group"},
    {LineItemType::epic, "EPIC", "epic"},
    {LineItemType::sprint, "SPRINT", "sprint"},
    {LineItemType::story, "STORY", "story"},
    {LineItemType::task, "TASK", "task"},
    {LineItemType::bug, "BUG", "bug"},
    {LineItemType::feature, "FEATURE", "feature"},
}};
}  // namespace

LineItemType lineItemTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kLineItemTypeTable, text, LineItemType::material);
}

QString toWire(LineItemType type) { return enumToWire(kLineItemTypeTable, type); }

QStringList lineItemTypeWireNames() {
  QStringList out;
  for (const auto& e : kLineItemTypeTable) out << QLatin1String(e.wire);
  return out;
}

}  // namespace brenk
