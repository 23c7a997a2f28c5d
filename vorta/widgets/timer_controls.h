#pragma once

#include <QLabel>
#include <QToolButton>
#include <QWidget>
#include <memory>

#include "brenk_common/models/line_item.h"
#include "brenk_common/providers/provider_container.h"

namespace vorta {

// An issue's tracked time as "HH:MM:SS" in the monospace face: while the run times this issue,
// the seconds of the run on top of the issue's total when it started, in the primary colour at
// weight 600; otherwise the issue's "timeSpent" (rounded; 0 for none), dimmed. It repaints only
// when its own issue's part of the run changes.
class TimerDisplay : public QLabel {
  Q_OBJECT
 public:
  TimerDisplay(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> issue, QWidget* parent = nullptr);
  bool isRunning() const { return running_.has_value(); }
  // How often the text was set (a tick of another issue's run sets nothing here).
  int repaintCount() const { return updates_; }

 private:
  void showSeconds(const std::optional<qint64>& runSeconds);

  std::shared_ptr<brenk::LineItem> issue_;
  std::optional<qint64> running_;
  brenk::ProviderSubscription watch_;
  int updates_ = 0;
};

// Start and stop of an issue's timer (key "timer_toggle_" + id, "Start timer" / "Stop timer")
// and, in the full form, its reset (key "timer_reset_" + id, "Reset timer"). The buttons are
// always enabled; a failure shows "Timer error: " and the failure's text on the error-container
// colour while the controls exist.
class TimerControls : public QWidget {
  Q_OBJECT
 public:
  TimerControls(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> issue, bool compact,
                QWidget* parent = nullptr);
  QToolButton* toggleButton() const { return toggle_; }
  QToolButton* resetButton() const { return reset_; }
  bool isRunning() const { return running_; }

 private:
  void setRunning(bool running);
  void onToggle();
  void onReset();
  void showFailure(std::exception_ptr error);

  brenk::ProviderContainer& container_;
  std::shared_ptr<brenk::LineItem> issue_;
  bool compact_;
  bool running_ = false;
  QToolButton* toggle_ = nullptr;
  QToolButton* reset_ = nullptr;
  brenk::ProviderSubscription watch_;
};

}  // namespace vorta
