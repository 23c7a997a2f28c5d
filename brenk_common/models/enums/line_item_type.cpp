#include "brenk_common/models/enums/line_item_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
using T = LineItemType;
constexpr std::array<WireEntry<T>, 14> kTable{{
    {T::soq, "SOQ", "soq"},
    {T::material, "MATERIAL", "material"},
    {T::labour, "LABOUR", "labour"},
    {T::equipment, "EQUIPMENT", "equipment"},
    {T::subcontract, "SUBCONTRACT", "subcontract"},
    {T::overhead, "OVERHEAD", "overhead"},
    {T::siteService, "SITESERVICE", "siteService"},
    {T::group, "GROUP", "group"},
    {T::epic, "EPIC", "epic"},
    {T::sprint, "SPRINT", "sprint"},
    {T::story, "STORY", "story"},
    {T::task, "TASK", "task"},
    {T::bug, "BUG", "bug"},
    {T::feature, "FEATURE", "feature"},
}};
}  // namespace

LineItemType lineItemTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, T::material);
}

QString toWire(LineItemType type) { return enumToWire(kTable, type); }

QStringList lineItemTypeWireNames() {
  QStringList out;
  for (const auto& e : kTable) out << QLatin1String(e.wire);
  return out;
}

}  // namespace brenk
