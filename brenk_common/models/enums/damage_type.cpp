/*
 * Converts damage types and causes between wire words, enums and text. A type has two texts, a
 * display label and its plain name, both fetched by the enum's position; a cause has the usual
 * prefixed form.
 */
#include "brenk_common/models/enums/damage_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
constexpr std::array<WireEntry<DamageType>, 7> kTypes{{
    {DamageType::abrasion, "ABRASION", "abrasion"},
    {DamageType::impact, "IMPACT", "impact"},
    {DamageType::expansionContraction, "EXPANSION_CONTRACTION", "expansionContraction"},
    {DamageType::moistureWater, "MOISTURE_WATER", "moistureWater"},
    {DamageType::temperature, "TEMPERATURE", "temperature"},
    {DamageType::chemical, "CHEMICAL", "chemical"},
    {DamageType::fire, "FIRE", "fire"},
}};
// The labels must stand in the enum's order, as toString indexes them by value: moistureWater is 3
// and gives "Moisture & Water". Inserting a type means inserting its label at the same position.
constexpr const char* kDisplay[] = {"Abrasion",    "Impact",   "Expansion & Contraction", "Moisture & Water",
                                    "Temperature", "Chemical", "Fire"};

// "WEARANDTEAR" has no underscores, unlike the type words, so "WEAR_AND_TEAR" is read as
// accidental.
constexpr std::array<WireEntry<DamageCause>, 4> kCauses{{
    {DamageCause::accidental, "ACCIDENTAL", "accidental"},
    {DamageCause::wearAndTear, "WEARANDTEAR", "wearAndTear"},
    {DamageCause::gradual, "GRADUAL", "gradual"},
    {DamageCause::maintenance, "MAINTENANCE", "maintenance"},
}};
}  // namespace

DamageType damageTypeFromString(const std::optional<QString>& text) {
  return enumFromWire(kTypes, text, DamageType::abrasion);
}
DamageCause damageCauseFromString(const std::optional<QString>& text) {
  return enumFromWire(kCauses, text, DamageCause::accidental);
}
QString toWire(DamageType value) { return enumToWire(kTypes, value); }
QString toWire(DamageCause value) { return enumToWire(kCauses, value); }
QString toString(DamageType value) { return QString::fromUtf8(kDisplay[static_cast<int>(value)]); }
// This too relies on position, so the rows of kTypes must keep the enum's order.
QString damageTypeName(DamageType value) { return QLatin1String(kTypes[static_cast<size_t>(value)].name); }
QString toString(DamageCause value) { return enumTextForm(kCauses, "DamageCause", value); }

}  // namespace brenk
