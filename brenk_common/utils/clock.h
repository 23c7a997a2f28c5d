#pragma once

#include <memory>

#include "brenk_common/utils/date_time.h"

namespace brenk {

// Source of "now". Components take a Clock so tests can move time by hand; code that cannot
// be handed one reads Clock::global().
class Clock {
 public:
  virtual ~Clock() = default;
  virtual DateTime now() const = 0;

  static const Clock& system();
  static const Clock& global();
  // Replaces the process-wide clock (tests); null restores the system clock.
  static void setGlobal(std::shared_ptr<const Clock> clock);
};

class SystemClock final : public Clock {
 public:
  DateTime now() const override { return DateTime::now(); }
};

}  // namespace brenk
