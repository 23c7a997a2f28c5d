/*
 * Turns audio into transcript segments by two routes that share one segment list. A streaming
 * session passes PCM to the platform transcriber or to the worker thread, and their results come
 * back through signals, are written into the list and published. Plain listening collects
 * microphone chunks and sends the whole clip to the cloud client when it stops. The worker's start
 * and stop are awaited through this object's own signals, raised when the matching reply arrives,
 * and a stop is held back until outstanding segment transcriptions are done. The shared members
 * carry no locks.
 */
#include "brenk_common/services/speech/speech_recognition_service.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtEndian>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/platform/audio/microphone_pcm_source.h"
#include "brenk_common/platform/speech/linux_speech_runtime.h"
#include "brenk_common/providers/user_data_caches.h"
#include "brenk_common/services/speech/speech_worker.h"
#include "brenk_common/services/speech/speech_worker_thread.h"
#include "brenk_common/utils/spawn.h"

namespace brenk {

namespace {

constexpr qint64 kMinModelFileBytes = 1024;
constexpr int kMinCloudSamples = 4000;  // a quarter of a second

// The recogniser's large files; a shorter one is a broken installation.
const char* const kRecognizerModelFiles[] = {"en-us/mdef", "en-us/means", "en-us/variances", "cmudict-en-us.dict",
                                             "en-us.lm.bin"};
const char* const kLegacyModelFolders[] = {"whisper-small-int8", "nemo-parakeet-tdt-0.6b-v3-int8"};

// Each chunk gives its own samples (its bytes / 2, rounded down), so a stray byte at the end of
// one chunk never shifts the samples of the next.
std::vector<float> pcmChunksToFloat32(const QList<QByteArray>& chunks) {
  std::vector<float> samples;
  for (const QByteArray& chunk : chunks) {
    const std::vector<float> part = speech::convertPcm16ToFloat32(chunk);
    samples.insert(samples.end(), part.begin(), part.end());
  }
  return samples;
}

// The worker's own failure text, passed on as it is.
class SpeechInitFailure : public Error {
 public:
  using Error::Error;
  QString toString() const override { return message(); }
};

}  // namespace

SpeechRecognitionService::Options SpeechRecognitionService::defaultOptions() {
  Options options;
  options.recognizerModelDir = Config::values().speechModelDir;
  options.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  options.makeRuntime = [] { return std::make_shared<speech::LinuxSpeechRuntime>(); };
  options.makeMicrophone = [] { return std::make_unique<MicrophonePcmSource>(); };
  // Whatever start-up installs, read when the first streaming session needs it.
  options.makeNativeBackend = []() -> std::unique_ptr<NativeSpeechBackend> {
    const NativeSpeechBackendFactory& factory = installedNativeSpeechBackendFactory();
    return factory ? factory() : nullptr;
  };
  return options;
}

SpeechRecognitionService& SpeechRecognitionService::instance() {
  static SpeechRecognitionService* service = [] {
    auto* made = new SpeechRecognitionService(defaultOptions());
    // A worker thread still running when the process ends takes the process down with it.
    // Stopped when the program quits, or when the application object goes without a quit.
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QObject::connect(app, &QCoreApplication::aboutToQuit, made, [made] { made->shutDownAtQuit(); });
      // After a normal quit this runs a second time; shutDown then finds no worker and returns
      // early.
      QObject::connect(app, &QObject::destroyed, made, [made] { made->shutDown(); });
    }
    // Never destroyed, so the clear it adds never outlives it.
    addUserDataCache([made] { made->forgetUserData(); });
    return made;
  }();
  return *service;
}

SpeechRecognitionService::SpeechRecognitionService(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

SpeechRecognitionService::~SpeechRecognitionService() { shutDown(); }

void SpeechRecognitionService::shutDown() {
  if (microphone_) microphone_->stop();
  if (!worker_) return;
  // Drops what is still queued for the worker, frees its models on its thread and waits for it.
  worker_.reset();
  // A later preparation must make a new worker and send it the init request again, which it skips
  // while this flag is set.
  workerReady_ = false;
}

void SpeechRecognitionService::shutDownAtQuit() {
  // Has to come before shutDown, which destroys the worker object.
  if (worker_) worker_->keepWorkerUntilProcessEnd();
  shutDown();
}

void SpeechRecognitionService::configure(AudioTranscriptionApi::TextGetter accessToken,
                                         AudioTranscriptionApi::TextGetter userId,
                                         std::chrono::milliseconds replyStartLimit,
                                         std::optional<QString> apiBaseUrl) {
  // A transcription already in progress holds its own reference to the earlier client and finishes
  // with it.
  transcription_ = std::make_shared<AudioTranscriptionApi>(std::move(accessToken), std::move(userId), replyStartLimit,
                                                           std::move(apiBaseUrl));
}

QCoro::Task<> SpeechRecognitionService::checkModelStatus() {
  co_await preparation_.join([this] { return prepare(); });
}

void SpeechRecognitionService::startWorker() {
  worker_ = std::make_unique<speech::SpeechWorkerThread>(options_.makeRuntime);
  connect(worker_.get(), &speech::SpeechWorkerThread::replied, this, &SpeechRecognitionService::handleWorkerReply);
}

// Failures are thrown and meet in the one catch at the end, which turns them into the log line,
// lastError_, the error status and a false result.
QCoro::Task<bool> SpeechRecognitionService::prepare() {
  emit modelStatusChanged(ModelStatus::initializing);
  try {
    const QDir recognizer(options_.recognizerModelDir);
    // Checked before anything else, so an incomplete installation ends here without a worker being
    // made or a folder touched.
    for (const char* name : kRecognizerModelFiles) {
      const QFileInfo file(recognizer.filePath(QLatin1String(name)));
      if (!file.isFile() || file.size() < kMinModelFileBytes) {
        throw StateError(QStringLiteral("The speech model file %1 is missing or incomplete").arg(file.filePath()));
      }
    }
    const QDir models(QDir(options_.dataDir).filePath(QStringLiteral("speech_models")));
    for (const char* legacy : kLegacyModelFolders) {
      QDir old(models.filePath(QLatin1String(legacy)));
      if (old.exists()) {
        old.removeRecursively();
        logInfo(QStringLiteral("[Speech] Cleaned up legacy ") + QLatin1String(legacy));
      }
    }
    for (const char* folder : {"vad", "speaker-embedding"}) {
      if (!models.mkpath(QLatin1String(folder))) {
        throw StateError(QStringLiteral("Cannot create the folder %1").arg(models.filePath(QLatin1String(folder))));
      }
    }
    // One worker for the run; a worker whose start failed is asked to start again.
    if (!worker_) startWorker();
    if (!workerReady_) {
      worker_->post(speech::InitRequest{models.filePath(QStringLiteral("speaker-embedding")),
                                        models.filePath(QStringLiteral("vad")), options_.recognizerModelDir});
      // The reply comes in through handleWorkerReply, which raises workerInitEnded and so resumes
      // this coroutine. Nothing is awaited between the post and this wait, so a reply delivered by
      // the event loop cannot slip past.
      const auto [success, error] = co_await qCoro(this, &SpeechRecognitionService::workerInitEnded);
      if (!success) throw SpeechInitFailure(error.isEmpty() ? QStringLiteral("Worker init failed") : error);
      workerReady_ = true;
      logInfo(QStringLiteral("[Speech] Worker isolate initialized (VAD + speaker)"));
    }
    emit modelStatusChanged(ModelStatus::ready);
    co_return true;
  } catch (const std::exception& e) {
    const QString text = errorText(e);
    logError(QStringLiteral("[Speech] Initialization failed: ") + text);
    // Set before the signal, so a slot that reads lastError() on the error status finds the new
    // text.
    lastError_ = text;
    emit modelStatusChanged(ModelStatus::error);
    co_return false;
  }
}

void SpeechRecognitionService::handleWorkerReply(const speech::SpeechWorkerReply& reply) {
  if (const auto* init = std::get_if<speech::InitComplete>(&reply)) {
    emit workerInitEnded(init->success, init->error);
  } else if (const auto* update = std::get_if<speech::TranscriptUpdate>(&reply)) {
    handleTranscriptUpdate(*update);
  } else if (const auto* segment = std::get_if<speech::VadSegment>(&reply)) {
    // Raw speech segments go to the cloud only outside a streaming session; within one, the text
    // arrives as TranscriptUpdate and would otherwise be entered twice.
    if (externalSession_ || !transcription_) return;
    // Counted before the coroutine starts, so a StopComplete handled next already sees this
    // segment as outstanding.
    ++pendingSegmentTranscriptions_;
    spawn(handleVadSegment(*segment));
  } else if (const auto* stop = std::get_if<speech::StopComplete>(&reply)) {
    stopMap_ = stop->speakerMergeMap;
    stopReplied_ = true;
    finishStopWhenSettled();
  } else if (const auto* error = std::get_if<speech::WorkerError>(&reply)) {
    logError(QStringLiteral("[Speech Worker] Error: ") + error->message);
  }
}

void SpeechRecognitionService::handleTranscriptUpdate(const speech::TranscriptUpdate& update) {
  applyRecognitionResult(TranscriptSegment(update.text, update.speaker, update.startTime, update.isPartial));
}

// A partial result and its successors up to the final one share one list element; the result
// after a final one opens the next.
void SpeechRecognitionService::applyRecognitionResult(const TranscriptSegment& segment) {
  // An empty result changes nothing: an open partial keeps its text and stays open.
  if (segment.text().isEmpty()) return;
  // The range check covers an index left over from a longer list; such a result opens a new
  // element instead of writing out of bounds.
  if (!partialIndex_ || *partialIndex_ < 0 || *partialIndex_ >= segments_.size()) {
    segments_.append(segment);
    partialIndex_ = segments_.size() - 1;
  } else {
    // With two segments listed, a partial "hel" is appended at index 2, "hello" replaces it there,
    // and once a final result has closed it the next one goes to index 3.
    segments_[*partialIndex_] = segment;
  }
  if (!segment.isPartial()) partialIndex_.reset();
  publishSegments();
}

QCoro::Task<> SpeechRecognitionService::handleVadSegment(speech::VadSegment segment) {
  // The local reference keeps the client alive across the wait, even if configure replaces it
  // meanwhile.
  std::shared_ptr<AudioTranscriptionApi> client = transcription_;
  try {
    const QString text = co_await client->transcribe(std::move(segment.samples));
    if (!text.isEmpty()) {
      // Segments are added in the order the answers arrive, which need not be the order of speech;
      // the start time tells the latter.
      segments_.append(TranscriptSegment(text, segment.speaker, segment.startTime, false));
      publishSegments();
    }
  } catch (const std::exception& e) {
    logError(QStringLiteral("[Speech] Segment transcription failed: ") + errorText(e));
  }
  // Reached after a caught failure too, because a count that stayed up would hold back the stop
  // for good.
  --pendingSegmentTranscriptions_;
  finishStopWhenSettled();
}

void SpeechRecognitionService::finishStopWhenSettled() {
  // Called after the stop reply and after each transcription, so whichever comes last gets
  // through. A stop reply with two transcriptions outstanding returns here, the first to end
  // returns at 1, and the second passes at 0.
  if (!stopReplied_ || pendingSegmentTranscriptions_ > 0) return;
  // Cleared so that a transcription ending later does not announce the same stop again.
  stopReplied_ = false;
  // Relabelled before the signal, so the coroutine it resumes reads the merged speakers.
  applySpeakerMerge(stopMap_);
  emit workerStopEnded();
}

void SpeechRecognitionService::applySpeakerMerge(const QMap<QString, QString>& map) {
  if (map.isEmpty()) return;
  for (TranscriptSegment& segment : segments_) {
    const auto to = map.constFind(segment.speaker());
    // Chains are not followed, so the map has to name the final label directly, as
    // SpeakerIdentification::mergeSpeakers leaves it. With 3 mapped to 1, a "Speaker 3" segment
    // becomes "Speaker 1" and unmapped labels stay.
    if (to != map.constEnd()) segment = segment.copyWith(*to);
  }
  publishSegments();
}

void SpeechRecognitionService::publishSegments() { emit segmentsChanged(segments_); }

void SpeechRecognitionService::setListening(bool listening) {
  listening_ = listening;
  emit listeningChanged(listening);
}

QCoro::Task<bool> SpeechRecognitionService::nativeBackendAvailable() {
  if (!nativeBackendMade_) {
    // Set before the factory is called, so a platform that gives no backend is asked only once,
    // whereas isAvailable is asked for every session.
    nativeBackendMade_ = true;
    if (options_.makeNativeBackend) nativeBackend_ = options_.makeNativeBackend();
  }
  if (!nativeBackend_) co_return false;
  // A transcriber that cannot say whether it is there is not used; the worker still records.
  try {
    co_return co_await nativeBackend_->isAvailable();
  } catch (const std::exception& e) {
    logWarning(QStringLiteral("[Speech] Native transcriber unusable: ") + errorText(e));
  }
  co_return false;
}

QCoro::Task<> SpeechRecognitionService::beginExternalStreamingSession(bool continueSession) {
  // Awaited before anything is changed, so the earlier transcript stays in place until the route
  // is known.
  const bool useNative = co_await nativeBackendAvailable();
  useNative_ = useNative;
  // A resumed session keeps its list, and new results are added after the old ones.
  if (!continueSession) {
    segments_.clear();
    pcmChunks_.clear();
    partialIndex_.reset();
  }
  // Set before the start is awaited, so worker segments that arrive from now on are not sent to
  // the cloud.
  externalSession_ = true;
  if (useNative_) {
    // The backend outlives a session, so the older connection is dropped first; with two of them
    // each result would be handled twice. The new one is made before start, so early results are
    // not lost.
    QObject::disconnect(nativeConnection_);
    nativeConnection_ = connect(nativeBackend_.get(), &NativeSpeechBackend::segmentRecognised, this,
                                &SpeechRecognitionService::applyRecognitionResult);
    co_await nativeBackend_->start(continueSession);
    logInfo(QStringLiteral("[Speech] External streaming session started via Apple SpeechTranscriber"));
    co_return;
  }
  if (!worker_) co_await checkModelStatus();
  // Tested again because preparation reports failure only by status: with a model file missing no
  // worker is made, and nothing is posted.
  if (worker_) {
    worker_->post(speech::StartSessionRequest{continueSession, true});
    logInfo(QStringLiteral("[Speech] External streaming session started on the on-device runtime (continue: %1)")
                .arg(continueSession ? QStringLiteral("true") : QStringLiteral("false")));
  }
}

void SpeechRecognitionService::pushPcm(const QByteArray& chunk) {
  // Follows the route chosen when the session began; with neither a native backend nor a worker
  // the chunk is dropped.
  if (useNative_ && nativeBackend_) {
    nativeBackend_->pushPcm(chunk);
  } else if (worker_) {
    worker_->post(speech::AudioRequest{chunk});
  }
}

QCoro::Task<ExternalSessionResult> SpeechRecognitionService::endNativeSession() {
  const qsizetype before = segments_.size();
  co_await nativeBackend_->stop();
  // Results the transcriber delivered before it stopped are handled first.
  co_await QCoro::sleepFor(std::chrono::milliseconds(0));
  logInfo(QStringLiteral("endSession: drain yielded %1 -> %2 segments").arg(before).arg(segments_.size()));
  // Disconnected only after the wait above, otherwise the last results would not reach the list.
  QObject::disconnect(nativeConnection_);
  useNative_ = false;
  externalSession_ = false;
  partialIndex_.reset();
  logInfo(QStringLiteral("[Speech] Apple streaming session ended, %1 segments").arg(segments_.size()));
  // The merge map is empty because no speakers are joined on this route.
  co_return ExternalSessionResult{segments_, {}};
}

QCoro::Task<ExternalSessionResult> SpeechRecognitionService::endExternalStreamingSession() {
  if (useNative_ && nativeBackend_) co_return co_await endNativeSession();
  if (!worker_) co_return ExternalSessionResult{segments_, {}};
  worker_->post(speech::StopRequest{});
  // Raised by finishStopWhenSettled once the stop reply is in and no transcription is outstanding,
  // with the merge already applied to the segments.
  co_await qCoro(this, &SpeechRecognitionService::workerStopEnded);
  // Stays set until the stop has ended, so speech the worker still reports while stopping is kept
  // from the cloud as well.
  externalSession_ = false;
  partialIndex_.reset();
  logInfo(QStringLiteral("[Speech] External streaming session ended, %1 segments").arg(segments_.size()));
  co_return ExternalSessionResult{segments_, stopMap_};
}

// Leaves the session flags as they are and emits no segmentsChanged.
void SpeechRecognitionService::clearExternalSession() {
  segments_.clear();
  pcmChunks_.clear();
  partialIndex_.reset();
  if (worker_) worker_->post(speech::ClearSessionRequest{});
}

void SpeechRecognitionService::forgetUserData() {
  // Noted before the clear, so listeners are told only when there was something to drop.
  const bool hadSegments = !segments_.isEmpty();
  segments_.clear();
  pcmChunks_.clear();
  partialIndex_.reset();
  stopMap_.clear();
  if (worker_ && !externalSession_) worker_->post(speech::ClearSessionRequest{});
  if (hadSegments) publishSegments();
}

QCoro::Task<> SpeechRecognitionService::startSimpleListening() {
  // The second flag covers the wait for the permission, when listening is still false but a start
  // is already under way.
  if (listening_ || starting_) {
    logWarning(QStringLiteral("[Speech] Already listening/starting, ignoring startListening()"));
    co_return;
  }
  starting_ = true;
  try {
    if (!microphone_) microphone_ = options_.makeMicrophone();
    const bool permitted = co_await microphone_->hasPermission();
    if (!permitted) throw StateError(QStringLiteral("Microphone permission not granted"));
    segments_.clear();
    pcmChunks_.clear();
    // The microphone is kept between recordings, so the old connection goes first; otherwise each
    // chunk would be stored twice. The new one is made before start, so the first chunks are
    // caught.
    QObject::disconnect(pcmConnection_);
    pcmConnection_ = connect(microphone_.get(), &PcmSource::chunk, this, [this](const QByteArray& chunk) { pcmChunks_.append(chunk); });
    microphone_->start(PcmConfig{});
    setListening(true);
    logInfo(QStringLiteral("[Speech] Audio stream started for plain listening"));
    starting_ = false;
  } catch (const std::exception& e) {
    logError(QStringLiteral("[Speech] startListening failed: ") + errorText(e));
    starting_ = false;
    // Listeners get listeningChanged(false) after a failed start even if it never became true. The
    // exception then goes on to the awaiting caller, with both flags reset so that another try can
    // begin.
    setListening(false);
    throw;
  }
}

QCoro::Task<QList<TranscriptSegment>> SpeechRecognitionService::stopListening() {
  if (!listening_) co_return segments_;
  // Cleared before the upload is awaited, so a second stop meanwhile returns the list as it stands
  // and does not send the clip again.
  setListening(false);
  if (microphone_) {
    // Stopped before the disconnect, so a chunk emitted during the stop is still collected.
    microphone_->stop();
    QObject::disconnect(pcmConnection_);
  }
  // Without a client the audio is not sent, and the result is simply the empty list.
  if (segments_.isEmpty() && !pcmChunks_.isEmpty() && transcription_) {
    std::vector<float> samples = pcmChunksToFloat32(pcmChunks_);
    // The limit itself is too short: 8000 bytes in one chunk give 4000 samples and are not sent,
    // while 8002 bytes give 4001 and are.
    if (static_cast<int>(samples.size()) > kMinCloudSamples) {
      std::shared_ptr<AudioTranscriptionApi> client = transcription_;
      // A missing user id raises here and reaches the caller; listening has already ended by then.
      const QString text = co_await client->transcribe(std::move(samples));
      if (!text.isEmpty()) {
        // The whole clip becomes one final segment that starts at 0, as no speakers are told apart
        // here.
        segments_.append(TranscriptSegment(text, QStringLiteral("Speaker 1"), 0, false));
        publishSegments();
      }
    }
  }
  co_return segments_;
}

void SpeechRecognitionService::warmUp() {
  if (listening_ || starting_) return;
  try {
    if (!microphone_) microphone_ = options_.makeMicrophone();
    // Runs on without being awaited and reports its outcome through modelStatusChanged, so the
    // catch below mainly serves a microphone that cannot be made. The microphone is only created
    // here, not started.
    spawn(checkModelStatus());
  } catch (const std::exception& e) {
    logWarning(QStringLiteral("[Speech] warmUp failed (non-fatal): ") + errorText(e));
  }
}

}  // namespace brenk
