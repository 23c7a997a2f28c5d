#pragma once

#include <httplib.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace standin {

// The HTTP server's workers, started as the connections need them: a new worker only when every
// one started so far is busy, up to `maxWorkers`; beyond that a connection waits for a free worker.
// A server that serves a few connections (a test's) starts a few threads instead of all of them.
class OnDemandThreadPool final : public httplib::TaskQueue {
 public:
  explicit OnDemandThreadPool(std::size_t maxWorkers);
  ~OnDemandThreadPool() override;
  OnDemandThreadPool(const OnDemandThreadPool&) = delete;
  OnDemandThreadPool& operator=(const OnDemandThreadPool&) = delete;

  void enqueue(std::function<void()> job) override;
  // Lets the workers finish every queued job, then joins them.
  void shutdown() override;

  std::size_t workerCount() const;

 private:
  void work();

  const std::size_t maxWorkers_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;  // workers not running a job
  bool shuttingDown_ = false;
};

}  // namespace standin
