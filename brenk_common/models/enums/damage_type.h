#pragma once

#include <QString>
#include <optional>

namespace brenk {

// Kind of a damage item.
enum class DamageType { abrasion, impact, expansionContraction, moistureWater, temperature, chemical, fire };

// What caused a damage item.
enum class DamageCause { accidental, wearAndTear, gradual, maintenance };

// Upper-cased text compared with the wire words; none or no match gives abrasion / accidental.
DamageType damageTypeFromString(const std::optional<QString>& text);
DamageCause damageCauseFromString(const std::optional<QString>& text);
QString toWire(DamageType value);
QString toWire(DamageCause value);
// Display text of a type ("Expansion & Contraction"); its text form.
QString toString(DamageType value);
// The value's own name ("moistureWater"), shown by tags.
QString damageTypeName(DamageType value);
// "DamageCause.wearAndTear"
QString toString(DamageCause value);

}  // namespace brenk
