#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <optional>

#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/date_time.h"

namespace brenk {

// Runs an action every `interval` as told by the clock. In the program a timer wakes it when the
// interval is up (and again for any remainder); tests move a fake clock and call `runIfDue()`.
class PeriodicTicker : public QObject {
  Q_OBJECT

 public:
  PeriodicTicker(std::chrono::milliseconds interval, std::function<void()> action, const Clock* clock = nullptr,
                 QObject* parent = nullptr);

  // The first run comes `interval` after now; starting a running ticker changes nothing.
  void start();
  // Like start, with the first run `first` after now (a one-shot wait stops the ticker in its
  // action).
  void startIn(std::chrono::milliseconds first);
  void stop();
  bool isActive() const { return due_.has_value(); }
  std::chrono::milliseconds interval() const { return interval_; }
  // Runs the action when its time has come, then the next run is `interval` later; true when it ran.
  bool runIfDue();

 private:
  const Clock& clock() const { return clock_ ? *clock_ : Clock::global(); }
  void wake();

  std::chrono::milliseconds interval_;
  std::function<void()> action_;
  const Clock* clock_;
  std::optional<DateTime> due_;
  QTimer timer_;
};

}  // namespace brenk
