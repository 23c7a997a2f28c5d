#pragma once

#include <QAnimationDriver>
#include <QBasicTimer>

namespace testsupport {

// Animations switched off for tests: installed by the test mains, it moves the animation clock
// on by an hour at each frame, so every animation reaches its end at its first frame (a few
// milliseconds after it starts) and a test waits for the end state rather than a duration.
// Values right after an animation starts are still its starting ones.
class InstantAnimations final : public QAnimationDriver {
 public:
  static constexpr qint64 kFrameStepMs = 3600 * 1000;

  qint64 elapsed() const override { return elapsed_; }

 protected:
  void start() override;
  void stop() override;
  void timerEvent(QTimerEvent* event) override;

 private:
  QBasicTimer frames_;
  qint64 elapsed_ = 0;
};

// For a test of an animation's real duration: the program's own animation clock while it lives.
class RealTimeAnimations {
 public:
  RealTimeAnimations();
  ~RealTimeAnimations();
  RealTimeAnimations(const RealTimeAnimations&) = delete;
  RealTimeAnimations& operator=(const RealTimeAnimations&) = delete;
};

// Installs InstantAnimations for the main thread (once; the application must exist).
void switchOffAnimations();

}  // namespace testsupport
