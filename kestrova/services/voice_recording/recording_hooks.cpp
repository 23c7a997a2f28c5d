#include "kestrova/services/voice_recording/recording_hooks.h"

namespace kestrova {

RecordingNotificationHook& RecordingNotificationHook::instance() {
  static RecordingNotificationHook hook;
  return hook;
}

void RecordingNotificationHook::setCallbacks(std::function<void()> pause, std::function<void()> resume,
                                             std::function<void()> stop) {
  pause_ = std::move(pause);
  resume_ = std::move(resume);
  stop_ = std::move(stop);
}

RecordingNowPlayingHook& RecordingNowPlayingHook::instance() {
  static RecordingNowPlayingHook hook;
  return hook;
}

void RecordingNowPlayingHook::setCallbacks(std::function<void()> interruptionBegan, std::function<void()> pause,
                                           std::function<void()> resume, std::function<void()> stop) {
  interruptionBegan_ = std::move(interruptionBegan);
  pause_ = std::move(pause);
  resume_ = std::move(resume);
  stop_ = std::move(stop);
}

void RecordingNowPlayingHook::handleMethodCall(const QString& method) {
  const std::function<void()>* callback = nullptr;
  if (method == QLatin1String("onRemotePause")) callback = &pause_;
  else if (method == QLatin1String("onRemoteResume")) callback = &resume_;
  else if (method == QLatin1String("onRemoteStop")) callback = &stop_;
  else if (method == QLatin1String("onInterruptionBegan")) callback = &interruptionBegan_;
  if (callback && *callback) (*callback)();
}

}  // namespace kestrova
