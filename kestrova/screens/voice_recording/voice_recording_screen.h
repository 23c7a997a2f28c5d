#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "brenk_common/providers/provider_container.h"
#include "kestrova/screens/screen_navigation_support.h"
#include "kestrova/screens/voice_recording/recording_recovery_dialog.h"
#include "kestrova/services/voice_recording/voice_recording_notifier.h"

class QLabel;
class QPushButton;

namespace brenk {
class ToggleSwitch;
}

namespace kestrova {

class AmbientRecordArea;
class BlinkingDot;
class RecordingTranscriptView;

// "MM:SS" of recorded seconds: whole minutes (unlimited) and the remaining seconds, each at
// least two digits (3725 → "62:05").
QString formatRecordingTimer(int seconds);

// The recorder at "/voice-recording": one large button starts, pauses and continues, over a
// halo that follows the microphone; the elapsed time, the status, the live transcript by
// speaker on demand and "Save Recording". Leaving by the back arrow keeps a recording going
// (the shell's mini bar shows it). An unsaved recording found on opening, or met by a fresh
// start, is offered to keep or discard first.
class VoiceRecordingScreen : public QWidget {
  Q_OBJECT

 public:
  VoiceRecordingScreen(brenk::ProviderContainer& container, ShellRouting routing, QWidget* parent = nullptr);

  AmbientRecordArea* recordArea() const { return area_; }
  QPushButton* saveButton() const { return save_; }
  QLabel* timerLabel() const { return timer_; }
  QLabel* statusLabel() const { return status_; }
  RecordingTranscriptView* transcriptView() const { return transcript_; }
  brenk::ToggleSwitch* transcriptToggle() const { return toggle_; }
  RecordingRecoveryDialog* recoveryDialog() const { return recovery_; }
  // The back arrow's action.
  void leave();

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  VoiceRecordingNotifier& recorder() const;
  void open();
  void render(const VoiceRecordingState& state);
  void onRecordPressed();
  void onSavePressed();
  void showRecoveryPrompt(bool startAfterDiscard);
  void placeLayers();

  brenk::ProviderContainer& container_;
  ShellRouting routing_;
  brenk::ProviderSubscription hold_;
  bool recoveryShown_ = false;
  bool leaving_ = false;
  std::optional<QString> lastError_;
  AmbientRecordArea* area_ = nullptr;
  QWidget* column_ = nullptr;
  QLabel* timer_ = nullptr;
  QLabel* status_ = nullptr;
  BlinkingDot* dot_ = nullptr;
  QWidget* banner_ = nullptr;
  brenk::ToggleSwitch* toggle_ = nullptr;
  RecordingTranscriptView* transcript_ = nullptr;
  QWidget* transcriptSpace_ = nullptr;
  QPushButton* save_ = nullptr;
  QWidget* savedNote_ = nullptr;
  QPointer<RecordingRecoveryDialog> recovery_;
};

class ScreenRegistry;
void registerVoiceRecordingScreens(ScreenRegistry& registry);

}  // namespace kestrova
