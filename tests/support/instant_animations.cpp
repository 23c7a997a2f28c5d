/*
 * Drives Qt's animations from a 16 ms timer that moves a made-up clock instead of reading a real
 * one. One driver is shared through a file-wide pointer, which the guard uses to take it out and
 * put it back.
 */
#include "tests/support/instant_animations.h"

#include <QTimerEvent>

namespace testsupport {

namespace {

InstantAnimations* installedDriver = nullptr;

}  // namespace

void InstantAnimations::start() {
  elapsed_ = 0;
  QAnimationDriver::start();
  frames_.start(16, Qt::PreciseTimer, this);
}

void InstantAnimations::stop() {
  frames_.stop();
  QAnimationDriver::stop();
}

void InstantAnimations::timerEvent(QTimerEvent* event) {
  if (event->timerId() != frames_.timerId()) {
    QAnimationDriver::timerEvent(event);
    return;
  }
  // The clock must move before advance(), which reads elapsed(): a 250 ms animation then finds
  // 3,600,000 ms gone and ends.
  elapsed_ += kFrameStepMs;
  advance();
}

RealTimeAnimations::RealTimeAnimations() {
  if (installedDriver) installedDriver->uninstall();
}

RealTimeAnimations::~RealTimeAnimations() {
  if (installedDriver) installedDriver->install();
}

void switchOffAnimations() {
  if (installedDriver) return;
  installedDriver = new InstantAnimations;
  installedDriver->install();
}

}  // namespace testsupport
