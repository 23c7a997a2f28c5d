#pragma once

#include <QString>
#include <optional>

namespace brenk {

// The kind of an insurance event.
enum class EventType {
  property,
  vehicle,
  personal,
  commercial,
  travel,
  health,
  life,
  other,
};

// The type word in any case, with its common synonyms ("home", "car", "medical", ...); none gives
// property, any other word other.
EventType eventTypeFromString(const std::optional<QString>& text);
// "VEHICLE"
QString toWire(EventType type);
// "EventType.vehicle"
QString toString(EventType type);
// The explanatory text shown with the type.
QString description(EventType type);

}  // namespace brenk
