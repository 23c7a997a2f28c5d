/*
 * Measures, at each timer delivery, the processor and wall time since the one before, and keeps
 * the longest of each.
 */
#include "tests/support/event_loop_stall_probe.h"

#include <time.h>

#include <algorithm>

namespace testsupport {

namespace {

// Counts the calling thread alone, so readings can only be compared when taken on the same thread.
std::chrono::microseconds threadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(now.tv_nsec));
}

}  // namespace

// Both starting points are taken here, so work done before the first delivery counts as well.
EventLoopStallProbe::EventLoopStallProbe(std::chrono::milliseconds interval)
    : lastThreadTime_(threadTime()), lastWall_(std::chrono::steady_clock::now()) {
  timer_.setTimerType(Qt::PreciseTimer);
  timer_.setInterval(interval);
  connect(&timer_, &QTimer::timeout, this, [this] { delivered(); });
  timer_.start();
}

void EventLoopStallProbe::delivered() {
  const std::chrono::microseconds now = threadTime();
  const auto wall = std::chrono::steady_clock::now();
  longest_ = std::max(longest_, now - lastThreadTime_);
  longestWall_ = std::max(longestWall_, std::chrono::duration_cast<std::chrono::microseconds>(wall - lastWall_));
  lastThreadTime_ = now;
  lastWall_ = wall;
  ++deliveries_;
}

}  // namespace testsupport
