/*
 * Runs the single issue timer and keeps the service informed of it. The running issue and the
 * state are set together at the end of start and cleared together when a run ends. Service calls
 * are awaited, and after a wait the notifier is touched only once a QPointer shows that it still
 * lives. Two tickers drive the run in between: one counts seconds in the state, the other sends
 * the total. The two selections at the end read only that state.
 */
#include "vorta/providers/timer_provider.h"

#include <QPointer>
#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/spawn.h"
#include "vorta/providers/issue_providers.h"
#include "vorta/providers/module_session.h"
#include "vorta/services/request_parts.h"
#include "vorta/services/timer_service.h"

using namespace brenk;

namespace vorta {

namespace {

// An issue without a status counts as not started. With a status not named here, such as
// inProgress, start sends no status update.
bool movesToInProgressOnStart(const std::optional<ProcessingStatus>& status) {
  return !status || *status == ProcessingStatus::notStarted || *status == ProcessingStatus::queued ||
         *status == ProcessingStatus::draft;
}

// Clears the flag when the start ends, however it ends.
struct StartGuard {
  QPointer<TimerNotifier> owner;
  bool* flag;
  // The flag is a member of the notifier, which can be destroyed while start is waiting, so it is
  // written only while the owner lives.
  ~StartGuard() {
    if (owner) *flag = false;
  }
};

}  // namespace

TimerNotifier::TimerNotifier(Ref& ref, TimerIntervals intervals)
    : StateController<TimerState>(kIdleTimer),
      ref_(ref),
      displayTick_(intervals.display, [this] { setState(state().copyWith(state().elapsedSeconds + 1)); }, nullptr, this),
      saveTick_(intervals.save, [this] { saveElapsed(); }, nullptr, this) {}

// A run left when the session ends stops here without a further save.
TimerNotifier::~TimerNotifier() { cancelTicks(); }

void TimerNotifier::cancelTicks() {
  displayTick_.stop();
  saveTick_.stop();
}

// Sends the whole total, not the increment: a base of 120 and 60 counted seconds gives 180. The
// next save therefore makes up for one that failed. The lambda captures nothing and takes its
// values as parameters, because those live in the coroutine's frame after the lambda itself is
// gone.
void TimerNotifier::saveElapsed() {
  if (!running_) return;
  const double total = state().baseSeconds + double(state().elapsedSeconds);
  const std::shared_ptr<LineItem> issue = running_;
  Ref& session = ref_;
  // A failed save is the program's uncaught failure; the ticks go on.
  spawn([](Ref& ref, std::shared_ptr<LineItem> record, double seconds) -> QCoro::Task<> {
    const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref);
    const TimerService service(http);
    co_await service.updateElapsed(record, seconds);
  }(session, issue, total));
}

QCoro::Task<> TimerNotifier::start(std::shared_ptr<LineItem> issue) {
  if (!issue) throw ArgumentError(QStringLiteral("issue must not be null"));
  if (state().isRunningFor(issue->id) || starting_) co_return;
  // Set before the first wait, so a second call made during any wait below returns at the check
  // above.
  starting_ = true;
  QPointer<TimerNotifier> self(this);
  StartGuard guard{self, &starting_};
  Ref& session = ref_;
  if (state().issueId) {
    QCoro::Task<> stopping = stopCurrent();
    co_await std::move(stopping);
    if (!self) co_return;
  }
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(session);
  const TimerService service(http);
  // An issue already marked as running on the service gets no second start request; only the local
  // run is set up.
  if (!issue->isTimerRunning.value_or(false)) {
    QCoro::Task<LineItem> starting = service.startTimer(issue);
    co_await std::move(starting);
  }
  if (!self) co_return;
  if (movesToInProgressOnStart(issue->status)) {
    try {
      QCoro::Task<LineItem> moving = service.updateIssue(issue->id, jsonWith("status", "IN_PROGRESS"));
      const LineItem moved = co_await std::move(moving);
      issue->updateFromJson(moved.toJson());
      // Set after the merge, so the local issue reads inProgress whatever status the reply
      // carried.
      issue->status = ProcessingStatus::inProgress;
    } catch (...) {
      // The run starts all the same.
    }
  }
  if (!self) co_return;
  running_ = issue;
  setState(TimerState{issue->id, 0, issue->timeSpent.value_or(0.0)});
  displayTick_.start();
  saveTick_.start();
}

QCoro::Task<> TimerNotifier::stop(std::shared_ptr<LineItem> issue) {
  if (!issue || !state().isRunningFor(issue->id)) co_return;
  QCoro::Task<> stopping = stopCurrent();
  co_await std::move(stopping);
}

QCoro::Task<> TimerNotifier::stopCurrent() {
  // Stopped first so the total cannot grow while the request is under way.
  cancelTicks();
  if (!running_) co_return;
  QPointer<TimerNotifier> self(this);
  // Taken before the waits because the invalidations at the end run even if the notifier has gone
  // by then.
  ProviderContainer& holders = ref_.container();
  const std::shared_ptr<LineItem> issue = running_;
  const double total = state().baseSeconds + double(state().elapsedSeconds);
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref_);
  const TimerService service(http);
  QCoro::Task<LineItem> stopping = service.stopTimerWithTotal(issue, total);
  co_await std::move(stopping);
  if (self) {
    running_.reset();
    setState(kIdleTimer);
  }
  holders.invalidate(issueProvider);
  holders.invalidate(issueDetailProvider);
}

QCoro::Task<> TimerNotifier::reset(std::shared_ptr<LineItem> issue) {
  if (!issue) throw ArgumentError(QStringLiteral("issue must not be null"));
  if (state().isRunningFor(issue->id)) {
    // The local run ends before the request, so no later tick can send the old total.
    cancelTicks();
    running_.reset();
    setState(kIdleTimer);
  }
  const std::shared_ptr<HttpClientWrapper> http = co_await sessionClient(ref_);
  const TimerService service(http);
  QCoro::Task<LineItem> resetting = service.resetTimer(issue);
  co_await std::move(resetting);
}

const StateControllerProvider<TimerNotifier> timerProvider(
    QStringLiteral("timerProvider"), [](Ref& ref) {
      // The run belongs to the signed-in user: the session's reset ends it.
      ref.markUserScoped();
      return std::make_unique<TimerNotifier>(ref);
    },
    Lifetime::KeepAlive);

const SelectProviderFamily<bool, QString> timerRunsForProvider(
    QStringLiteral("timerRunsForProvider"),
    [](Ref& ref, const QString& issueId) { return ref.watch(timerProvider).isRunningFor(issueId); });

const SelectProviderFamily<std::optional<qint64>, QString> timerRunSecondsProvider(
    QStringLiteral("timerRunSecondsProvider"), [](Ref& ref, const QString& issueId) -> std::optional<qint64> {
      const TimerState& state = ref.watch(timerProvider);
      if (!state.isRunningFor(issueId)) return std::nullopt;
      // Only the base is rounded: 90.6 with 5 counted seconds gives 91 + 5 = 96.
      return std::llround(state.baseSeconds) + state.elapsedSeconds;
    });

}  // namespace vorta
