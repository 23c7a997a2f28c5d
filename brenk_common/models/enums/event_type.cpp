/*
 * Sorts free wording into event types and gives each type its wire word, text form and
 * description. Reading goes through a list of synonyms and not through the wire table, so several
 * words lead to one type, and writing returns only that type's own word. For example, "Home" is
 * read as property and written as "PROPERTY".
 */
#include "brenk_common/models/enums/event_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

// Used for writing only. A new type also needs its word in kWords, or its own wire word would be
// read back as other.
constexpr std::array<WireEntry<EventType>, 8> kEventTypeTable{{
    {EventType::property, "PROPERTY", "property"},
    {EventType::vehicle, "VEHICLE", "vehicle"},
    {EventType::personal, "PERSONAL", "personal"},
    {EventType::commercial, "COMMERCIAL", "commercial"},
    {EventType::travel, "TRAVEL", "travel"},
    {EventType::health, "HEALTH", "health"},
    {EventType::life, "LIFE", "life"},
    {EventType::other, "OTHER", "other"},
}};

// Words read as each type, compared in lower case in this order.
constexpr std::array<std::pair<const char*, EventType>, 15> kWords{{
    {"property", EventType::property},
    {"home", EventType::property},
    {"house", EventType::property},
    {"vehicle", EventType::vehicle},
    {"car", EventType::vehicle},
    {"auto", EventType::vehicle},
    {"motor", EventType::vehicle},
    {"personal", EventType::personal},
    {"belongings", EventType::personal},
    {"commercial", EventType::commercial},
    {"business", EventType::commercial},
    {"travel", EventType::travel},
    {"health", EventType::health},
    {"medical", EventType::health},
    {"life", EventType::life},
}};

}  // namespace

EventType eventTypeFromString(const std::optional<QString>& text) {
  // Missing text and unknown text differ here: no text gives property, while an empty or unlisted
  // text runs through the loop and gives other.
  if (!text) return EventType::property;
  const QString lower = text->toLower();
  for (const auto& [word, value] : kWords) {
    // The whole text has to equal a word, so "Car" gives vehicle but "car accident" does not.
    // Surrounding spaces also prevent a match.
    if (lower == QLatin1String(word)) return value;
  }
  // The word "other" is not in the list and arrives here like any unlisted text, so "OTHER" still
  // reads back correctly.
  return EventType::other;
}

QString toWire(EventType type) { return enumToWire(kEventTypeTable, type); }

QString toString(EventType type) { return enumTextForm(kEventTypeTable, "EventType", type); }

QString description(EventType type) {
  // Every named type returns inside the switch; the empty text below is left for values outside
  // the enum.
  switch (type) {
    case EventType::property:
      return QStringLiteral("Damage to residential or commercial property including buildings, contents, and structures");
    case EventType::vehicle: return QStringLiteral("Damage to cars, motorcycles, trucks, or other motor vehicles");
    case EventType::personal:
      return QStringLiteral("Loss or damage to personal belongings like electronics, jewelry, or clothing");
    case EventType::commercial:
      return QStringLiteral("Business-related insurance claims including liability, property, and equipment");
    case EventType::travel:
      return QStringLiteral("Travel-related incidents including cancellations, medical emergencies, or lost luggage");
    case EventType::health: return QStringLiteral("Medical expenses and health-related insurance claims");
    case EventType::life: return QStringLiteral("Life insurance claims and beneficiary payouts");
    case EventType::other: return QStringLiteral("Other types of insurance claims not covered by the main categories");
  }
  return QString();
}

}  // namespace brenk
