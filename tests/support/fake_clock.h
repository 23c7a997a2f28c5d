#pragma once

#include "brenk_common/utils/clock.h"

namespace testsupport {

// A clock that only moves when the test moves it.
class FakeClock final : public brenk::Clock {
 public:
  explicit FakeClock(brenk::DateTime start = brenk::DateTime::fromParts(2026, 1, 1, 9, 0, 0, 0, 0, true))
      : now_(start) {}
  brenk::DateTime now() const override { return now_; }
  void set(brenk::DateTime now) { now_ = now; }
  void advanceMilliseconds(qint64 ms) { now_ = now_.addMilliseconds(ms); }
  void advanceSeconds(qint64 s) { now_ = now_.addSeconds(s); }

 private:
  brenk::DateTime now_;
};

}  // namespace testsupport
