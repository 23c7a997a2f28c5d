/*
 * Checks the transcription service from the outside: which engine takes a session, how results
 * become segments, how model and worker failures are reported, and what a plain recording sends to
 * the server. ServiceRun builds a service on temporary model files, a scripted runtime and, if
 * given, a fake microphone or platform transcriber; a test then begins a session, feeds it audio,
 * ends it and reads the segments. Worker results and queued fake events arrive later, so tests
 * wait for a condition before they look. The last test runs the real runtime on recorded clips
 * where models are installed.
 */
#include "brenk_common/services/speech/speech_recognition_service.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include "brenk_common/config.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/platform/audio/wav_file_pcm_source.h"
#include "brenk_common/platform/speech/linux_speech_runtime.h"
#include "brenk_common/platform/speech/speaker_vectors.h"
#include "brenk_common/providers/user_data_caches.h"
#include "brenk_common/services/speech/speech_worker.h"
#include "brenk_common/utils/spawn.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/brenk_common/services/speech/fake_speech_runtime.h"
#include "tests/support/run_sync.h"
#include "tests/support/speech_clips.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using testsupport::FakeSpeechRuntime;
using testsupport::FakeSpeechScript;

namespace {

// 16,000 bytes are 8,000 samples of 16 bits, half a second at 16 kHz. The silence does not matter
// where the script decides what is recognised.
QByteArray serviceHalfSecond() { return QByteArray(16000, '\0'); }

QByteArray clipWav(const QString& name) {
  QFile file(QStringLiteral(":/speech_clips/%1.wav").arg(name));
  (void)testsupport::speechClipPcm(name);  // loads the clips' resource
  // Gives an empty array when there is no clip of that name.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A recogniser model folder whose files are all long enough, and the data folder.
struct ModelFolders {
  QTemporaryDir recognizer;
  QTemporaryDir data;
  // The default of 1,024 bytes is long enough for the service's check of the model files; one byte
  // less in a single file is already reported as an error.
  ModelFolders(qint64 bytes = 1024) {
    QDir(recognizer.path()).mkpath(QStringLiteral("en-us"));
    for (const char* name : {"en-us/mdef", "en-us/means", "en-us/variances", "cmudict-en-us.dict", "en-us.lm.bin"}) {
      QFile file(QDir(recognizer.path()).filePath(QLatin1String(name)));
      file.open(QIODevice::WriteOnly);
      file.write(QByteArray(bytes, 'x'));
    }
  }
};

// The script and the folders are declared before the service, so they are destroyed after it and
// the model files last as long as it does.
struct ServiceRun {
  std::shared_ptr<FakeSpeechScript> script = std::make_shared<FakeSpeechScript>();
  ModelFolders folders;
  std::unique_ptr<SpeechRecognitionService> service;
  QList<ModelStatus> statuses;
  // Tells whether a worker was started at all, and how often. It is atomic, so the count holds
  // whichever thread calls the factory.
  std::atomic<int> runtimesMade{0};

  explicit ServiceRun(std::function<std::unique_ptr<PcmSource>()> microphone = nullptr,
                      NativeSpeechBackendFactory native = nullptr) {
    SpeechRecognitionService::Options options;
    options.recognizerModelDir = folders.recognizer.path();
    options.dataDir = folders.data.path();
    auto made = &runtimesMade;
    // The runtime shares the run's script, so a test can change what the recogniser answers, or
    // where it fails, after the service has been built.
    options.makeRuntime = [s = script, made] {
      ++*made;
      return std::make_shared<FakeSpeechRuntime>(s);
    };
    // Without a microphone of its own a run gets a null source, which is enough for sessions whose
    // audio comes in through pushPcm().
    options.makeMicrophone = microphone ? microphone : [] { return std::unique_ptr<PcmSource>(); };
    options.makeNativeBackend = std::move(native);
    service = std::make_unique<SpeechRecognitionService>(options);
    QObject::connect(service.get(), &SpeechRecognitionService::modelStatusChanged,
                     [this](ModelStatus s) { statuses.append(s); });
  }
  QStringList texts() const {
    QStringList out;
    // A partial segment is marked with an ellipsis, so one list comparison checks both the text
    // and whether the segment is closed.
    for (const auto& s : service->segments()) out.append(s.text() + (s.isPartial() ? QStringLiteral("…") : QString()));
    return out;
  }
};

// A platform transcriber that answers from its fields; results it has at its stop arrive
// through the event loop, as a platform's would.
class ScriptedNativeBackend : public NativeSpeechBackend {
 public:
  bool available = true;
  bool garbledAnswer = false;
  QList<bool> starts;
  QList<QByteArray> pushed;
  int stops = 0;
  QList<TranscriptSegment> deliveredAtStop;

  QCoro::Task<bool> isAvailable() override {
    // This is a coroutine, so the exception is kept in the task and reaches the caller where it
    // awaits the answer, not at the call itself.
    if (garbledAnswer) throw FormatError(QStringLiteral("the answer does not decode"));
    co_return available;
  }
  QCoro::Task<> start(bool continueSession) override {
    // Keeps the flag of each start in order, so a test can tell a fresh session from a continued
    // one.
    starts.append(continueSession);
    co_return;
  }
  void pushPcm(const QByteArray& chunk) override { pushed.append(chunk); }
  QCoro::Task<> stop() override {
    ++stops;
    for (const TranscriptSegment& segment : deliveredAtStop) {
      // Queued, so the segments are emitted only when the event loop next runs, after this task
      // has finished. A service that closed its transcript as soon as stop() returned would lose
      // them.
      QMetaObject::invokeMethod(this, [this, segment] { emit segmentRecognised(segment); }, Qt::QueuedConnection);
    }
    co_return;
  }
};

NativeSpeechBackendFactory nativeFactory(ScriptedNativeBackend** made,
                                         const std::function<void(ScriptedNativeBackend&)>& setUp = nullptr) {
  // The service owns the backend; the test keeps only a plain pointer, valid while the service
  // holds on to it. The pointer stays null until the factory is called, which is why tests assert
  // it before use.
  return [made, setUp]() -> std::unique_ptr<NativeSpeechBackend> {
    auto backend = std::make_unique<ScriptedNativeBackend>();
    // Runs before the service gets the backend, so the very first isAvailable() already sees the
    // test's settings.
    if (setUp) setUp(*backend);
    *made = backend.get();
    return backend;
  };
}

// A microphone that hands out the given chunks, one event each, once started.
class ScriptedChunksSource : public PcmSource {
 public:
  explicit ScriptedChunksSource(QList<QByteArray> chunks) : chunks_(std::move(chunks)) {}
  QCoro::Task<bool> hasPermission() override { co_return true; }
  void start(const PcmConfig&) override {
    running_ = true;
    for (const QByteArray& chunk : chunks_) {
      // Events run in the order they were posted, so the chunks keep their order, and those still
      // waiting when stop() is called are dropped by the check. The captured chunk hides the
      // signal of the same name, hence this->chunk.
      QMetaObject::invokeMethod(this, [this, chunk] { if (running_) emit this->chunk(chunk); }, Qt::QueuedConnection);
    }
    // Posted last, so isRunning() turns false only after the chunks have been handed out. Tests
    // wait for that before they stop the service.
    QMetaObject::invokeMethod(this, [this] { running_ = false; }, Qt::QueuedConnection);
  }
  void stop() override { running_ = false; }
  bool isRunning() const override { return running_; }

 private:
  QList<QByteArray> chunks_;
  bool running_ = false;
};

// 16-bit little-endian samples.
QByteArray pcmOf(const QList<qint16>& samples) {
  QByteArray out;
  for (const qint16 sample : samples) {
    char bytes[2];
    // Fixes the byte order whatever the machine's own, as the samples are compared with what went
    // into a WAV file.
    qToLittleEndian(sample, bytes);
    out.append(bytes, 2);
  }
  return out;
}

// The samples of a 16-bit WAV file's data.
QList<qint16> wavSamples(const std::string& wav) {
  QList<qint16> out;
  // The samples start after a plain 44-byte header. A single byte left at the end is ignored, and
  // a file with no data gives an empty list.
  for (size_t at = 44; at + 1 < wav.size(); at += 2) out.append(qFromLittleEndian<qint16>(wav.data() + at));
  return out;
}

}  // namespace

TEST(SpeechRecognitionService, AnAvailablePlatformTranscriberTakesTheStreamingSessionInsteadOfTheWorker) {
  ScriptedNativeBackend* native = nullptr;
  ServiceRun run(nullptr, nativeFactory(&native));
  testsupport::runSync(run.service->beginExternalStreamingSession(false));
  ASSERT_TRUE(native);
  EXPECT_EQ(native->starts, QList<bool>{false});
  // Neither a worker nor a runtime may exist here: the platform's transcriber is asked first, and
  // the worker is started only if it cannot take the session.
  EXPECT_FALSE(run.service->hasWorker());
  EXPECT_EQ(run.runtimesMade, 0);
  run.service->pushPcm(serviceHalfSecond());
  EXPECT_EQ(native->pushed.size(), 1);

  // The partial and the final both start at 0, and the final replaces the partial. With the one
  // delivered at the stop that makes two segments, not three.
  emit native->segmentRecognised(TranscriptSegment(QStringLiteral("hel"), QStringLiteral("Speaker 1"), 0, true));
  emit native->segmentRecognised(TranscriptSegment(QStringLiteral("hello there"), QStringLiteral("Speaker 1"), 0, false));
  native->deliveredAtStop = {TranscriptSegment(QStringLiteral("last words"), QStringLiteral("Speaker 2"), 4, false)};
  const ExternalSessionResult ended = testsupport::runSync(run.service->endExternalStreamingSession());
  EXPECT_EQ(native->stops, 1);
  ASSERT_EQ(ended.segments.size(), 2);  // the result delivered at the stop is in
  EXPECT_EQ(ended.segments[0].text(), QStringLiteral("hello there"));
  EXPECT_EQ(ended.segments[1].speaker(), QStringLiteral("Speaker 2"));
  EXPECT_TRUE(ended.speakerMergeMap.isEmpty());

  // Continuing hands the flag on to the transcriber and keeps the two segments already there.
  testsupport::runSync(run.service->beginExternalStreamingSession(true));
  EXPECT_EQ(native->starts, (QList<bool>{false, true}));
  EXPECT_EQ(run.service->segments().size(), 2);
}

TEST(SpeechRecognitionService, TheProgramsInstanceForgetsTheLastSessionWhenTheUserChanges) {
  // The process-wide instance on a platform transcriber (so no worker starts); the instance
  // makes its transcriber once and keeps it, so a repeat of this test finds the same one.
  static ScriptedNativeBackend* native = nullptr;
  // Installed before the instance is first asked for and before its session begins, so that the
  // service finds this factory whenever it looks for one.
  installNativeSpeechBackendFactory(nativeFactory(&native));
  SpeechRecognitionService& service = SpeechRecognitionService::instance();
  testsupport::runSync(service.beginExternalStreamingSession(false));
  // The factory is process-wide, so it is taken out again as soon as the session has begun; later
  // tests then do not get this backend.
  installNativeSpeechBackendFactory({});
  ASSERT_TRUE(native);
  emit native->segmentRecognised(
      TranscriptSegment(QStringLiteral("the ceiling in unit four is stained"), QStringLiteral("Speaker 1"), 0, false));
  testsupport::runSync(service.endExternalStreamingSession());
  ASSERT_EQ(service.segments().size(), 1);
  QList<QList<TranscriptSegment>> published;
  // Connected only after the session has ended, so the list holds just what the clearing
  // publishes.
  const QMetaObject::Connection watch = QObject::connect(
      &service, &SpeechRecognitionService::segmentsChanged,
      [&published](const QList<TranscriptSegment>& segments) { published.append(segments); });

  // What every sign-out and sign-in of another user runs.
  clearUserDataCaches();
  // The instance outlives this test while the connected lambda refers to a local list, so the
  // connection must not stay behind.
  QObject::disconnect(watch);
  EXPECT_TRUE(service.segments().isEmpty());
  // Whoever shows the transcript is told it is gone.
  ASSERT_EQ(published.size(), 1);
  EXPECT_TRUE(published[0].isEmpty());
}

TEST(SpeechRecognitionService, AnUnavailableOrGarbledPlatformTranscriberLeavesTheSessionToTheWorker) {
  for (const bool garbled : {false, true}) {
    SCOPED_TRACE(garbled ? "garbled answer" : "unavailable");
    ScriptedNativeBackend* native = nullptr;
    // The garbled case throws before it looks at available, so the two rounds cover a plain no and
    // an answer that fails with an exception. Both have to end with the worker, and neither may
    // let the exception out of the begin.
    ServiceRun run(nullptr, nativeFactory(&native, [garbled](ScriptedNativeBackend& b) {
                     b.available = false;
                     b.garbledAnswer = garbled;
                   }));
    testsupport::runSync(run.service->beginExternalStreamingSession(false));
    ASSERT_TRUE(native);
    EXPECT_TRUE(native->starts.isEmpty());
    EXPECT_EQ(run.runtimesMade, 1);
    // Set after the session has begun, which works because the worker's runtime reads the same
    // script.
    run.script->recognizer = {{QStringLiteral("worker words"), true}};
    run.service->pushPcm(serviceHalfSecond());
    EXPECT_TRUE(native->pushed.isEmpty());
    ASSERT_TRUE(testsupport::waitUntil([&] { return run.service->segments().size() == 1; }));
    testsupport::runSync(run.service->endExternalStreamingSession());
    // A transcriber that was never started must not be stopped either.
    EXPECT_EQ(native->stops, 0);
  }
}

TEST(SpeechRecognitionService, TheDefaultModelFolderIsTheConfiguredOne) {
  // A copy, so that it still holds the old folder after the override and can be put back at the
  // end; the configuration is shared by the whole process.
  const QString before = Config::values().speechModelDir;
  EXPECT_FALSE(before.isEmpty());
  Config::applyOverrides(Json{{"speechModelDir", "/opt/models/en-us"}});
  EXPECT_EQ(SpeechRecognitionService::defaultOptions().recognizerModelDir, QStringLiteral("/opt/models/en-us"));
  Config::applyOverrides(Json{{"speechModelDir", before.toStdString()}});
}

TEST(SpeechRecognitionService, PartialsFillOneSegmentAndAFinalClosesIt) {
  ServiceRun run;
  testsupport::runSync(run.service->beginExternalStreamingSession(false));
  // One answer for each of the five pushes below. The first three fill and close one segment, the
  // empty final adds none, and the last opens a second.
  run.script->recognizer = {{QStringLiteral("hel"), false},
                            {QStringLiteral("hello"), false},
                            {QStringLiteral("hello world"), true},
                            {QString(), true},  // an empty final changes nothing
                            {QStringLiteral("next"), false}};
  for (int i = 0; i < 5; ++i) run.service->pushPcm(serviceHalfSecond());
  // The second segment appears only with the fifth answer, so by then the four before it have been
  // handled.
  ASSERT_TRUE(testsupport::waitUntil([&] { return run.service->segments().size() == 2; }));
  EXPECT_EQ(run.texts(), (QStringList{QStringLiteral("hello world"), QStringLiteral("next…")}));
}

TEST(SpeechRecognitionService, TheStopsMergeMapRelabelsBeforeTheSessionEndsAndContinuingKeepsSegments) {
  ServiceRun run;
  testsupport::runSync(run.service->beginExternalStreamingSession(false));
  // Three voices by their embeddings; the third is close enough to the first for the stop's
  // merge pass (0.42) but not for the search (0.45), so its text is first Speaker 3's.
  auto five = [] { return std::vector<float>(80000, 0.1F); };
  // Five seconds each, 80,000 samples, so each of the first three pushes gives one embedding. The
  // fourth push brings no speech segment, only text.
  run.script->segments = {{speech::SpeechSegmentSamples{0, five()}},
                          {speech::SpeechSegmentSamples{80000, five()}},
                          {speech::SpeechSegmentSamples{160000, five()}},
                          {}};
  run.script->embeddings = {{1, 0, 0}, {0, 1, 0}, speech::l2Normalize({0.42F, 0, 0.9075F})};
  // The text of the fourth push comes when the third voice is the current speaker, so it is
  // labelled Speaker 3 until the stop merges that speaker into Speaker 1.
  run.script->recognizer = {{QStringLiteral("first"), true}, {}, {}, {QStringLiteral("third"), true}};
  for (int i = 0; i < 4; ++i) run.service->pushPcm(serviceHalfSecond());
  ASSERT_TRUE(testsupport::waitUntil([&] { return run.service->segments().size() == 2; }));
  EXPECT_EQ(run.service->segments()[1].speaker(), QStringLiteral("Speaker 3"));
  const ExternalSessionResult ended = testsupport::runSync(run.service->endExternalStreamingSession());
  EXPECT_EQ(ended.speakerMergeMap, (QMap<QString, QString>{{QStringLiteral("Speaker 3"), QStringLiteral("Speaker 1")}}));
  ASSERT_EQ(ended.segments.size(), 2);
  // The returned segments already carry the merged label. A caller needs the map only for copies
  // of the segments it took before the stop.
  EXPECT_EQ(ended.segments[0].speaker(), QStringLiteral("Speaker 1"));
  EXPECT_EQ(ended.segments[1].speaker(), QStringLiteral("Speaker 1"));
  EXPECT_EQ(ended.segments[1].text(), QStringLiteral("third"));

  testsupport::runSync(run.service->beginExternalStreamingSession(true));
  EXPECT_EQ(run.service->segments().size(), 2);  // a continued session keeps its transcript
  testsupport::runSync(run.service->beginExternalStreamingSession(false));
  EXPECT_TRUE(run.service->segments().isEmpty());
}

TEST(SpeechRecognitionService, ConcurrentPreparationsShareOneWorkerAndOneInit) {
  ServiceRun run;
  QDir models(QDir(run.folders.data.path()).filePath(QStringLiteral("speech_models")));
  // The inner folder makes this one non-empty, so the preparation has to remove it with its
  // contents.
  models.mkpath(QStringLiteral("whisper-small-int8/inner"));
  bool done[3] = {false, false, false};
  for (bool& d : done) {
    // The service and the flag are passed as parameters, not captured: a coroutine copies its
    // parameters into its own frame, while captures would go with the temporary lambda at the end
    // of the statement.
    spawn([](SpeechRecognitionService* s, bool* flag) -> QCoro::Task<> {
      co_await s->checkModelStatus();
      *flag = true;
    }(run.service.get(), &d));
  }
  ASSERT_TRUE(testsupport::waitUntil([&] { return done[0] && done[1] && done[2]; }));
  EXPECT_EQ(run.runtimesMade, 1);
  // Three callers, but one pair of statuses: the later ones wait for the preparation that is
  // already running and do not begin another.
  EXPECT_EQ(run.statuses, (QList<ModelStatus>{ModelStatus::initializing, ModelStatus::ready}));
  EXPECT_FALSE(models.exists(QStringLiteral("whisper-small-int8")));
  EXPECT_TRUE(models.exists(QStringLiteral("vad")));
  EXPECT_TRUE(models.exists(QStringLiteral("speaker-embedding")));
}

TEST(SpeechRecognitionService, AShortModelFileIsReportedByName) {
  ServiceRun run;
  QFile shortFile(QDir(run.folders.recognizer.path()).filePath(QStringLiteral("en-us.lm.bin")));
  // Opening for writing empties the file first, so it ends up with 1,023 bytes, one fewer than the
  // others.
  ASSERT_TRUE(shortFile.open(QIODevice::WriteOnly));
  shortFile.write(QByteArray(1023, 'x'));
  // Closed before the check, as the bytes might otherwise still sit in the buffer and the file
  // look empty.
  shortFile.close();
  testsupport::runSync(run.service->checkModelStatus());
  EXPECT_EQ(run.statuses, (QList<ModelStatus>{ModelStatus::initializing, ModelStatus::error}));
  EXPECT_TRUE(run.service->lastError().contains(QStringLiteral("en-us.lm.bin")));
  // The files are checked before a runtime is made, so a bad file costs no worker start.
  EXPECT_EQ(run.runtimesMade, 0);
}

TEST(SpeechRecognitionService, AFailedWorkerStartIsTriedAgainByTheNextPreparation) {
  ServiceRun run;
  run.script->failOn = QStringLiteral("recognizer");
  testsupport::runSync(run.service->checkModelStatus());
  EXPECT_EQ(run.statuses.last(), ModelStatus::error);
  EXPECT_EQ(run.service->lastError(), QStringLiteral("Bad state: no recogniser model"));
  // With the cause gone the same service has to recover by itself; a failure that was remembered
  // for good would leave it in error.
  run.script->failOn.clear();
  testsupport::runSync(run.service->checkModelStatus());
  EXPECT_EQ(run.statuses.last(), ModelStatus::ready);
  EXPECT_EQ(run.runtimesMade, 1);  // still one worker
}

class SpeechPlainSessionTest : public testsupport::StandinTest {};

TEST_F(SpeechPlainSessionTest, TheClipIsTranscribedOnceAndAQuarterSecondOrLessSendsNothing) {
  const QString token = signedToken();
  // Wraps a fixed value as the asynchronous getter that configure() takes for the token and for
  // the user.
  auto fixed = [](QString v) {
    return [v]() -> QCoro::Task<std::optional<QString>> { co_return v; };
  };
  for (const auto& [clip, requests] : {std::pair{QStringLiteral("sentence"), 1}, std::pair{QStringLiteral("short"), 0}}) {
    SCOPED_TRACE(clip.toStdString());
    QByteArray wav = clipWav(QStringLiteral("sentence"));
    if (clip == QLatin1String("short")) {  // 4,000 samples of the sentence
      // 8,000 bytes from one second into the clip are 4,000 samples, a quarter of a second at 16
      // kHz: the longest recording that is still not sent.
      const auto pcm = speech::convertPcm16ToFloat32(testsupport::speechClipPcm(QStringLiteral("sentence")).mid(32000, 8000));
      wav = AudioTranscriptionApi::buildWavBytes(pcm);
    }
    WavFilePcmSource* source = nullptr;
    ServiceRun run([wav, &source] {
      auto made = std::make_unique<WavFilePcmSource>(wav, false);
      source = made.get();
      return made;
    });
    run.service->configure(fixed(token), fixed(QStringLiteral("user-1")), std::chrono::seconds(30), baseUrl());
    // Counted before each round and subtracted later, since the server may already hold requests,
    // such as the one from the first round.
    const size_t before = standin().requests("POST", "/v1/audio/transcriptions").size();
    QSignalSpy listening(run.service.get(), &SpeechRecognitionService::listeningChanged);
    testsupport::runSync(run.service->startSimpleListening());
    EXPECT_TRUE(run.service->isListening());
    testsupport::ScopedLogBuffer logs;
    testsupport::runSync(run.service->startSimpleListening());  // already listening: left alone
    EXPECT_TRUE(run.service->isListening());
    // The second start must not signal again, so one change is all there is.
    EXPECT_EQ(listening.count(), 1);
    ASSERT_TRUE(source);
    // Stopping earlier would cut the clip and change how much is sent.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !source->isRunning(); }));  // the whole clip played
    const QList<TranscriptSegment> segments = testsupport::runSync(run.service->stopListening());
    EXPECT_EQ(standin().requests("POST", "/v1/audio/transcriptions").size() - before, static_cast<size_t>(requests));
    if (requests == 1) {
      ASSERT_EQ(segments.size(), 1);
      EXPECT_TRUE(segments[0].text().startsWith(QStringLiteral("Transcribed ")));
      EXPECT_EQ(segments[0].speaker(), QStringLiteral("Speaker 1"));
      EXPECT_FALSE(segments[0].isPartial());
    } else {
      EXPECT_TRUE(segments.isEmpty());
    }
  }
}

TEST_F(SpeechPlainSessionTest, EachChunkGivesItsOwnSamplesWhateverItsLength) {
  const QString token = signedToken();
  auto fixed = [](QString v) {
    return [v]() -> QCoro::Task<std::optional<QString>> { co_return v; };
  };
  QList<qint16> ramp;
  // 4,001 samples, one more than the longest recording that is not sent. The values run from -350
  // to 349 and start over every 700, so lost or shifted samples show in the comparison.
  for (int i = 0; i < 4001; ++i) ramp.append(static_cast<qint16>(i % 700 - 350));
  // If the stray byte were kept and put before the next chunk, each sample after it would be made
  // of halves of two neighbours.
  const QByteArray oddTail = pcmOf({1000}) + QByteArray(1, '\x7F');  // one sample and a stray byte
  struct Case {
    const char* name;
    QList<QByteArray> chunks;
    QList<qint16> sent;  // empty: nothing is sent
  };
  // In the first case the two spare bytes must not be joined into a sample: 8,002 bytes would be
  // 4,001 samples, just enough to be sent. In the second, 1 and 4,001 samples make 4,002, which
  // are sent.
  const Case cases[] = {
      // 2 × 2,000 samples: a quarter second exactly, too short to send.
      {"two chunks of 4,001 bytes", {pcmOf(ramp.mid(0, 2000)) + "x", pcmOf(ramp.mid(0, 2000)) + "y"}, {}},
      {"a chunk after an odd one", {oddTail, pcmOf(ramp)}, QList<qint16>{1000} + ramp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedChunksSource* source = nullptr;
    ServiceRun run([&c, &source] {
      auto made = std::make_unique<ScriptedChunksSource>(c.chunks);
      source = made.get();
      return made;
    });
    run.service->configure(fixed(token), fixed(QStringLiteral("user-1")), std::chrono::seconds(30), baseUrl());
    const size_t before = standin().requests("POST", "/v1/audio/transcriptions").size();
    testsupport::runSync(run.service->startSimpleListening());
    ASSERT_TRUE(source);
    ASSERT_TRUE(testsupport::waitUntil([&] { return !source->isRunning(); }));
    testsupport::runSync(run.service->stopListening());
    const auto sent = standin().requests("POST", "/v1/audio/transcriptions");
    if (c.sent.isEmpty()) {
      EXPECT_EQ(sent.size(), before);
      continue;
    }
    ASSERT_EQ(sent.size(), before + 1);
    std::string wav;
    // The recording travels as the form part named file, next to the request's other fields.
    for (const auto& part : sent.back().formParts) {
      if (part.name == "file") wav = part.content;
    }
    // Compared exactly, so a sample that changes by a single step on its way into the WAV fails
    // the test.
    EXPECT_EQ(wavSamples(wav), c.sent);
  }
}

TEST(SpeechRecognitionServiceRealWorker, TheRecorderSessionGivesTheSentencesWordsAndTheTwoVoicesTheirSpeakers) {
  const QString models = testsupport::installedRecognizerModels();
  if (models.isEmpty()) GTEST_SKIP() << "no recognition models installed";
  QTemporaryDir data;
  SpeechRecognitionService::Options options;
  options.recognizerModelDir = models;
  options.dataDir = data.path();
  options.makeRuntime = [] { return std::make_shared<speech::LinuxSpeechRuntime>(); };
  options.makeMicrophone = [] { return std::unique_ptr<PcmSource>(); };
  SpeechRecognitionService service(options);
  // Loading real models takes time, so the wait is longer than for the fakes.
  testsupport::runSync(service.checkModelStatus(), std::chrono::seconds(60));
  ASSERT_TRUE(service.hasWorker());

  auto session = [&service](const QString& clip) {
    testsupport::runSync(service.beginExternalStreamingSession(false));
    const QByteArray pcm = testsupport::speechClipPcm(clip);
    // 3,200 bytes are a tenth of a second, so the audio arrives in small pieces as from a
    // recorder. The last piece may be shorter, as mid() stops at the end.
    for (qsizetype at = 0; at < pcm.size(); at += 3200) service.pushPcm(pcm.mid(at, 3200));
    // The pushes return without a result, so ending the session is where the test waits for the
    // recogniser to work through the clip.
    return testsupport::runSync(service.endExternalStreamingSession(), std::chrono::seconds(120));
  };
  const ExternalSessionResult sentence = session(QStringLiteral("sentence"));
  QStringList words;
  for (const auto& s : sentence.segments) {
    EXPECT_FALSE(s.isPartial());
    words.append(s.text());
  }
  // Only the words that matter are looked for, in the joined text, so it makes no difference where
  // the recogniser splits the sentence or what it makes of the rest.
  for (const char* word : {"roof", "damaged", "storm"}) EXPECT_TRUE(words.join(' ').contains(QLatin1String(word))) << word;

  const ExternalSessionResult two = session(QStringLiteral("two_voices"));
  QStringList speakers;
  for (const auto& s : two.segments) {
    // Keeps a label only where it changes, so labels 1, 1, 2, 1 become 1, 2, 1 and the number of
    // segments per turn does not matter.
    if (speakers.isEmpty() || speakers.last() != s.speaker()) speakers.append(s.speaker());
  }
  // The first voice has to get its old label back when it returns; a third speaker here would mean
  // that it was not recognised.
  EXPECT_EQ(speakers, (QStringList{QStringLiteral("Speaker 1"), QStringLiteral("Speaker 2"), QStringLiteral("Speaker 1")}));
}
