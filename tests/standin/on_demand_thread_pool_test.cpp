#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "tools/standin/on_demand_thread_pool.h"

namespace {

// Jobs that stay busy until released, and a count of those running and finished.
struct HeldJobs {
  std::mutex mutex;
  std::condition_variable changed;
  int running = 0;
  int finished = 0;
  bool released = false;

  void run() {
    std::unique_lock lock(mutex);
    ++running;
    changed.notify_all();
    changed.wait(lock, [this] { return released; });
    --running;
    ++finished;
    changed.notify_all();
  }
  void waitUntilRunning(int count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return running == count; });
  }
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    changed.notify_all();
  }
};

}  // namespace

// Each busy job gets a worker of its own up to the limit, a job beyond it waits for a free worker,
// and shutting down finishes what is queued.
TEST(OnDemandThreadPool, StartsAWorkerPerBusyJobUpToItsLimit) {
  HeldJobs jobs;
  standin::OnDemandThreadPool pool(3);
  EXPECT_EQ(pool.workerCount(), 0u);
  for (int i = 0; i < 3; ++i) pool.enqueue([&] { jobs.run(); });
  jobs.waitUntilRunning(3);
  EXPECT_EQ(pool.workerCount(), 3u);

  pool.enqueue([&] { jobs.run(); });
  EXPECT_EQ(pool.workerCount(), 3u);
  jobs.release();
  pool.shutdown();
  EXPECT_EQ(jobs.finished, 4);
}
