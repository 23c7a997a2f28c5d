#pragma once

#include <QCoroTask>
#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/utils/json.h"

namespace vorta {

// Writes the timer fields of one issue: one PUT of the issue (`IssueApi::updateIssue`) per operation. The
// start, stop and reset copy the reply into the given record (only the fields the reply sets)
// and return the reply.
class TimerService {
 public:
  explicit TimerService(std::shared_ptr<brenk::HttpClientWrapper> http) : http_(std::move(http)) {}

  // "isTimerRunning": true and "timeStart": now (UTC).
  QCoro::Task<brenk::LineItem> startTimer(std::shared_ptr<brenk::LineItem> issue) const;
  QCoro::Task<brenk::LineItem> stopTimerWithTotal(std::shared_ptr<brenk::LineItem> issue, double totalSeconds) const;
  // Zero time; the issue's start is removed when it has one.
  QCoro::Task<brenk::LineItem> resetTimer(std::shared_ptr<brenk::LineItem> issue) const;
  // Saves "timeSpent" only; the record is left as it is.
  QCoro::Task<brenk::LineItem> updateElapsed(std::shared_ptr<brenk::LineItem> issue, double totalSeconds) const;
  QCoro::Task<brenk::LineItem> updateIssue(QString issueId, brenk::Json set,
                                           std::optional<brenk::Json> removeInput = std::nullopt) const;

  // "HH:MM:SS", each part at least two digits (hours may take more).
  static QString formatDuration(qint64 seconds);

 private:
  QCoro::Task<brenk::LineItem> updateAndCopy(std::shared_ptr<brenk::LineItem> issue, brenk::Json set,
                                             std::optional<brenk::Json> removeInput) const;
  std::shared_ptr<brenk::HttpClientWrapper> http_;
};

// The seconds shown for an issue: while its run is the one given, the rounded start value plus
// the seconds counted; otherwise its rounded "timeSpent" (0 for none).
qint64 shownTimerSeconds(const brenk::LineItem& issue, const std::optional<QString>& runningIssueId,
                         qint64 elapsedSeconds, double baseSeconds);

}  // namespace vorta
