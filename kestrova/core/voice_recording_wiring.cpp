/*
 * Connects the mini recorder bar to the recorder's state and the current location, and its click
 * to the router. Data reaches the bar through two container subscriptions held by a child object
 * of the bar; the way back is the bar's signal, which carries the path to open. A separate query
 * tells whether a recording is under way.
 */
#include "kestrova/core/voice_recording_wiring.h"

#include <QPointer>

#include "kestrova/core/router/app_router.h"
#include "kestrova/services/providers/page_actions_provider.h"
#include "kestrova/services/voice_recording/voice_recording_notifier.h"
#include "kestrova/widgets/mini_recorder_bar.h"

namespace kestrova {

namespace {

// The switch has no default, so a compiler can warn when a new recorder status is left out here.
// The return after it covers a value outside the enumeration.
RecorderBarStatus barStatusOf(VoiceRecordingStatus status) {
  switch (status) {
    case VoiceRecordingStatus::idle: return RecorderBarStatus::idle;
    case VoiceRecordingStatus::preparing: return RecorderBarStatus::preparing;
    case VoiceRecordingStatus::recording: return RecorderBarStatus::recording;
    case VoiceRecordingStatus::paused: return RecorderBarStatus::paused;
    case VoiceRecordingStatus::saving: return RecorderBarStatus::saving;
    case VoiceRecordingStatus::transcribing: return RecorderBarStatus::transcribing;
    case VoiceRecordingStatus::saved: return RecorderBarStatus::saved;
    case VoiceRecordingStatus::error: return RecorderBarStatus::error;
  }
  return RecorderBarStatus::idle;
}

// Keeps the bar's two subscriptions for the bar's life.
class RecorderBarFeed : public QObject {
 public:
  // Being the bar's child, the feed is deleted with it and takes the subscriptions along, so the
  // callbacks can hold the bar as a plain pointer.
  RecorderBarFeed(brenk::ProviderContainer& container, MiniRecorderBar* bar) : QObject(bar) {
    state_ = container.listen(
        voiceRecordingProvider, bar,
        [bar](const VoiceRecordingState& s) { bar->setState(RecorderBarState{barStatusOf(s.status), s.durationSec}); },
        true);
    location_ = container.listen(activeRouteLocationProvider, bar, [bar](const QString& at) { bar->setLocation(at); },
                                 true);
  }

 private:
  brenk::ProviderSubscription state_;
  brenk::ProviderSubscription location_;
};

}  // namespace

QWidget* makeShellRecorderBar(brenk::ProviderContainer& container, QWidget* parent) {
  auto* bar = new MiniRecorderBar(parent);
  new RecorderBarFeed(container, bar);
  // A guarded pointer, since the bar may outlive the container; a click after that does nothing.
  QPointer<brenk::ProviderContainer> holders(&container);
  QObject::connect(bar, &MiniRecorderBar::openRecordingRequested, bar, [holders](const QString& path) {
    if (holders) holders->read(authRouterProvider)->go(path);
  });
  return bar;
}

bool voiceRecordingActive(brenk::ProviderContainer& container) {
  const VoiceRecordingStatus status = container.read(voiceRecordingProvider).status;
  // Preparing, saving and transcribing give false, as do idle, saved and error.
  return status == VoiceRecordingStatus::recording || status == VoiceRecordingStatus::paused;
}

}  // namespace kestrova
