#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "aac_encoder/aac_encoder.h"
#include "brenk_common/platform/audio/pcm_source.h"
#include "brenk_common/platform/power/wake_lock.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/speech/speech_recognition_service.h"
#include "brenk_common/storage/preferences_store.h"
#include "kestrova/services/voice_recording/recording_draft.h"
#include "kestrova/services/voice_recording/voice_recording_state.h"

namespace kestrova {

// The one voice recorder of the run. Microphone PCM goes to the encoder plugin (the M4A and its
// WAV side file), to the speech service's live session and to the level meter; a 1 s tick
// counts the recorded seconds and writes the recovery draft at most every 5 s (and at once at
// every start, resume, pause and stop). A draft left by a cut-off run is restored as paused at
// creation. Saving finalises the M4A, uploads it under "files/<user>/records/<id>.m4a" and asks
// the service to summarise it with the on-device transcript. Nothing recorded is lost on a
// failure: the files and the draft stay until a save succeeds or the user discards them.
class VoiceRecordingNotifier : public brenk::StateController<VoiceRecordingState> {
  Q_OBJECT

 public:
  struct Options {
    std::function<std::unique_ptr<brenk::PcmSource>()> makeMicrophone;
    QString recordingsDir;  // the "voice_records" folder
    std::shared_ptr<brenk::PreferencesStore> preferences;
    brenk::SpeechRecognitionService* speech = nullptr;
    std::function<std::unique_ptr<brenk::WakeLock>()> makeWakeLock;
    std::chrono::milliseconds tickInterval = std::chrono::seconds(1);
  };
  // The program's: the WAV file named by KESTROVA_MICROPHONE_WAV as the microphone when it is
  // set (else the microphone), "voice_records" in the per-user data folder, the run's preferences and speech
  // service, the screen saver's wake lock.
  static Options defaultOptions(brenk::ProviderContainer& container);

  // How voiceRecordingProvider makes its recorder's options: defaultOptions unless replaced
  // (null restores it).
  using OptionsFactory = std::function<Options(brenk::ProviderContainer&)>;
  static void setOptionsFactory(OptionsFactory factory);

  VoiceRecordingNotifier(Options options, brenk::ProviderContainer& container);
  ~VoiceRecordingNotifier() override;

  QCoro::Task<> warmUp();
  QCoro::Task<> startRecording();
  QCoro::Task<> pauseRecording();
  QCoro::Task<> resumeRecording();
  QCoro::Task<> stopRecording();
  QCoro::Task<> save();
  void clear();
  void didChangeAppLifecycleState(const QString& state);
  // One tick of the duration timer.
  void tick();

  double levelDb() const { return levelDb_; }
  const QString& recordingId() const { return id_; }
  const QString& m4aPath() const { return m4aPath_; }
  const QString& wavPath() const { return wavPath_; }

 signals:
  void levelDbChanged(double levelDb);

 private:
  void update(const std::function<void(VoiceRecordingState&)>& change);
  void fail(const QString& context, const QString& text);
  void onPcmChunk(const QByteArray& chunk);
  void setLevel(double level);
  void stopCapture();
  void releaseWakeLock();
  QCoro::Task<> finalizeEncoder();
  QCoro::Task<> flushTranscript(bool logFailureOnly);
  QList<brenk::TranscriptSegment> withRecoveredPrefix(const QList<brenk::TranscriptSegment>& live) const;
  QCoro::Task<> upload();
  void persistDraft(bool throttled);
  // Writes the draft with every second counted so far, for a run that ends while recording.
  void keepCountedSecondsInDraft();
  void clearDraft();
  void restoreDraft();

  Options options_;
  QPointer<brenk::ProviderContainer> container_;
  AacEncoder encoder_;
  std::unique_ptr<brenk::PcmSource> microphone_;
  std::unique_ptr<brenk::WakeLock> wakeLock_;
  QString id_;
  QString m4aPath_;
  QString wavPath_;
  bool encoderLive_ = false;
  // The M4A holds the whole recording: nothing was recorded since the last finalisation.
  bool finalized_ = false;
  bool speechSessionOpen_ = false;
  // The transcript of a recovered recording, before the speech session continued it.
  QList<brenk::TranscriptSegment> recoveredSegments_;
  QMetaObject::Connection pcmConnection_;
  QMetaObject::Connection transcriptConnection_;
  QMetaObject::Connection modelStatusConnection_;
  QTimer durationTimer_;
  double levelDb_ = -60.0;
  DraftThrottle throttle_;
};

// Kept for the run.
extern const brenk::StateControllerProvider<VoiceRecordingNotifier> voiceRecordingProvider;

}  // namespace kestrova
