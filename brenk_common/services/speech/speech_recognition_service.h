#pragma once

#include <QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/platform/audio/pcm_source.h"
#include "brenk_common/platform/cognito/shared_operation.h"
#include "brenk_common/platform/speech/speech_runtime.h"
#include "brenk_common/services/speech/audio_transcription_api.h"
#include "brenk_common/services/speech/native_speech_backend.h"
#include "brenk_common/services/speech/speech_worker_messages.h"
#include "brenk_common/services/speech/transcript_segment.h"

namespace brenk {

namespace speech {
class SpeechWorkerThread;
}

enum class ModelStatus { notReady, initializing, ready, error };

struct ExternalSessionResult {
  QList<TranscriptSegment> segments;
  QMap<QString, QString> speakerMergeMap;
};

// The program's one speech service: prepares the on-device models, owns the one speech worker
// (started on the first preparation, stopped only at exit) and runs two kinds of session: the
// recorder's streaming session (PCM pushed in, a live speaker-labelled transcript out) and the
// plain listening of the hold-to-talk button (its own microphone stream, the whole clip sent
// to the cloud transcription when it stops). Lives on the UI thread.
class SpeechRecognitionService : public QObject {
  Q_OBJECT

 public:
  struct Options {
    // The recogniser's model folder (Debian's pocketsphinx-en-us).
    QString recognizerModelDir;
    // Where "speech_models" is kept (the per-user data folder).
    QString dataDir;
    std::function<std::shared_ptr<speech::SpeechRuntime>()> makeRuntime;
    std::function<std::unique_ptr<PcmSource>()> makeMicrophone;
    // The platform's transcriber, made on first need; none (or a null one): the worker only.
    NativeSpeechBackendFactory makeNativeBackend;
  };

  explicit SpeechRecognitionService(Options options, QObject* parent = nullptr);
  ~SpeechRecognitionService() override;

  // The program's instance, made with the default options on first use.
  static SpeechRecognitionService& instance();
  static Options defaultOptions();

  // Sets the cloud transcription client; replaces an earlier one.
  void configure(AudioTranscriptionApi::TextGetter accessToken, AudioTranscriptionApi::TextGetter userId,
                 std::chrono::milliseconds replyStartLimit = std::chrono::seconds(30),
                 std::optional<QString> apiBaseUrl = std::nullopt);
  bool isConfigured() const { return transcription_ != nullptr; }

  // Prepares models and worker; never fails (the outcome goes out as modelStatusChanged).
  // Concurrent calls share one preparation.
  QCoro::Task<> checkModelStatus();
  void warmUp();
  QString lastError() const { return lastError_; }

  // Plain listening.
  QCoro::Task<> startSimpleListening();
  QCoro::Task<QList<TranscriptSegment>> stopListening();
  bool isListening() const { return listening_; }

  // The recorder's streaming session.
  QCoro::Task<> beginExternalStreamingSession(bool continueSession);
  void pushPcm(const QByteArray& chunk);
  QCoro::Task<ExternalSessionResult> endExternalStreamingSession();
  void clearExternalSession();
  // Drops what the last session left (its transcript, its audio, the speakers the worker told
  // apart) when the signed-in user changes; the program's instance does so at every change
  // (brenk::addUserDataCache). A streaming session still running goes on; the worker keeps
  // its speakers until it ends.
  void forgetUserData();

  const QList<TranscriptSegment>& segments() const { return segments_; }
  bool hasWorker() const { return worker_ != nullptr; }

  // Stops the worker thread (at exit): the audio still queued for it is not recognised.
  void shutDown();
  // The same when the program quits: the worker's models are left for the process's end to take
  // back rather than freed first.
  void shutDownAtQuit();

 signals:
  void modelStatusChanged(brenk::ModelStatus status);
  void listeningChanged(bool listening);
  void segmentsChanged(const QList<brenk::TranscriptSegment>& segments);
  // Internal: the worker's "initComplete" and "stopComplete" replies arrived.
  void workerInitEnded(bool success, const QString& error);
  void workerStopEnded();

 private:
  QCoro::Task<bool> prepare();
  void startWorker();
  void handleWorkerReply(const speech::SpeechWorkerReply& reply);
  void handleTranscriptUpdate(const speech::TranscriptUpdate& update);
  void applyRecognitionResult(const TranscriptSegment& segment);
  QCoro::Task<bool> nativeBackendAvailable();
  QCoro::Task<ExternalSessionResult> endNativeSession();
  QCoro::Task<> handleVadSegment(speech::VadSegment segment);
  void finishStopWhenSettled();
  void applySpeakerMerge(const QMap<QString, QString>& map);
  void publishSegments();
  void setListening(bool listening);

  Options options_;
  bool listening_ = false;
  bool starting_ = false;
  QString lastError_;
  std::unique_ptr<speech::SpeechWorkerThread> worker_;
  bool workerReady_ = false;
  SharedOperation<bool> preparation_;
  std::unique_ptr<PcmSource> microphone_;
  QMetaObject::Connection pcmConnection_;
  QList<QByteArray> pcmChunks_;  // the plain session's audio, chunk by chunk
  QList<TranscriptSegment> segments_;
  std::optional<qsizetype> partialIndex_;
  bool externalSession_ = false;
  std::unique_ptr<NativeSpeechBackend> nativeBackend_;
  bool nativeBackendMade_ = false;
  bool useNative_ = false;
  QMetaObject::Connection nativeConnection_;
  std::shared_ptr<AudioTranscriptionApi> transcription_;
  int pendingSegmentTranscriptions_ = 0;
  bool stopReplied_ = false;
  QMap<QString, QString> stopMap_;
};

}  // namespace brenk
