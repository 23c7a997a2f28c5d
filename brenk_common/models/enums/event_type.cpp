#include "brenk_common/models/enums/event_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {

using T = EventType;
constexpr std::array<WireEntry<T>, 8> kTable{{
    {T::property, "PROPERTY", "property"},
    {T::vehicle, "VEHICLE", "vehicle"},
    {T::personal, "PERSONAL", "personal"},
    {T::commercial, "COMMERCIAL", "commercial"},
    {T::travel, "TRAVEL", "travel"},
    {T::health, "HEALTH", "health"},
    {T::life, "LIFE", "life"},
    {T::other, "OTHER", "other"},
}};

// Words read as each type, compared in lower case in this order.
constexpr std::array<std::pair<const char*, T>, 15> kWords{{
    {"property", T::property},
    {"home", T::property},
    {"house", T::property},
    {"vehicle", T::vehicle},
    {"car", T::vehicle},
    {"auto", T::vehicle},
    {"motor", T::vehicle},
    {"personal", T::personal},
    {"belongings", T::personal},
    {"commercial", T::commercial},
    {"business", T::commercial},
    {"travel", T::travel},
    {"health", T::health},
    {"medical", T::health},
    {"life", T::life},
}};

}  // namespace

EventType eventTypeFromString(const std::optional<QString>& text) {
  if (!text) return T::property;
  const QString lower = text->toLower();
  for (const auto& [word, value] : kWords) {
    if (lower == QLatin1String(word)) return value;
  }
  return T::other;
}

QString toWire(EventType type) { return enumToWire(kTable, type); }

QString toString(EventType type) { return enumTextForm(kTable, "EventType", type); }

QString description(EventType type) {
  switch (type) {
    case T::property:
      return QStringLiteral("Damage to residential or commercial property including buildings, contents, and structures");
    case T::vehicle: return QStringLiteral("Damage to cars, motorcycles, trucks, or other motor vehicles");
    case T::personal: return QStringLiteral("Loss or damage to personal belongings like electronics, jewelry, or clothing");
    case T::commercial:
      return QStringLiteral("Business-related insurance claims including liability, property, and equipment");
    case T::travel:
      return QStringLiteral("Travel-related incidents including cancellations, medical emergencies, or lost luggage");
    case T::health: return QStringLiteral("Medical expenses and health-related insurance claims");
    case T::life: return QStringLiteral("Life insurance claims and beneficiary payouts");
    case T::other: return QStringLiteral("Other types of insurance claims not covered by the main categories");
  }
  return QString();
}

}  // namespace brenk
