#include "brenk_common/models/enums/change_order_line_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using S = ChangeOrderLineStatus;
constexpr std::array<WireEntry<S>, 4> kTable{{
    {S::added, "ADDED", "added"},
    {S::removed, "REMOVED", "removed"},
    {S::changed, "CHANGED", "changed"},
    {S::unchanged, "UNCHANGED", "unchanged"},
}};

}  // namespace

ChangeOrderLineStatus changeOrderLineStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kTable, text, S::unchanged);
}

QString toWire(ChangeOrderLineStatus status) { return enumToWire(kTable, status); }

QString toString(ChangeOrderLineStatus status) { return enumTextForm(kTable, "ChangeOrderLineStatus", status); }

}  // namespace brenk
