#pragma once

#include <QString>
#include <optional>

namespace vorta {

// The one timer run of the program: the issue it times (none when idle), the seconds counted in
// this run and the issue's "timeSpent" when the run started.
struct TimerState {
  std::optional<QString> issueId;
  qint64 elapsedSeconds = 0;
  double baseSeconds = 0.0;

  TimerState copyWith(qint64 elapsed) const { return TimerState{issueId, elapsed, baseSeconds}; }
  bool isRunningFor(const QString& id) const { return issueId && *issueId == id; }
  friend bool operator==(const TimerState&, const TimerState&) = default;
};

inline const TimerState kIdleTimer{};

}  // namespace vorta
