/*
 * Provides the system clock and a replaceable process-wide one.
 */
#include "brenk_common/utils/clock.h"

namespace brenk {

namespace {
std::shared_ptr<const Clock>& globalSlot() {
  static std::shared_ptr<const Clock> slot;
  return slot;
}
}  // namespace

const Clock& Clock::system() {
  static const SystemClock clock;
  return clock;
}

const Clock& Clock::global() {
  const auto& slot = globalSlot();
  return slot ? *slot : system();
}

// The slot shares ownership, so a reference from global() may end with the next replacement.
void Clock::setGlobal(std::shared_ptr<const Clock> clock) { globalSlot() = std::move(clock); }

}  // namespace brenk
