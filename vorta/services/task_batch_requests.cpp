/*
 * Sends one request per issue for a whole batch and waits for them together. The batch functions
 * start a request per issue and wrap it in runOne, which updates the issue in memory on success or
 * records the failure. They then hand the wrappers to runAll, which waits for the last one before
 * reporting. The wrappers share one outcome record; an empty list sends nothing and succeeds.
 */
#include "vorta/services/task_batch_requests.h"

#include <exception>
#include <functional>
#include <vector>

#include "brenk_common/api/api_client.h"
#include "brenk_common/utils/clock.h"
#include "vorta/services/request_parts.h"

namespace vorta {

namespace {

// Sends the batch's requests through the shared client.
class TaskBatchApi : public brenk::ApiClient {
 public:
  using brenk::ApiClient::ApiClient;
  QCoro::Task<> remove(QString issueId) const {
    const QString address = url({"pm", "issues", issuePathId(issueId)});
    co_await del(address, QStringLiteral("batchDeleteTask"));
  }
  QCoro::Task<> setStatus(QString issueId, brenk::Json body) const {
    const QString address = url({"pm", "issues", issuePathId(issueId)});
    co_await put(address, std::move(body), QStringLiteral("batchUpdateTaskStatus"));
  }
};

struct BatchOutcome {
  std::exception_ptr firstFailure;
};

// Catches everything, so one failed request neither stops the others nor escapes from the wait in
// runAll. That includes an id refused while the address is built, since the request coroutine
// stores the exception until it is awaited here.
QCoro::Task<> runOne(QCoro::Task<> request, std::function<void()> onSuccess, std::shared_ptr<BatchOutcome> outcome) {
  try {
    co_await std::move(request);
    onSuccess();
  } catch (...) {
    // "First" means first in time, not in list order: if the third issue fails before the first
    // one does, the third's error is kept.
    if (!outcome->firstFailure) outcome->firstFailure = std::current_exception();
  }
}

// Starts every request before awaiting any (tasks run as soon as they are made).
QCoro::Task<> runAll(std::vector<QCoro::Task<>> running, std::shared_ptr<BatchOutcome> outcome) {
  // This loop reaches its end because runOne does not let a failure out; rethrowing earlier would
  // leave requests unawaited.
  for (auto& task : running) co_await std::move(task);
  if (outcome->firstFailure) std::rethrow_exception(outcome->firstFailure);
}

}  // namespace

QCoro::Task<> batchDeleteTasks(QList<std::shared_ptr<brenk::LineItem>> issues, std::shared_ptr<brenk::HttpClientWrapper> http) {
  const QString stamp = brenk::Clock::global().now().toUtc().toIso8601();
  // The time is read back from its ISO text, so the records hold exactly what that text can
  // express, and the same value for the whole batch.
  const brenk::DateTime deletedAt = brenk::DateTime::parse(stamp);
  // The request coroutines use this object while they run. It lives in this frame, so the frame
  // must not end before runAll has awaited them.
  const TaskBatchApi api(http);
  auto outcome = std::make_shared<BatchOutcome>();
  std::vector<QCoro::Task<>> running;
  for (const auto& issue : issues) {
    std::function<void()> mark = [issue, deletedAt] { issue->deletedAt = deletedAt; };
    running.push_back(runOne(api.remove(issue->id), mark, outcome));
  }
  co_await runAll(std::move(running), outcome);
}

QCoro::Task<> batchUpdateTaskStatus(QList<std::shared_ptr<brenk::LineItem>> issues, brenk::ProcessingStatus status,
                                    std::shared_ptr<brenk::HttpClientWrapper> http) {
  const brenk::Json body{{"set", {{"status", brenk::toWire(status).toStdString()}}}};
  const TaskBatchApi api(http);
  auto outcome = std::make_shared<BatchOutcome>();
  std::vector<QCoro::Task<>> running;
  for (const auto& issue : issues) {
    // The lambda holds the shared pointer, which keeps the issue alive until its reply arrives.
    std::function<void()> mark = [issue, status] { issue->status = status; };
    // `body` is passed as a copy, not moved, because the next issue needs it again.
    running.push_back(runOne(api.setStatus(issue->id, body), mark, outcome));
  }
  co_await runAll(std::move(running), outcome);
}

}  // namespace vorta
