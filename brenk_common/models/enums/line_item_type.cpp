/*
 * Converts line item kinds to and from their wire words, and supplies the list of those words and
 * the display labels. Reading, writing and listing share one table, while the labels come from a
 * separate switch, so a new kind needs both a row and a case.
 */
#include "brenk_common/models/enums/line_item_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
// The row order is the order lineItemTypeWireNames returns. The declared count must equal the
// number of rows: a larger one would leave zeroed rows at the end, which would add empty words to
// that list.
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
  // "siteService" upper-cases to "SITESERVICE" and matches, but the label "Site Service" keeps its
  // space, matches no row and gives material.
  return enumFromWire(kLineItemTypeTable, text, LineItemType::material);
}

QString toWire(LineItemType type) { return enumToWire(kLineItemTypeTable, type); }

QStringList lineItemTypeWireNames() {
  QStringList out;
  for (const auto& e : kLineItemTypeTable) out << QLatin1String(e.wire);
  return out;
}

QString lineItemTypeLabel(LineItemType type) {
  using T = LineItemType;
  switch (type) {
    case T::soq: return QStringLiteral("SOQ");
    case T::material: return QStringLiteral("Material");
    case T::labour: return QStringLiteral("Labour");
    case T::equipment: return QStringLiteral("Equipment");
    case T::subcontract: return QStringLiteral("Subcontract");
    case T::overhead: return QStringLiteral("Overhead");
    case T::siteService: return QStringLiteral("Site Service");
    case T::group: return QStringLiteral("Group");
    case T::epic: return QStringLiteral("Epic");
    case T::sprint: return QStringLiteral("Sprint");
    case T::story: return QStringLiteral("Story");
    case T::task: return QStringLiteral("Task");
    case T::bug: return QStringLiteral("Bug");
    case T::feature: return QStringLiteral("Feature");
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return QStringLiteral("Material");
}

}  // namespace brenk
