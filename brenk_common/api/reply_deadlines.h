#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace brenk {

// Ends the network waits that run out of time: a reply's whole answer, a stream's head. The
// program arms a real timer for each; tests put a source of their own in its place to end a wait
// they know is stuck (a server that stalls) without waiting out its limit. The timers and the
// waits that arm them are in http_client_wrapper.cpp.
class ReplyDeadlines {
 public:
  // One armed deadline; dropping it disarms it.
  class Deadline {
   public:
    virtual ~Deadline() = default;
  };

  virtual ~ReplyDeadlines() = default;
  // Calls `expire` once, from the event loop, when `timeout` (more than zero) has passed, unless
  // the deadline was dropped first. `expire` may drop the deadline itself.
  virtual std::unique_ptr<Deadline> arm(std::chrono::milliseconds timeout, std::function<void()> expire) = 0;

  // The source every network wait uses: real timers unless replaced.
  static ReplyDeadlines& global();
  // Replaces the process-wide source (tests); null restores the timers. Deadlines armed before
  // stay with the source that armed them.
  static void setGlobal(std::shared_ptr<ReplyDeadlines> deadlines);
};

}  // namespace brenk
