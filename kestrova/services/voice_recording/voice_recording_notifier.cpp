/*
 * Carries one voice recording from the first microphone chunk to an uploaded M4A and a summarise
 * request. Each chunk fans out to the encoder, the speech session and the level meter, while a
 * timer counts seconds and writes a recovery draft. Starting opens the encoder, then the
 * microphone, then the speech session; stopping or saving ends them and finalises the M4A before
 * anything is uploaded. The coroutines share the id, the two paths and the flags encoderLive_,
 * finalized_ and speechSessionOpen_, which tell a later step what an earlier one has already done.
 * Many awaits are followed by a QPointer check, because the recorder may be destroyed while a
 * coroutine is suspended.
 */
#include "kestrova/services/voice_recording/voice_recording_notifier.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>
#include <QUuid>
#include <exception>

#include "aac_encoder/aac_encoder_platform.h"
#include "brenk_common/api/direct_request.h"
#include "brenk_common/api/service_url.h"
#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/user.h"
#include "brenk_common/platform/audio/microphone_pcm_source.h"
#include "brenk_common/platform/audio/wav_file_pcm_source.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/preferences_store_provider.h"
#include "brenk_common/providers/speech_recognition_provider.h"
#include "brenk_common/utils/app_lifecycle.h"
#include "brenk_common/utils/clock.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/voice_recording/recording_audio_level.h"
#include "kestrova/services/voice_recording/recording_hooks.h"
#include "kestrova/services/voice_recording/recording_transcript_json.h"

using namespace brenk;

namespace kestrova {

namespace {

// upload() refuses anything smaller: 99 bytes throws, 100 bytes is sent.
constexpr qint64 kMinimumRecordingBytes = 100;
// Names a 16 kHz mono WAV file played as the microphone, for machines without one.
constexpr const char* kMicrophoneWavVariable = "KESTROVA_MICROPHONE_WAV";

using Status = VoiceRecordingStatus;

// upload() leaves partial segments out of the transcript, so what was still partial when the
// session ended has to become final here or its text would not be sent.
QList<TranscriptSegment> promotedToFinal(const QList<TranscriptSegment>& segments) {
  QList<TranscriptSegment> out;
  for (const TranscriptSegment& s : segments) out.append(s.copyWith(std::nullopt, false));
  return out;
}

// mkpath also succeeds on a folder that already exists, so the owner-only permissions are applied
// again for each new recording. Failing to set them counts as failure, and the recording does not
// start.
bool makeOwnerOnlyFolder(const QString& path) {
  if (!QDir().mkpath(path)) return false;
  return QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Best effort: an empty path or a missing file is a no-op, and a failed removal is only logged, so
// a completed save or a discard is not turned into an error.
void deleteRecordingFile(const QString& path) {
  if (path.isEmpty() || !QFileInfo::exists(path)) return;
  if (!QFile::remove(path)) {
    logWarning(QStringLiteral("[VoiceRecording] Failed to delete local file (non-fatal): ") + path);
  }
}

qint64 nowEpochSeconds() { return Clock::global().now().toQDateTime().toSecsSinceEpoch(); }

}  // namespace

VoiceRecordingNotifier::Options VoiceRecordingNotifier::defaultOptions(ProviderContainer& container) {
  Options options;
  // Runs when warmUp() or startRecording() first needs a microphone, so the variable is read then
  // and not when the options are built. An unreadable file throws, which warmUp() logs and
  // startRecording() turns into the error status.
  options.makeMicrophone = []() -> std::unique_ptr<PcmSource> {
    const QString wav = qEnvironmentVariable(kMicrophoneWavVariable);
    if (wav.isEmpty()) return std::make_unique<MicrophonePcmSource>();
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly)) {
      throw ArgumentError(QStringLiteral("Cannot read the microphone WAV file %1: %2").arg(wav, file.errorString()));
    }
    // A microphone does not end with its clip: after it the recording goes on in silence.
    return std::make_unique<WavFilePcmSource>(file.readAll(), true, std::chrono::milliseconds(100), nullptr,
                                              WavFilePcmSource::AtEnd::silence);
  };
  options.recordingsDir =
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("voice_records"));
  options.preferences = container.read(preferencesStoreProvider);
  options.speech = &SpeechRecognitionService::instance();
  options.makeWakeLock = [] { return std::make_unique<ScreenSaverWakeLock>(QStringLiteral("Recording audio")); };
  return options;
}

// Restores a left-over draft before the callbacks and the speech service are wired up, so whatever
// they trigger already finds the recovered recording in the paused state.
VoiceRecordingNotifier::VoiceRecordingNotifier(Options options, ProviderContainer& container)
    : StateController<VoiceRecordingState>(VoiceRecordingState{}), options_(std::move(options)), container_(&container) {
  durationTimer_.setInterval(options_.tickInterval);
  connect(&durationTimer_, &QTimer::timeout, this, &VoiceRecordingNotifier::tick);
  restoreDraft();
  // The hooks are process-wide instances that keep these callbacks, so they hold a guarded pointer
  // and do nothing once the recorder is gone.
  QPointer<VoiceRecordingNotifier> self(this);
  const auto pause = [self] {
    if (self) spawn(self->pauseRecording());
  };
  // Goes through startRecording(), which continues a paused recording but begins a new one from a
  // status such as idle or saved.
  const auto resume = [self] {
    if (self) spawn(self->startRecording());
  };
  const auto stop = [self] {
    if (self) spawn(self->stopRecording());
  };
  RecordingNowPlayingHook::instance().setCallbacks(pause, pause, resume, stop);
  RecordingNotificationHook::instance().setCallbacks(pause, resume, stop);
  if (qApp) {
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState s) { didChangeAppLifecycleState(appLifecycleName(s)); });
    // The holder outlives the event loop, so a quit (the window closed, a stop request) writes
    // the draft here.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { keepCountedSecondsInDraft(); });
  }
  // Without a speech service the recorder still captures, encodes and saves; only the live
  // transcript and the model status are missing.
  if (SpeechRecognitionService* speech = options_.speech) {
    if (!speech->isConfigured()) configureSpeechTranscription(*speech, container);
    modelStatusConnection_ = connect(speech, &SpeechRecognitionService::modelStatusChanged, this,
                                     [this](ModelStatus status) { update([&](VoiceRecordingState& s) { s.modelStatus = status; }); });
    spawn(speech->checkModelStatus());
  }
}

// Cuts the connections before the microphone goes, so no late chunk or segment list reaches an
// object being torn down. A saved recording still has its id_, which is why the status is checked
// as well before treating the recording as unsaved.
VoiceRecordingNotifier::~VoiceRecordingNotifier() {
  durationTimer_.stop();
  disconnect(pcmConnection_);
  disconnect(transcriptConnection_);
  disconnect(modelStatusConnection_);
  if (microphone_) microphone_->stop();
  microphone_.reset();
  // An unsaved recording stays on disk with its draft, to be offered again at the next start:
  // its audio is made durable rather than discarded.
  const bool unsaved = !id_.isEmpty() && state().status != Status::saved;
  if (unsaved) {
    keepCountedSecondsInDraft();
    // These calls go to the platform instance and not through encoder_, because the members are
    // destroyed as soon as this body ends while a spawned task may still be running.
    if (encoderLive_) {
      spawn(AacEncoderPlatform::instance().pause());
      spawn(AacEncoderPlatform::instance().flush());
    }
  } else {
    spawn(AacEncoderPlatform::instance().cancel());
  }
  releaseWakeLock();
}

// Changes a copy of the state and publishes it in one step. hasRecording is derived again on each
// call, so code that assigns id_ or the paths must call this afterwards for listeners to see the
// difference.
void VoiceRecordingNotifier::update(const std::function<void(VoiceRecordingState&)>& change) {
  VoiceRecordingState next = state();
  change(next);
  next.hasRecording = !id_.isEmpty() && !m4aPath_.isEmpty() && !wavPath_.isEmpty();
  setState(std::move(next));
}

// Only reports: it stops no capture and releases nothing, so callers do that first. The id and
// paths stay, which lets canSave() still allow a save from the error status when some seconds were
// recorded.
void VoiceRecordingNotifier::fail(const QString& context, const QString& text) {
  logError(QStringLiteral("[VoiceRecording] ") + context + QStringLiteral(" failed: ") + text);
  update([&](VoiceRecordingState& s) {
    s.status = Status::error;
    s.errorMessage = text;
  });
}

// The signal fires only on a real change, so repeated silence at the same level does not wake the
// listeners.
void VoiceRecordingNotifier::setLevel(double level) {
  if (level == levelDb_) return;
  levelDb_ = level;
  emit levelDbChanged(level);
}

// Runs for each microphone chunk. The append is spawned because a slot cannot await it, and a
// chunk for which no level can be computed leaves the meter where it was.
void VoiceRecordingNotifier::onPcmChunk(const QByteArray& chunk) {
  spawn(encoder_.appendPcm(chunk));
  if (options_.speech) options_.speech->pushPcm(chunk);
  if (const std::optional<double> level = pcmLevelDb(chunk)) {
    setLevel(*level);
    // Maps -60..0 dB onto 0..1: -30 dB gives (-30 + 60) / 60 = 0.5, and anything below -60 dB is
    // clamped to 0.
    RecordingNowPlayingHook::instance().pushAmplitude(std::clamp((*level + 60.0) / 60.0, 0.0, 1.0));
  }
}

// Ends the audio input only: the encoder and the speech session stay open, so a paused recording
// can go on. It may be called again when nothing is being captured.
void VoiceRecordingNotifier::stopCapture() {
  durationTimer_.stop();
  disconnect(pcmConnection_);
  // upload() reads this handle as a sign that capture is running, so it is emptied and not just
  // disconnected.
  pcmConnection_ = {};
  if (microphone_) microphone_->stop();
  // -60 dB is the meter's resting value, the same one levelDb_ starts with.
  setLevel(-60.0);
}

void VoiceRecordingNotifier::releaseWakeLock() {
  if (wakeLock_) wakeLock_->disable();
}

// Creates the microphone and asks for permission ahead of time, so that startRecording() can reuse
// the same object. A refusal sets only the message and leaves the status alone; any exception is
// just logged.
QCoro::Task<> VoiceRecordingNotifier::warmUp() {
  const Status status = state().status;
  if (status == Status::recording || status == Status::preparing) co_return;
  QPointer<VoiceRecordingNotifier> self(this);
  try {
    if (!microphone_) microphone_ = options_.makeMicrophone();
    const bool permitted = co_await microphone_->hasPermission();
    if (!self) co_return;
    if (!permitted) {
      update([](VoiceRecordingState& s) { s.errorMessage = QStringLiteral("Microphone permission is required to record."); });
      co_return;
    }
    if (options_.speech) spawn(options_.speech->checkModelStatus());
  } catch (...) {
    logWarning(QStringLiteral("[VoiceRecording] warmUp failed (non-fatal): ") + errorText(std::current_exception()));
  }
}

// Serves both a fresh start and a resume. Only a paused recording is continued; from the other
// accepted statuses a new id and new files are made.
QCoro::Task<> VoiceRecordingNotifier::startRecording() {
  const Status before = state().status;
  if (before == Status::recording || before == Status::preparing) co_return;
  // Has to be decided from the status read on entry, because the update below overwrites it with
  // preparing.
  const bool continuation = before == Status::paused;
  QPointer<VoiceRecordingNotifier> self(this);
  std::exception_ptr failure;
  try {
    if (!microphone_) microphone_ = options_.makeMicrophone();
    // Published before the first await, so a second call made while the permission question is
    // open returns at the guard above.
    update([](VoiceRecordingState& s) {
      s.status = Status::preparing;
      s.errorMessage.reset();
    });
    const bool permitted = co_await microphone_->hasPermission();
    if (!self) co_return;
    if (!permitted) throw StateError(QStringLiteral("Microphone permission not granted"));
    if (!RecordingNotificationHook::instance().requestPermissionIfNeeded()) {
      logWarning(QStringLiteral("[VoiceRecording] Android notification permission not granted; recording notification may be hidden"));
    }
    if (!continuation) {
      const QString folder = options_.recordingsDir;
      if (!makeOwnerOnlyFolder(folder)) throw StateError(QStringLiteral("Cannot create the recordings folder ") + folder);
      // The id names both files and the storage key, and it is set together with the paths before
      // the next update, so hasRecording turns true there.
      id_ = QUuid::createUuid().toString(QUuid::WithoutBraces);
      m4aPath_ = folder + QStringLiteral("/recording_") + id_ + QStringLiteral(".m4a");
      wavPath_ = recordingWavPathFor(m4aPath_);
      // The segments of an earlier recovered recording must not be put in front of this one's
      // transcript.
      recoveredSegments_.clear();
      update([](VoiceRecordingState& s) {
        s.durationSec = 0;
        s.segments.clear();
        s.assessmentFileUid.reset();
      });
      // Ends an encoding left from an earlier recording before a new one is opened on the encoder.
      co_await encoder_.cancel();
      if (!self) co_return;
      encoderLive_ = false;
    }
    RecordingNotificationHook::instance().start();
    // The encoding is open before the microphone starts, and the chunks are routed from the
    // start on, so no audio of the first moments is lost.
    if (!continuation) {
      co_await encoder_.start(m4aPath_);
    } else if (encoderLive_) {
      // Paused in this run: the encoder still has its session and simply carries on.
      co_await encoder_.resume();
    } else {
      // Paused but with no live encoding, as after a restored draft: the encoder is reopened from
      // the WAV side file.
      co_await encoder_.resumePath(wavPath_);
    }
    if (!self) co_return;
    encoderLive_ = true;
    // New audio is about to arrive, so an M4A built earlier no longer holds everything. Left true,
    // this would make upload() skip the finalisation.
    finalized_ = false;
    PcmConfig config;
    microphone_->start(config);
    // Drops an earlier connection first; two of them would deliver each chunk twice to the encoder
    // and the speech service.
    disconnect(pcmConnection_);
    pcmConnection_ = connect(microphone_.get(), &PcmSource::chunk, this, &VoiceRecordingNotifier::onPcmChunk);
    if (SpeechRecognitionService* speech = options_.speech) {
      // Connected before the session begins, so that segments announced while it opens are not
      // missed. The whole list in the state is replaced on each signal, so the recovered prefix
      // appears once.
      disconnect(transcriptConnection_);
      transcriptConnection_ = connect(speech, &SpeechRecognitionService::segmentsChanged, this,
                                      [this](const QList<TranscriptSegment>& segments) {
                                        const QList<TranscriptSegment> all = withRecoveredPrefix(segments);
                                        update([&](VoiceRecordingState& s) { s.segments = all; });
                                      });
      co_await speech->beginExternalStreamingSession(continuation);
      if (!self) co_return;
      // Set only after the session has opened; flushTranscript() relies on it to know whether
      // there is a session to end.
      speechSessionOpen_ = true;
    }
    durationTimer_.start();
    // A wake lock that cannot be had is only logged, and the recording goes on without it. The
    // object is made once and reused after a pause.
    try {
      if (!wakeLock_ && options_.makeWakeLock) wakeLock_ = options_.makeWakeLock();
      if (wakeLock_) wakeLock_->enable();
    } catch (...) {
      logWarning(QStringLiteral("[VoiceRecording] Enabling the wake lock failed (non-fatal): ") +
                 errorText(std::current_exception()));
    }
    update([](VoiceRecordingState& s) {
      s.status = Status::recording;
      s.errorMessage.reset();
    });
    logInfo(QStringLiteral("[VoiceRecording] Recording started (PCM stream -> AAC-LC M4A)"));
    RecordingNowPlayingHook::instance().start();
    persistDraft(false);
  } catch (...) {
    failure = std::current_exception();
  }
  // Everything below undoes a failed start. The microphone's own stop may throw too, and that is
  // swallowed so the rest of the cleanup runs and the first error is the one reported.
  if (!failure || !self) co_return;
  if (microphone_) {
    try {
      microphone_->stop();
    } catch (...) {
    }
  }
  disconnect(pcmConnection_);
  pcmConnection_ = {};
  durationTimer_.stop();
  RecordingNotificationHook::instance().stop();
  releaseWakeLock();
  fail(QStringLiteral("startRecording"), errorText(failure));
}

// Pauses and flushes the encoder but leaves the speech session open, so that startRecording() can
// continue both. If pausing throws, the flush is skipped and the error is reported after the
// capture has been stopped.
QCoro::Task<> VoiceRecordingNotifier::pauseRecording() {
  if (state().status != Status::recording) co_return;
  QPointer<VoiceRecordingNotifier> self(this);
  std::exception_ptr failure;
  try {
    co_await encoder_.pause();
    if (self) co_await encoder_.flush();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  // A failed pause still stops the capture: the recording stays on disk, to be saved or resumed.
  stopCapture();
  releaseWakeLock();
  RecordingNotificationHook::instance().pause();
  RecordingNowPlayingHook::instance().start();
  if (failure) {
    fail(QStringLiteral("pauseRecording"), errorText(failure));
    // Written on failure too, so the draft has the seconds and segments reached so far, under the
    // error status.
    persistDraft(false);
    co_return;
  }
  update([](VoiceRecordingState& s) { s.status = Status::paused; });
  logInfo(QStringLiteral("[VoiceRecording] Recording paused"));
  persistDraft(false);
}

// The stricter guard matters: startRecording() called from a status other than paused could begin
// a new recording.
QCoro::Task<> VoiceRecordingNotifier::resumeRecording() {
  if (state().status != Status::paused) co_return;
  co_await startRecording();
}

// The flags change only after the encoder has succeeded. If it throws, finalized_ stays false and
// a later save builds the M4A again.
QCoro::Task<> VoiceRecordingNotifier::finalizeEncoder() {
  if (wavPath_.isEmpty() || m4aPath_.isEmpty()) throw StateError(QStringLiteral("No recording paths to finalize"));
  co_await encoder_.finalizePath(m4aPath_, wavPath_);
  encoderLive_ = false;
  finalized_ = true;
}

// A speech session opened after a recovery reports only its own segments, so the recovered ones go
// in front: 3 recovered and 2 live give 5, in spoken order.
QList<TranscriptSegment> VoiceRecordingNotifier::withRecoveredPrefix(const QList<TranscriptSegment>& live) const {
  QList<TranscriptSegment> all = recoveredSegments_;
  all.append(live);
  return all;
}

// Ends the speech session and stores its segments as final. With logFailureOnly, as in a save, an
// error is logged and swallowed; without it, as in a stop, the error is rethrown. Once the session
// is closed further calls return at once, so a save after a stop does not flush twice.
QCoro::Task<> VoiceRecordingNotifier::flushTranscript(bool logFailureOnly) {
  if (!options_.speech || !speechSessionOpen_) co_return;
  QPointer<VoiceRecordingNotifier> self(this);
  try {
    const ExternalSessionResult result = co_await options_.speech->endExternalStreamingSession();
    if (!self) co_return;
    speechSessionOpen_ = false;
    disconnect(transcriptConnection_);
    transcriptConnection_ = {};
    int partials = 0;
    for (const TranscriptSegment& s : result.segments) partials += s.isPartial() ? 1 : 0;
    // During a save an empty result leaves the segments already in the state untouched; during a
    // stop the state takes the result even when it is empty.
    if (!result.segments.isEmpty() || !logFailureOnly) {
      const QList<TranscriptSegment> all = promotedToFinal(withRecoveredPrefix(result.segments));
      update([&](VoiceRecordingState& s) { s.segments = all; });
    }
    logInfo(QStringLiteral("stopRecording: %1 segments promoted (raw=%2, wasPartial=%3)")
                .arg(state().segments.size())
                .arg(result.segments.size())
                .arg(partials));
  } catch (...) {
    if (!logFailureOnly) throw;
    logWarning(QStringLiteral("[VoiceRecording] Transcript flush during save failed (non-fatal): ") +
               errorText(std::current_exception()));
  }
}

// Accepts a running or a paused recording. Capture ends before the encoder is finalised, and the
// status passes through transcribing to idle, from which canSave() allows a save if any seconds
// were counted.
QCoro::Task<> VoiceRecordingNotifier::stopRecording() {
  const Status before = state().status;
  if (before != Status::recording && before != Status::paused) co_return;
  QPointer<VoiceRecordingNotifier> self(this);
  std::exception_ptr failure;
  try {
    stopCapture();
    co_await finalizeEncoder();
    if (!self) co_return;
    releaseWakeLock();
    RecordingNotificationHook::instance().stop();
    RecordingNowPlayingHook::instance().start();
    update([](VoiceRecordingState& s) { s.status = Status::transcribing; });
    logInfo(QStringLiteral("[VoiceRecording] Flushing transcription pipeline"));
    co_await flushTranscript(false);
    if (!self) co_return;
    update([](VoiceRecordingState& s) { s.status = Status::idle; });
    // Written after the flush, so the draft carries the final segments and not the partial ones.
    persistDraft(false);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure || !self) co_return;
  releaseWakeLock();
  fail(QStringLiteral("stopRecording"), errorText(failure));
}

// Wraps upload(), turning whatever it throws into the error status, from which the save can be
// tried again.
QCoro::Task<> VoiceRecordingNotifier::save() {
  if (!state().canSave()) co_return;
  // canSave() looks at the duration and status and checks for a held recording only in the error
  // case, so the id is checked here.
  if (id_.isEmpty()) {
    update([](VoiceRecordingState& s) {
      s.status = Status::error;
      s.errorMessage = QStringLiteral("No recording found to save");
    });
    co_return;
  }
  if (m4aPath_.isEmpty()) {
    update([](VoiceRecordingState& s) {
      s.status = Status::error;
      s.errorMessage = QStringLiteral("No audio file found — recording may have failed");
    });
    co_return;
  }
  QPointer<VoiceRecordingNotifier> self(this);
  // canSave() is false while saving, so a second call during the upload returns at its first line.
  update([](VoiceRecordingState& s) { s.status = Status::saving; });
  std::exception_ptr failure;
  try {
    co_await upload();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self || !failure) co_return;
  fail(QStringLiteral("save()"), errorText(failure));
}

// Finalises if needed, stores the audio, then posts the summarise request. Each step that fails
// throws before the draft is cleared, so a repeated save can start over from the same files.
QCoro::Task<> VoiceRecordingNotifier::upload() {
  QPointer<VoiceRecordingNotifier> self(this);
  const std::shared_ptr<User> user = container_ ? container_->notifier(authControllerProvider).currentUser() : nullptr;
  if (!user) throw StateError(QStringLiteral("User not authenticated"));
  // A running or paused recording is ended first; after a failed step the M4A is built again
  // from the side file unless it already holds the whole recording.
  const bool capturing = durationTimer_.isActive() || static_cast<bool>(pcmConnection_) || encoderLive_;
  if (capturing) {
    stopCapture();
  }
  // After a normal stop the M4A is already complete and this is skipped; a save made while
  // recording or paused builds it here.
  if (!finalized_) {
    co_await finalizeEncoder();
    if (!self) co_return;
  }
  releaseWakeLock();
  RecordingNotificationHook::instance().stop();
  RecordingNowPlayingHook::instance().start();
  co_await flushTranscript(true);
  if (!self) co_return;

  // Built from the user and recording ids alone, so a repeated save writes to the same key and
  // does not create a second object.
  const QString key = QStringLiteral("files/") + user->id + QStringLiteral("/records/") + id_ + QStringLiteral(".m4a");
  // QFileInfo reports 0 for a file that does not exist, so a missing M4A is refused by the size
  // check as well.
  const qint64 size = QFileInfo(m4aPath_).size();
  logInfo(QStringLiteral("[VoiceRecording] Local audio file size: %1 bytes").arg(size));
  if (size < kMinimumRecordingBytes) {
    throw StateError(QStringLiteral("The recording produced an empty or near-empty file (%1 bytes). On a Linux "
                                    "desktop, install ffmpeg and the sound server's command-line utilities "
                                    "(pulseaudio-utils) and try again.")
                         .arg(size));
  }
  logInfo(QStringLiteral("[VoiceRecording] Uploading AAC/M4A to S3: ") + key);
  QFile file(m4aPath_);
  if (!file.open(QIODevice::ReadOnly)) throw StateError(QStringLiteral("Cannot read the recording: ") + file.errorString());
  const QByteArray bytes = file.readAll();
  file.close();
  const std::shared_ptr<S3Client> storage = S3Client::shared();
  if (!storage) throw StateError(QStringLiteral("No storage client is configured"));
  co_await storage->putObject(key, bytes);
  if (!self) co_return;
  logInfo(QStringLiteral("[VoiceRecording] Audio upload complete"));

  QList<TranscriptSegment> finals;
  int partials = 0;
  // Only final segments are sent. A segment can still be partial here when the flush failed or
  // returned nothing.
  for (const TranscriptSegment& s : state().segments) {
    if (s.isPartial()) ++partials;
    else finals.append(s);
  }
  logInfo(QStringLiteral("save: state.segments=%1 (partials=%2, finals=%3)")
              .arg(state().segments.size())
              .arg(partials)
              .arg(finals.size()));
  std::optional<QString> transcript;
  // With no final segments transcript_json is left out of the request entirely, not sent as an
  // empty value.
  if (!finals.isEmpty()) {
    transcript = recordingTranscriptJson(finals, state().durationSec);
    logInfo(QStringLiteral("save: built transcriptJson (%1 bytes)").arg(transcript->size()));
  } else {
    logWarning(QStringLiteral("save: no finalized segments — transcript_json NOT sent"));
  }
  const QString token = co_await container_->notifier(authControllerProvider).getAccessToken();
  if (!self) co_return;
  Json body = Json::object();
  body["s3_bucket"] = Config::bucket().toStdString();
  body["s3_key_audio"] = key.toStdString();
  if (transcript) body["transcript_json"] = transcript->toStdString();
  // The log gets the field names and the transcript's length, not its text.
  QStringList keys;
  for (auto it = body.begin(); it != body.end(); ++it) keys.append(QString::fromStdString(it.key()));
  logInfo(QStringLiteral("save: POST summarize (keys=%1, transcriptBytes=%2)")
              .arg(keys.join(QLatin1Char(',')))
              .arg(transcript ? transcript->size() : 0));
  const QUrl address(apiUrl({"records", "summarize"}));
  const DirectResponse response = co_await sendDirect("POST", address, token, body);
  if (!self) co_return;
  logInfo(QStringLiteral("save: summarize response %1").arg(response.status));
  // Other success codes are refused too: a 202 or 204 reply throws here and the recording stays
  // unsaved.
  if (response.status != 200 && response.status != 201) {
    const QString reply = QString::fromUtf8(response.body);
    logWarning(QStringLiteral("[VoiceRecording] Summarize API returned %1: ").arg(response.status) + reply);
    // The recording stays with its files and draft: a later save uploads it again.
    throw StateError(QStringLiteral("The service did not accept the recording (status %1)").arg(response.status));
  }
  // The service has accepted the recording by now, so an unreadable reply is logged and leaves
  // fileUid empty instead of failing the save.
  std::optional<QString> fileUid;
  try {
    const Json reply = json::parse(response.body);
    fileUid = json::optionalString(json::requireObject(reply, "summarize reply"), "assessment_file_uid");
  } catch (...) {
    logWarning(QStringLiteral("[VoiceRecording] Could not parse summarize response: ") +
               errorText(std::current_exception()));
  }
  // The draft goes before the audio file: a run cut off in between leaves a stray file, not a
  // draft that points to a deleted M4A.
  clearDraft();
  update([&](VoiceRecordingState& s) {
    s.status = Status::saved;
    s.assessmentFileUid = fileUid;
  });
  logInfo(QStringLiteral("[VoiceRecording] Save complete — assessmentFileUid=") + fileUid.value_or(QString()));
  deleteRecordingFile(m4aPath_);
}

// Discards the recording, saved or not, together with its files and draft. It does not wait for
// the encoder, whose cancel is only spawned.
void VoiceRecordingNotifier::clear() {
  stopCapture();
  disconnect(transcriptConnection_);
  transcriptConnection_ = {};
  spawn(encoder_.cancel());
  if (options_.speech) options_.speech->clearExternalSession();
  speechSessionOpen_ = false;
  // Copied before the fields are emptied, since the files are deleted only after the cleared state
  // has been published.
  const QString m4a = m4aPath_;
  const QString wav = wavPath_;
  id_.clear();
  m4aPath_.clear();
  wavPath_.clear();
  encoderLive_ = false;
  finalized_ = false;
  recoveredSegments_.clear();
  setState(VoiceRecordingState{});
  deleteRecordingFile(m4a);
  deleteRecordingFile(wav);
  clearDraft();
  RecordingNowPlayingHook::instance().start();
  releaseWakeLock();
}

void VoiceRecordingNotifier::didChangeAppLifecycleState(const QString& lifecycle) {
  const VoiceRecordingState& s = state();
  logInfo(QStringLiteral("[VoiceRecording][Lifecycle] %1 (status=%2, duration=%3s, encoderLive=%4)")
              .arg(lifecycle, voiceRecordingStatusName(s.status))
              .arg(s.durationSec)
              .arg(encoderLive_ ? QStringLiteral("true") : QStringLiteral("false")));
  // Coming back to the foreground refreshes the elapsed time at once instead of at the next tick.
  // No lifecycle change pauses or stops the recording here.
  if (lifecycle == QLatin1String("resumed") && (s.status == Status::recording || s.status == Status::paused)) {
    RecordingNowPlayingHook::instance().updateElapsed(s.durationSec);
  }
}

// Duration is a count of ticks, not a clock difference: 90 ticks give 90 s whatever tickInterval
// is. The second is added before the draft is written, so the draft includes it.
void VoiceRecordingNotifier::tick() {
  if (state().status != Status::recording) return;
  update([](VoiceRecordingState& s) { ++s.durationSec; });
  persistDraft(true);
  RecordingNowPlayingHook::instance().updateElapsed(state().durationSec);
}

void VoiceRecordingNotifier::persistDraft(bool throttled) {
  if (id_.isEmpty() || m4aPath_.isEmpty() || wavPath_.isEmpty() || !options_.preferences) return;
  const qint64 now = nowEpochSeconds();
  // The throttle is consulted only for ticks; writes made on a start, pause or stop pass it by and
  // do not register with it.
  if (throttled && !throttle_.admit(now)) return;
  RecordingDraft draft;
  draft.uuid = id_;
  draft.m4aPath = m4aPath_;
  draft.wavPath = wavPath_;
  // Holds the time of this write, so it moves forward with each draft and does not mark when the
  // recording began.
  draft.startEpoch = now;
  draft.durationAtLastTick = state().durationSec;
  draft.status = voiceRecordingStatusName(state().status);
  draft.segments = state().segments;
  try {
    options_.preferences->setString(QString::fromLatin1(kRecordingDraftKey), draft.toJsonText());
  } catch (...) {
    logWarning(QStringLiteral("[VoiceRecording] Failed to persist draft (non-fatal): ") +
               errorText(std::current_exception()));
  }
}

void VoiceRecordingNotifier::keepCountedSecondsInDraft() {
  // While recording, the ticks write the draft only now and then; a pause has already written it.
  if (!id_.isEmpty() && state().status == Status::recording) persistDraft(false);
}

void VoiceRecordingNotifier::clearDraft() {
  // Lets the next recording's ticks be admitted without regard to the last one's writes.
  throttle_.reset();
  if (!options_.preferences) return;
  try {
    options_.preferences->remove(QString::fromLatin1(kRecordingDraftKey));
  } catch (...) {
    logWarning(QStringLiteral("[VoiceRecording] Failed to clear draft (non-fatal): ") +
               errorText(std::current_exception()));
  }
}

// Puts the recorder where a pause would have left it, except that encoderLive_ is false: a resume
// then reopens the WAV side file, and a save builds the M4A from it.
void VoiceRecordingNotifier::restoreDraft() {
  if (!options_.preferences) return;
  const std::optional<RecoveredRecording> recovered = recoverRecordingDraft(*options_.preferences, options_.recordingsDir);
  if (!recovered) return;
  id_ = recovered->uuid;
  m4aPath_ = recovered->m4aPath;
  wavPath_ = recovered->wavPath;
  encoderLive_ = false;
  finalized_ = false;
  // Kept apart from the state's copy, because the first signal of a new speech session replaces
  // the state's list.
  recoveredSegments_ = recovered->segments;
  update([&](VoiceRecordingState& s) {
    s.status = Status::paused;
    s.durationSec = recovered->durationSec;
    s.segments = recovered->segments;
  });
  logInfo(QStringLiteral("[VoiceRecording] Recovered draft: uuid=%1, duration=%2s, wav=%3 bytes, segments=%4")
              .arg(id_)
              .arg(recovered->durationSec)
              .arg(recovered->wavBytes)
              .arg(recovered->segments.size()));
}

namespace {

// A function-local static is built on first use, so setting the factory does not depend on the
// initialisation order of other globals.
VoiceRecordingNotifier::OptionsFactory& optionsFactory() {
  static VoiceRecordingNotifier::OptionsFactory factory;
  return factory;
}

}  // namespace

// Affects recorders created afterwards; one that already exists keeps the options it was built
// with.
void VoiceRecordingNotifier::setOptionsFactory(OptionsFactory factory) { optionsFactory() = std::move(factory); }

const StateControllerProvider<VoiceRecordingNotifier> voiceRecordingProvider(
    QStringLiteral("voiceRecordingProvider"),
    [](Ref& ref) {
      // Looked up when the recorder is created, not when this global is initialised, so a factory
      // set in between is honoured.
      const VoiceRecordingNotifier::OptionsFactory& factory = optionsFactory();
      VoiceRecordingNotifier::Options options = factory ? factory(ref.container()) : VoiceRecordingNotifier::defaultOptions(ref.container());
      return std::make_unique<VoiceRecordingNotifier>(std::move(options), ref.container());
    },
    Lifetime::KeepAlive);

}  // namespace kestrova
