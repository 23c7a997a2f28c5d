#pragma once

#include <QCoroTask>
#include <memory>
#include <vector>

#include <QCoroTimer>

#include "brenk_common/logging/open_observe_logging_service.h"
#include "tests/support/run_sync.h"

namespace testsupport {

// A fresh, initialised single log buffer for one test, with the waits between attempts
// recorded instead of slept; the previous buffer comes back afterwards.
class ScopedLogBuffer {
 public:
  explicit ScopedLogBuffer(bool initialize = true) {
    brenk::OpenObserveLoggingService::Options options;
    options.sleeper = [waits = waits_](std::chrono::milliseconds d) -> QCoro::Task<> {
      waits->push_back(d.count());
      co_return;
    };
    auto service = std::make_unique<brenk::OpenObserveLoggingService>(std::move(options));
    service_ = service.get();
    brenk::OpenObserveLoggingService::setInstance(std::move(service));
    if (initialize) runSync(service_->initialize(QStringLiteral("1.2.3")));
  }
  ~ScopedLogBuffer() { brenk::OpenObserveLoggingService::setInstance(nullptr); }
  brenk::OpenObserveLoggingService& operator*() const { return *service_; }
  brenk::OpenObserveLoggingService* operator->() const { return service_; }
  const std::vector<qint64>& waits() const { return *waits_; }

 private:
  brenk::OpenObserveLoggingService* service_;
  std::shared_ptr<std::vector<qint64>> waits_ = std::make_shared<std::vector<qint64>>();
};

// A relay sender that answers from a script (true when the script runs out) and keeps every
// batch it was given. A send still sleeping when the test ends wakes to find the sender gone and
// answers false without touching it.
struct FakeSender {
  std::vector<std::vector<brenk::Json>> batches;
  std::vector<bool> answers;
  int concurrent = 0;
  int maxConcurrent = 0;

  FakeSender() = default;
  FakeSender(const FakeSender&) = delete;
  FakeSender& operator=(const FakeSender&) = delete;
  ~FakeSender() { *alive_ = false; }

  brenk::LogRelaySender sender() {
    return [this, alive = alive_](std::vector<brenk::Json> batch) -> QCoro::Task<bool> {
      const std::shared_ptr<bool> stillHere = alive;
      if (!*stillHere) co_return false;  // a retry of a send that outlived the test
      ++concurrent;
      maxConcurrent = std::max(maxConcurrent, concurrent);
      const size_t index = batches.size();
      batches.push_back(std::move(batch));
      co_await QCoro::sleepFor(std::chrono::milliseconds(1));
      if (!*stillHere) co_return false;
      --concurrent;
      co_return index < answers.size() ? answers[index] : true;
    };
  }

 private:
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace testsupport
