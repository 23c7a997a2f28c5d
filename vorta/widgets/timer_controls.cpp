/*
 * Shows the tracked time of one issue and lets the user start, stop and reset its timer. Each
 * widget subscribes to a provider made from the issue's id, and the values that arrive drive its
 * text, colours and icon. Clicks go the other way, through the notifier of timerProvider, as
 * asynchronous work. A click handler doesn't touch the button's look: that changes when the
 * provider reports the new state. A failed call ends in a snack bar.
 */
#include "vorta/widgets/timer_controls.h"

#include <QHBoxLayout>
#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/theme/theme_data.h"
#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "brenk_common/widgets/theme_style_sheet.h"
#include "vorta/providers/timer_provider.h"
#include "vorta/services/timer_service.h"
#include "vorta/widgets/snack_bar_host.h"
#include "vorta/widgets/vorta_colors.h"
#include "vorta/widgets/vorta_glyphs.h"

namespace vorta {

// The issue must not be null: its id is read at once, here and in TimerControls.
TimerDisplay::TimerDisplay(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> issue,
                           QWidget* parent)
    : QLabel(parent), issue_(std::move(issue)) {
  // The parameter has been moved from, so only the member issue_ can be used from here on.
  setObjectName(QStringLiteral("timer_display_") + issue_->id);
  QFont mono = brenk::AppTheme::monoStyle().toFont(font());
  mono.setPixelSize(13);
  setFont(mono);
  watch_ = container.listen(
      timerRunSecondsProvider(issue_->id), this, [this](const std::optional<qint64>& seconds) { showSeconds(seconds); },
      true);
}

// A missing value means the run isn't timing this issue, and the text falls back to the stored
// timeSpent. A run of 0 seconds is still a value, so it shows as running.
void TimerDisplay::showSeconds(const std::optional<qint64>& runSeconds) {
  ++updates_;
  running_ = runSeconds;
  const brenk::ColorScheme& cs = brenk::themeFor(this).colorScheme;
  // Halves round away from zero: a timeSpent of 89.5 gives 90 seconds, a missing one 0.
  const qint64 seconds = runSeconds ? *runSeconds : std::llround(issue_->timeSpent.value_or(0.0));
  QFont shown = font();
  shown.setWeight(runSeconds ? QFont::DemiBold : QFont::Normal);
  setFont(shown);
  setStyleSheet(QStringLiteral("color: %1;")
                    .arg(brenk::cssColor(runSeconds ? cs.primary : withAlpha255(cs.onSurface, 160))));
  setText(TimerService::formatDuration(seconds));
}

TimerControls::TimerControls(brenk::ProviderContainer& container, std::shared_ptr<brenk::LineItem> issue, bool compact,
                             QWidget* parent)
    : QWidget(parent), container_(container), issue_(std::move(issue)), compact_(compact) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  toggle_ = new QToolButton(this);
  toggle_->setObjectName(QStringLiteral("timer_toggle_") + issue_->id);
  toggle_->setAutoRaise(true);
  toggle_->setMinimumSize(28, 28);
  row->addWidget(toggle_);
  connect(toggle_, &QToolButton::clicked, this, &TimerControls::onToggle);
  // In the compact form reset_ stays null, and so does what resetButton() returns.
  if (!compact_) {
    reset_ = new QToolButton(this);
    reset_->setObjectName(QStringLiteral("timer_reset_") + issue_->id);
    reset_->setAutoRaise(true);
    reset_->setMinimumSize(28, 28);
    reset_->setToolTip(QStringLiteral("Reset timer"));
    reset_->setAccessibleName(QStringLiteral("Reset timer"));
    reset_->setIcon(brenk::iconFontIcon(glyphs::replay, withAlpha255(brenk::themeFor(parent).colorScheme.onSurface, 180), 18));
    row->addWidget(reset_);
    connect(reset_, &QToolButton::clicked, this, &TimerControls::onReset);
  }
  // Subscribed last because setRunning writes to toggle_, which must exist by then; the button's
  // icon and tool-tip are set nowhere else.
  watch_ = container.listen(timerRunsForProvider(issue_->id), this, [this](bool running) { setRunning(running); }, true);
}

void TimerControls::setRunning(bool running) {
  running_ = running;
  const brenk::ColorScheme& cs = brenk::themeFor(this).colorScheme;
  const QString tip = running ? QStringLiteral("Stop timer") : QStringLiteral("Start timer");
  toggle_->setToolTip(tip);
  toggle_->setAccessibleName(tip);
  // The icon shows what a click will do: pause while running, play otherwise. A running issue in
  // the compact form gets the filled pause at 20 px, in the full form the outlined one at 24 px.
  const char16_t glyph = compact_ ? (running ? glyphs::pauseCircleFilled : glyphs::playCircleFilled)
                                  : (running ? glyphs::pauseCircleOutline : glyphs::playCircleOutline);
  const int size = compact_ ? 20 : 24;
  toggle_->setIcon(brenk::iconFontIcon(glyph, cs.primary, size));
  toggle_->setIconSize(QSize(size, size));
}

// Stop or start is chosen by running_, the state the provider last reported, and not by counting
// clicks.
void TimerControls::onToggle() {
  TimerNotifier& timer = container_.notifier(timerProvider);
  if (running_) {
    // Success needs no work here, since the new state comes back through the subscription. The
    // task is bound to this widget, which the failure callback uses.
    brenk::spawnFor(this, timer.stop(issue_), [] {}, [this](std::exception_ptr error) { showFailure(error); });
  } else {
    brenk::spawnFor(this, timer.start(issue_), [] {}, [this](std::exception_ptr error) { showFailure(error); });
  }
}

void TimerControls::onReset() {
  TimerNotifier& timer = container_.notifier(timerProvider);
  brenk::spawnFor(this, timer.reset(issue_), [] {}, [this](std::exception_ptr error) { showFailure(error); });
}

// When no snack bar host is found for these controls, nothing is shown.
void TimerControls::showFailure(std::exception_ptr error) {
  const brenk::ColorScheme& cs = brenk::themeFor(this).colorScheme;
  if (SnackBarHost* host = SnackBarHost::of(this)) {
    host->show(QStringLiteral("Timer error: ") + brenk::errorText(error), cs.errorContainer);
  }
}

}  // namespace vorta
