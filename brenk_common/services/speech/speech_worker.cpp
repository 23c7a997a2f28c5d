/*
 * Turns 16-bit PCM chunks into transcript updates and speaker-labelled speech segments. Audio is
 * converted to floats once, goes to the voice activity detector, then to the recogniser when that
 * is on, and finished segments are drained last. Both paths share speakers_, so an update sent for
 * a chunk carries the speaker known before that chunk's own segments are identified. An init has
 * to come first, since audio is dropped while there is no detector or extractor; a stop flushes
 * both paths with silence and sends its reply after everything they yield.
 */
#include "brenk_common/services/speech/speech_worker.h"

#include <cxxabi.h>

#include <QThread>
#include <QtEndian>
#include <cstdlib>
#include <typeinfo>

#include "brenk_common/error/errors.h"

namespace brenk::speech {

namespace {

constexpr int kStopVadSilenceSamples = kSpeechSampleRate;         // one second
constexpr int kStopRecognizerSilenceSamples = 3 * kSpeechSampleRate;  // three seconds

QString speechErrorTypeName(const std::exception& e) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  const QString text = status == 0 && name ? QString::fromLatin1(name) : QString::fromLatin1(typeid(e).name());
  // The demangler allocates with malloc, so free releases the buffer; text already holds a copy,
  // and free accepts the null of a failed call.
  std::free(name);
  return text;
}

}  // namespace

std::vector<float> convertPcm16ToFloat32(const QByteArray& pcm) {
  const qsizetype count = pcm.size() / 2;
  std::vector<float> samples(static_cast<size_t>(count));
  const auto* bytes = reinterpret_cast<const uchar*>(pcm.constData());
  for (qsizetype i = 0; i < count; ++i) {
    // Dividing by 32768 turns -32768 into exactly -1.0 and 32767 into about 0.99997. Reading
    // through the byte pointer needs no alignment and works on either host byte order.
    samples[static_cast<size_t>(i)] = static_cast<float>(qFromLittleEndian<qint16>(bytes + 2 * i)) / 32768.0F;
  }
  return samples;
}

SpeechWorker::SpeechWorker(std::shared_ptr<SpeechRuntime> runtime, Send send)
    : runtime_(std::move(runtime)), send_(std::move(send)) {}

SpeechWorker::~SpeechWorker() { handleDispose(); }

void SpeechWorker::handleMessage(const SpeechWorkerRequest& message) {
  try {
    std::visit(
        [this](const auto& m) {
          using T = std::decay_t<decltype(m)>;
          // A request type added to the variant without a branch here still compiles and is
          // silently ignored.
          if constexpr (std::is_same_v<T, InitRequest>) handleInit(m);
          else if constexpr (std::is_same_v<T, StartSessionRequest>) handleStartSession(m);
          else if constexpr (std::is_same_v<T, AudioRequest>) handleAudio(m);
          else if constexpr (std::is_same_v<T, StopRequest>) handleStop();
          else if constexpr (std::is_same_v<T, ClearSessionRequest>) handleClearSession();
          else if constexpr (std::is_same_v<T, DisposeRequest>) handleDispose();
        },
        message);
  } catch (const std::exception& e) {
    send_(WorkerError{errorText(e), speechErrorTypeName(e)});
  }
}

void SpeechWorker::handleInit(const InitRequest& message) {
  try {
    // The flag is set only after initialize returns, so an attempt that threw is repeated by the
    // next init and a successful one is not.
    if (!runtimeInitialized_) {
      runtime_->initialize();
      runtimeInitialized_ = true;
    }
    VoiceActivitySettings vad;
    vad.modelDir = message.vadDir;
    detector_ = runtime_->createVoiceActivityDetector(vad);
    extractor_ = runtime_->createSpeakerEmbeddingExtractor(message.speakerDir);
    manager_ = runtime_->createSpeakerEmbeddingManager(extractor_->dimension());
    if (message.asrDir) {
      RecognizerSettings asr;
      asr.modelDir = *message.asrDir;
      recognizer_ = runtime_->createStreamingRecognizer(asr);
      stream_ = recognizer_->createStream();
    }
    send_(InitComplete{true, {}});
  } catch (const std::exception& e) {
    // What was made before the failure stays.
    send_(InitComplete{false, errorText(e)});
  }
}

void SpeechWorker::handleStartSession(const StartSessionRequest& message) {
  enableOnDeviceAsr_ = message.enableOnDeviceAsr;
  if (!message.continueSession) {
    speakers_.reset();
    manager_.reset();
    if (!extractor_) throw StateError(QStringLiteral("No speaker embedding extractor: the worker is not initialised"));
    manager_ = runtime_->createSpeakerEmbeddingManager(extractor_->dimension());
    if (recognizer_ && stream_) {
      recognizer_->reset(*stream_);
      lastText_.clear();
      utteranceStart_ = 0;
      elapsedSeconds_ = 0;
    }
  }
  if (detector_) detector_->reset();
}

bool SpeechWorker::recognising() const { return enableOnDeviceAsr_ && recognizer_ && stream_; }

void SpeechWorker::recognise(const std::vector<float>& samples) {
  stream_->acceptWaveform(samples);
  while (recognizer_->isReady(*stream_)) recognizer_->decode(*stream_);
  const QString text = recognizer_->resultText(*stream_);
  const bool endpoint = recognizer_->isEndpoint(*stream_);
  // elapsedSeconds_ does not yet include this chunk, so the utterance starts where the chunk does:
  // with 1600-sample chunks at 16 kHz, text first seen in the fourth gives 0.3 s.
  if (!text.isEmpty() && lastText_.isEmpty()) utteranceStart_ = elapsedSeconds_;
  // Unchanged text is not sent again, except at an endpoint, where the same words must go out once
  // more as final.
  if (!text.isEmpty() && (text != lastText_ || endpoint)) {
    send_(TranscriptUpdate{text, !endpoint, speakers_.currentSpeaker(), utteranceStart_});
    lastText_ = text;
  }
  if (endpoint) {
    recognizer_->reset(*stream_);
    lastText_.clear();
  }
  elapsedSeconds_ += static_cast<double>(samples.size()) / kSpeechSampleRate;
}

void SpeechWorker::handleAudio(const AudioRequest& message) {
  if (!detector_ || !extractor_) return;
  const std::vector<float> samples = convertPcm16ToFloat32(message.data);
  detector_->acceptWaveform(samples);
  // On a thread that is stopping (the program quits) the chunk goes no further: nobody is left
  // to hear its replies, and each step of it can keep a busy core, and the quit, for hundreds of
  // milliseconds.
  if (workerThreadStops()) return;
  if (recognising()) recognise(samples);
  if (workerThreadStops()) return;
  processVadSegments();
}

bool SpeechWorker::workerThreadStops() { return QThread::currentThread()->isInterruptionRequested(); }

void SpeechWorker::processVadSegments() {
  if (!detector_ || !extractor_ || !manager_) return;
  while (detector_->hasSegment() && !workerThreadStops()) {
    SpeechSegmentSamples segment = detector_->front();
    detector_->pop();
    // The segment is popped before this check, so an empty one cannot keep the loop going.
    if (segment.samples.empty()) continue;
    speakers_.identify(segment.samples, *extractor_, *manager_);
    const double start = static_cast<double>(segment.start) / kSpeechSampleRate;
    send_(VadSegment{std::move(segment.samples), speakers_.currentSpeaker(), start});
    // Merging comes after the send, so segments already sent keep their old label; the map in the
    // stop reply carries the merges.
    if (speakers_.countSegment()) speakers_.mergeSpeakers(*manager_);
  }
}

void SpeechWorker::handleStop() {
  // Speech still open when the user stops gets the trailing silence that lets the detector close
  // it as a segment.
  if (detector_) detector_->acceptWaveform(std::vector<float>(kStopVadSilenceSamples, 0.0F));
  processVadSegments();
  if (recognising()) {
    stream_->acceptWaveform(std::vector<float>(kStopRecognizerSilenceSamples, 0.0F));
    while (recognizer_->isReady(*stream_)) recognizer_->decode(*stream_);
    const QString text = recognizer_->resultText(*stream_);
    if (!text.isEmpty()) send_(TranscriptUpdate{text, false, speakers_.currentSpeaker(), utteranceStart_});
    recognizer_->reset(*stream_);
    lastText_.clear();
  }
  if (manager_) speakers_.mergeSpeakers(*manager_);
  send_(StopComplete{speakers_.speakerMergeMap()});
}

void SpeechWorker::handleClearSession() { speakers_.reset(); }

void SpeechWorker::handleDispose() {
  // The stream goes before the recogniser that created it.
  stream_.reset();
  recognizer_.reset();
  detector_.reset();
  extractor_.reset();
  manager_.reset();
}

}  // namespace brenk::speech
