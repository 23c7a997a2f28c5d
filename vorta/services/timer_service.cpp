/*
 * Saves an issue's timer fields and computes the times shown for it. Start, stop and reset go
 * through updateAndCopy, which sends by updateIssue and then merges the reply into the caller's
 * record; updateElapsed calls updateIssue directly and leaves the record alone. The service does
 * no counting itself: totals come from the caller in seconds. The two functions at the end are
 * pure arithmetic.
 */
#include "vorta/services/timer_service.h"

#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/utils/clock.h"
#include "vorta/services/issue_api.h"
#include "vorta/services/request_parts.h"

using namespace brenk;

namespace vorta {

QCoro::Task<LineItem> TimerService::updateIssue(QString issueId, Json set, std::optional<Json> removeInput) const {
  const IssueApi api(http_);
  Json body = issueUpdateBody(std::move(set), removeInput);
  // Awaited here instead of returning the task, because `api` is local and must live until the
  // request has ended.
  co_return co_await api.updateIssue(issueId, std::move(body));
}

QCoro::Task<LineItem> TimerService::updateAndCopy(std::shared_ptr<LineItem> issue, Json set,
                                                  std::optional<Json> removeInput) const {
  // Inside a coroutine this throw is stored in the task and surfaces when the caller awaits it.
  // startTimer and stopTimerWithTotal rely on this check.
  if (!issue) throw ArgumentError(QStringLiteral("issue must not be null"));
  QCoro::Task<LineItem> sending = updateIssue(issue->id, std::move(set), std::move(removeInput));
  const LineItem updated = co_await std::move(sending);
  // Reached only after a successful reply, so a failed request leaves the caller's record
  // unchanged.
  issue->updateFromJson(updated.toJson());
  co_return LineItem(updated);
}

QCoro::Task<LineItem> TimerService::startTimer(std::shared_ptr<LineItem> issue) const {
  Json set{{"isTimerRunning", true}, {"timeStart", Clock::global().now().toUtc().toIso8601().toStdString()}};
  return updateAndCopy(std::move(issue), std::move(set), std::nullopt);
}

QCoro::Task<LineItem> TimerService::stopTimerWithTotal(std::shared_ptr<LineItem> issue, double totalSeconds) const {
  Json set{{"isTimerRunning", false}, {"timeSpent", totalSeconds}};
  return updateAndCopy(std::move(issue), std::move(set), std::nullopt);
}

QCoro::Task<LineItem> TimerService::resetTimer(std::shared_ptr<LineItem> issue) const {
  if (!issue) throw ArgumentError(QStringLiteral("issue must not be null"));
  Json set = jsonWith("isTimerRunning", false);
  set["timeSpent"] = 0.0;
  std::optional<Json> remove;
  // The removal names the field together with its current value in UTC; without a start, no
  // "remove" part is sent.
  if (issue->timeStart) remove = jsonWith("timeStart", issue->timeStart->toUtc().toIso8601().toStdString());
  // Noted before sending, because updateAndCopy may change `issue` before control returns here.
  const bool hadStart = issue->timeStart.has_value();
  QCoro::Task<LineItem> sending = updateAndCopy(issue, std::move(set), std::move(remove));
  const LineItem updated = co_await std::move(sending);
  // The service dropped the start; copying the reply cannot clear a field.
  if (hadStart && !updated.timeStart) issue->timeStart.reset();
  co_return LineItem(updated);
}

QCoro::Task<LineItem> TimerService::updateElapsed(std::shared_ptr<LineItem> issue, double totalSeconds) const {
  // This method is not a coroutine, so a null issue throws at the call itself rather than on
  // awaiting.
  if (!issue) throw ArgumentError(QStringLiteral("issue must not be null"));
  return updateIssue(issue->id, jsonWith("timeSpent", totalSeconds));
}

// 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds, so "01:02:05". Hours do not wrap
// into days: 360000 gives "100:00:00".
QString TimerService::formatDuration(qint64 seconds) {
  const qint64 hours = seconds / 3600;
  const qint64 minutes = (seconds % 3600) / 60;
  const qint64 rest = seconds % 60;
  return QStringLiteral("%1:%2:%3")
      .arg(hours, 2, 10, QLatin1Char('0'))
      .arg(minutes, 2, 10, QLatin1Char('0'))
      .arg(rest, 2, 10, QLatin1Char('0'));
}

qint64 shownTimerSeconds(const LineItem& issue, const std::optional<QString>& runningIssueId, qint64 elapsedSeconds,
                         double baseSeconds) {
  // The base is rounded before the whole seconds are added: 59.6 with 5 elapsed shows 60 + 5 = 65.
  // The issue's own `timeSpent` is ignored during its run.
  if (runningIssueId && *runningIssueId == issue.id) return std::llround(baseSeconds) + elapsedSeconds;
  return std::llround(issue.timeSpent.value_or(0.0));
}

}  // namespace vorta
