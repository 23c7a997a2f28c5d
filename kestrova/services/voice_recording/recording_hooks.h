#pragma once

#include <QString>
#include <functional>

namespace kestrova {

// The recording notification of phones. On the desktop every call completes at once without
// effect and the permission is always granted; the callbacks are kept but nothing calls them.
class RecordingNotificationHook {
 public:
  static RecordingNotificationHook& instance();
  void setCallbacks(std::function<void()> pause, std::function<void()> resume, std::function<void()> stop);
  bool requestPermissionIfNeeded() { return true; }
  void start() { invoke(QStringLiteral("start")); }
  void pause() { invoke(QStringLiteral("pause")); }
  void stop() { invoke(QStringLiteral("stop")); }

 private:
  void invoke(const QString&) {}
  std::function<void()> pause_;
  std::function<void()> resume_;
  std::function<void()> stop_;
};

// The now-playing entry with remote controls of phones. On the desktop its updates do nothing,
// but it listens on its method channel: the platform's messages ("onRemotePause",
// "onRemoteResume", "onRemoteStop", "onInterruptionBegan") run the stored callbacks on the UI
// thread, any other message is ignored, and every call is answered with no value.
class RecordingNowPlayingHook {
 public:
  static constexpr const char* kChannel = "com.kestrova/recording_now_playing";
  static RecordingNowPlayingHook& instance();
  // Stores the callbacks and installs the channel's handler on the program's plugin host
  // (encoderPluginHost) when one runs.
  void setCallbacks(std::function<void()> interruptionBegan, std::function<void()> pause,
                    std::function<void()> resume, std::function<void()> stop);
  // Runs the callback of one platform message; on the UI thread.
  void handleMethodCall(const QString& method);
  void start() {}
  void updateElapsed(int) {}
  void pushAmplitude(double) {}

 private:
  void listenOnChannel();

  std::function<void()> interruptionBegan_;
  std::function<void()> pause_;
  std::function<void()> resume_;
  std::function<void()> stop_;
};

}  // namespace kestrova
