/*
 * Converts the state of a quote line between wire word, enum and text form, using one table for
 * all three.
 */
#include "brenk_common/models/enums/change_order_line_status.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

constexpr std::array<WireEntry<ChangeOrderLineStatus>, 4> kChangeOrderLineStatusTable{{
    {ChangeOrderLineStatus::added, "ADDED", "added"},
    {ChangeOrderLineStatus::removed, "REMOVED", "removed"},
    {ChangeOrderLineStatus::changed, "CHANGED", "changed"},
    {ChangeOrderLineStatus::unchanged, "UNCHANGED", "unchanged"},
}};

}  // namespace

// Unrecognised text counts as no change, so "MODIFIED" gives unchanged and is written back as
// "UNCHANGED". The word "UNCHANGED" itself has a row and matches directly.
ChangeOrderLineStatus changeOrderLineStatusFromString(const std::optional<QString>& text) {
  return enumFromWire(kChangeOrderLineStatusTable, text, ChangeOrderLineStatus::unchanged);
}

QString toWire(ChangeOrderLineStatus status) { return enumToWire(kChangeOrderLineStatusTable, status); }

QString toString(ChangeOrderLineStatus status) {
  return enumTextForm(kChangeOrderLineStatusTable, "ChangeOrderLineStatus", status);
}

}  // namespace brenk
