#pragma once

#include <QMetaType>
#include <QString>
#include <optional>

namespace brenk {

enum class PropertyType { residential, commercial, industrial };

// The wire word in any case; none or an unknown word gives residential.
PropertyType propertyTypeFromString(const std::optional<QString>& text);
// "RESIDENTIAL", "COMMERCIAL", "INDUSTRIAL"
QString toWire(PropertyType type);
// "PropertyType.commercial"
QString toString(PropertyType type);

// How an insurer pays out for a damage item.
enum class PolicyPayoutType { gradual, sudden };

// "SUDDEN" in any case gives sudden; none or any other text gives gradual.
PolicyPayoutType policyPayoutTypeFromString(const std::optional<QString>& text);
// "GRADUAL", "SUDDEN"
QString toWire(PolicyPayoutType type);
// "PolicyPayoutType.sudden"
QString toString(PolicyPayoutType type);

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::PropertyType)
Q_DECLARE_METATYPE(brenk::PolicyPayoutType)
