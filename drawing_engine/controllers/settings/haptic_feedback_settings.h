#pragma once

#include <QString>
#include <functional>

namespace drawing {

// Strength of the haptic signal played when a layout assist engages.
enum class HapticFeedbackSettings { medium };
QString toString(HapticFeedbackSettings value);

// Asks the device for the haptic signal of `value`; callers do not wait for it. Devices without
// a haptic actuator (the desktop) play nothing.
void impact(HapticFeedbackSettings value);

// Replaces what `impact` does (a device layer, or a probe in tests); gives the previous handler.
using HapticHandler = std::function<void(HapticFeedbackSettings)>;
HapticHandler setHapticHandler(HapticHandler handler);

}  // namespace drawing
