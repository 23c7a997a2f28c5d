#include "brenk_common/models/enums/damage_type.h"

#include "brenk_common/models/enums/wire_enum.h"

namespace brenk {

namespace {
using T = DamageType;
constexpr std::array<WireEntry<T>, 7> kTypes{{
    {T::abrasion, "ABRASION", "abrasion"},
    {T::impact, "IMPACT", "impact"},
    {T::expansionContraction, "EXPANSION_CONTRACTION", "expansionContraction"},
    {T::moistureWater, "MOISTURE_WATER", "moistureWater"},
    {T::temperature, "TEMPERATURE", "temperature"},
    {T::chemical, "CHEMICAL", "chemical"},
    {T::fire, "FIRE", "fire"},
}};
constexpr const char* kDisplay[] = {"Abrasion",    "Impact",   "Expansion & Contraction", "Moisture & Water",
                                    "Temperature", "Chemical", "Fire"};

using C = DamageCause;
constexpr std::array<WireEntry<C>, 4> kCauses{{
    {C::accidental, "ACCIDENTAL", "accidental"},
    {C::wearAndTear, "WEARANDTEAR", "wearAndTear"},
    {C::gradual, "GRADUAL", "gradual"},
    {C::maintenance, "MAINTENANCE", "maintenance"},
}};
}  // namespace

DamageType damageTypeFromString(const std::optional<QString>& text) { return enumFromWire(kTypes, text, T::abrasion); }
DamageCause damageCauseFromString(const std::optional<QString>& text) {
  return enumFromWire(kCauses, text, C::accidental);
}
QString toWire(DamageType value) { return enumToWire(kTypes, value); }
QString toWire(DamageCause value) { return enumToWire(kCauses, value); }
QString toString(DamageType value) { return QString::fromUtf8(kDisplay[static_cast<int>(value)]); }
QString damageTypeName(DamageType value) { return QLatin1String(kTypes[static_cast<size_t>(value)].name); }
QString toString(DamageCause value) { return enumTextForm(kCauses, "DamageCause", value); }

}  // namespace brenk
