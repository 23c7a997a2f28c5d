/*
 * Runs queued jobs on threads that enqueue adds on demand and that stay for later jobs until
 * shutdown joins them. The queue and the counters change under the mutex, while jobs run outside
 * it.
 */
#include "tools/standin/on_demand_thread_pool.h"

#include <utility>

namespace standin {

OnDemandThreadPool::OnDemandThreadPool(std::size_t maxWorkers) : maxWorkers_(maxWorkers > 0 ? maxWorkers : 1) {}

OnDemandThreadPool::~OnDemandThreadPool() { shutdown(); }

void OnDemandThreadPool::enqueue(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
    // A worker that was notified but has not yet taken its job still counts as idle. With one such
    // worker and its job queued, a second job makes 2 > 1 and starts another thread.
    if (jobs_.size() > idle_ && workers_.size() < maxWorkers_ && !shuttingDown_) {
      ++idle_;
      workers_.emplace_back([this] { work(); });
    }
  }
  wake_.notify_one();
}

void OnDemandThreadPool::shutdown() {
  {
    std::lock_guard lock(mutex_);
    shuttingDown_ = true;
  }
  wake_.notify_all();
  // No worker is added once shutting down, so the list is stable here.
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

std::size_t OnDemandThreadPool::workerCount() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

void OnDemandThreadPool::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return !jobs_.empty() || shuttingDown_; });
    if (jobs_.empty()) return;  // shutting down with nothing left to do
    std::function<void()> job = std::move(jobs_.front());
    jobs_.pop_front();
    --idle_;
    lock.unlock();
    job();
    lock.lock();
    ++idle_;
  }
}

}  // namespace standin
