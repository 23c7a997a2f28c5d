/*
 * Keeps the callbacks for pausing, resuming and stopping a recording in two objects that live as
 * long as the program. The notification hook only stores its set. The now-playing hook also
 * listens on a method channel: a message arrives on the host's thread, its name is queued to the
 * UI thread, and the matching callback is looked up and run there. No lock guards the callbacks,
 * so they must be set on the UI thread too.
 */
#include "kestrova/services/voice_recording/recording_hooks.h"

#include <QCoreApplication>

#include "aac_encoder/encoder_plugin_loader.h"
#include "method_channel/method_channel.h"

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
  // Installed after the callbacks are stored, so the first message already finds them.
  listenOnChannel();
}

void RecordingNowPlayingHook::listenOnChannel() {
  // The host of this run; installing again (a host started since) replaces the same handler.
  PluginHost* host = encoderPluginHost();
  // Without a host the callbacks are stored but nothing listens until setCallbacks is called again
  // with a host running.
  if (!host) return;
  brenk::channel::MethodChannel channel(*host, kChannel);
  // Runs on the host's platform thread: the callbacks belong to the UI thread.
  channel.setMethodCallHandler([](const brenk::channel::MethodCall& call, std::unique_ptr<brenk::channel::MethodResult> result) {
    const QString method = QString::fromStdString(call.method);
    if (QCoreApplication* app = QCoreApplication::instance()) {
      // Only the name is captured, by value, because the call may be gone when the event runs. The
      // callback is looked up at that later time, so a set replaced in between is the one used.
      QMetaObject::invokeMethod(app, [method] { RecordingNowPlayingHook::instance().handleMethodCall(method); },
                                Qt::QueuedConnection);
    }
    result->success();
  });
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
