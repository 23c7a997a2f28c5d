/*
 * Passes haptic requests to one handler shared by the whole program; while none is set, a request
 * does nothing.
 */
#include "drawing_engine/controllers/settings/haptic_feedback_settings.h"

namespace drawing {

namespace {
HapticHandler& handler() {
  static HapticHandler h;
  return h;
}
}  // namespace

QString toString(HapticFeedbackSettings value) {
  switch (value) {
    case HapticFeedbackSettings::medium: return QStringLiteral("HapticFeedbackSettings.medium");
  }
  return {};
}

void impact(HapticFeedbackSettings value) {
  if (handler()) handler()(value);
}

HapticHandler setHapticHandler(HapticHandler h) {
  // Handing the old handler back lets a caller restore it afterwards.
  auto previous = std::move(handler());
  handler() = std::move(h);
  return previous;
}

}  // namespace drawing
