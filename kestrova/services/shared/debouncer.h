#pragma once

#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/date_time.h"

namespace kestrova {

// Runs the last scheduled action once `delay` has passed on the clock without a newer one.
// Time is read from the clock, so a test moves a fake clock and calls `runIfDue()`; in the
// program a single-shot timer calls it when the delay is up (and again for any remainder).
class Debouncer {
 public:
  struct Options {
    std::chrono::milliseconds delay{500};
    const brenk::Clock* clock = nullptr;  // Clock::global() when unset
    bool useTimer = true;                 // false: only runIfDue() fires (tests)
  };

  Debouncer() : Debouncer(Options{}) {}
  explicit Debouncer(Options options);
  ~Debouncer();
  Debouncer(const Debouncer&) = delete;
  Debouncer& operator=(const Debouncer&) = delete;

  // Replaces any pending action; it runs `delay` after now.
  void schedule(std::function<void()> action);
  void cancel();
  bool isPending() const { return action_ != nullptr; }
  // Runs the pending action when its time has come; true when it ran.
  bool runIfDue();

 private:
  const brenk::Clock& clock() const { return options_.clock ? *options_.clock : brenk::Clock::global(); }
  void startTimer(std::chrono::milliseconds wait);

  Options options_;
  std::function<void()> action_;
  std::optional<brenk::DateTime> due_;
  std::unique_ptr<QTimer> timer_;
};

}  // namespace kestrova
