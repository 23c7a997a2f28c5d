#pragma once

#include <QString>
#include <optional>

namespace brenk {

// What a change order did to one line of the quote.
enum class ChangeOrderLineStatus {
  added,
  removed,
  changed,
  unchanged,
};

// "ADDED", "REMOVED" or "CHANGED" in any case; none and every other text give unchanged.
ChangeOrderLineStatus changeOrderLineStatusFromString(const std::optional<QString>& text);
QString toWire(ChangeOrderLineStatus status);
QString toString(ChangeOrderLineStatus status);

}  // namespace brenk
