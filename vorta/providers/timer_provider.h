#pragma once

#include <QCoroTask>
#include <chrono>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/utils/periodic_ticker.h"
#include "vorta/models/timer_state.h"

namespace vorta {

// How often the run's display counts a second and how often the running total is saved.
struct TimerIntervals {
  std::chrono::milliseconds display{1000};
  std::chrono::milliseconds save{60000};
};

// The program's one timer run. Starting an issue while another runs stops that one first (its
// total saved). While running, the display tick adds a second to the state and the save tick
// sends the running total. A start that arrives while another start still waits for the service
// is ignored, so the ticks are never set up twice. The ticks run on the global clock.
class TimerNotifier : public brenk::StateController<TimerState> {
 public:
  explicit TimerNotifier(brenk::Ref& ref, TimerIntervals intervals = {});
  ~TimerNotifier() override;

  // Fails with the failure of a stop of the other run or of the start request.
  QCoro::Task<> start(std::shared_ptr<brenk::LineItem> issue);
  // Stops the run when it belongs to `issue`; otherwise nothing. A failed stop keeps the run (its
  // ticks cancelled), so a second stop sends the same total.
  QCoro::Task<> stop(std::shared_ptr<brenk::LineItem> issue);
  // Ends this issue's run without saving its total, then clears the issue's time on the service.
  QCoro::Task<> reset(std::shared_ptr<brenk::LineItem> issue);

  // The ticks of the run (tests move the clock and ask them to run).
  brenk::PeriodicTicker& displayTicker() { return displayTick_; }
  brenk::PeriodicTicker& saveTicker() { return saveTick_; }

 private:
  QCoro::Task<> stopCurrent();
  void cancelTicks();
  void saveElapsed();

  brenk::Ref& ref_;
  brenk::PeriodicTicker displayTick_;
  brenk::PeriodicTicker saveTick_;
  std::shared_ptr<brenk::LineItem> running_;
  bool starting_ = false;
};

// Kept for the run; idle when built.
extern const brenk::StateControllerProvider<TimerNotifier> timerProvider;

// Selections of one issue's part of the run (by issue id), told only when they change, so the
// second tick repaints only the timed issue's views: whether the run times the issue, and the
// seconds to show while it does (the rounded start value plus the seconds counted; none while
// another issue or nothing is timed).
extern const brenk::SelectProviderFamily<bool, QString> timerRunsForProvider;
extern const brenk::SelectProviderFamily<std::optional<qint64>, QString> timerRunSecondsProvider;

}  // namespace vorta
