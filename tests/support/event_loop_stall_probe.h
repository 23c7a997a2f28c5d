#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>

namespace testsupport {

// Watches the event loop of the thread it is made on with a timer due every `interval`, and
// keeps, for each delivery, the processor time the thread spent since the delivery before. The
// longest of those is how long the thread went without answering in its own terms: time it
// waited for a processor on a loaded machine does not count, work that kept the loop from the
// timer does.
class EventLoopStallProbe final : public QObject {
 public:
  explicit EventLoopStallProbe(std::chrono::milliseconds interval = std::chrono::milliseconds(10));

  std::chrono::microseconds longestStall() const { return longest_; }
  // The longest wait between two deliveries by the clock on the wall (for a failure's message).
  std::chrono::microseconds longestWallGap() const { return longestWall_; }
  int deliveries() const { return deliveries_; }

 private:
  void delivered();

  QTimer timer_;
  std::chrono::microseconds lastThreadTime_;
  std::chrono::steady_clock::time_point lastWall_;
  std::chrono::microseconds longest_{0};
  std::chrono::microseconds longestWall_{0};
  int deliveries_ = 0;
};

}  // namespace testsupport
