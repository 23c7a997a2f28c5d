#include "brenk_common/services/speech/speech_worker.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QThread>
#include <atomic>
#include <QSignalSpy>
#include <QtEndian>
#include <thread>

#include "brenk_common/services/speech/speech_worker_thread.h"
#include "tests/brenk_common/services/speech/fake_speech_runtime.h"
#include "tests/support/run_sync.h"

using namespace brenk::speech;
using testsupport::FakeSpeechRuntime;
using testsupport::FakeSpeechScript;

namespace {

// Half a second of PCM (any content: the fakes follow their scripts).
QByteArray halfSecond() { return QByteArray(16000, '\0'); }

struct WorkerRun {
  std::shared_ptr<FakeSpeechScript> script = std::make_shared<FakeSpeechScript>();
  std::vector<SpeechWorkerReply> replies;
  std::unique_ptr<SpeechWorker> worker;

  WorkerRun() {
    worker = std::make_unique<SpeechWorker>(std::make_shared<FakeSpeechRuntime>(script),
                                            [this](SpeechWorkerReply r) { replies.push_back(std::move(r)); });
  }
  void init(bool withRecognizer = true) {
    InitRequest init{QStringLiteral("/models/speaker"), QStringLiteral("/models/vad"), std::nullopt};
    if (withRecognizer) init.asrDir = QStringLiteral("/models/asr");
    worker->handleMessage(init);
  }
  void start(bool asr = true, bool continueSession = false) {
    worker->handleMessage(StartSessionRequest{continueSession, asr});
  }
  void audio(const QByteArray& pcm = halfSecond()) { worker->handleMessage(AudioRequest{pcm}); }
  QStringList types() const {
    QStringList out;
    for (const auto& r : replies) out.append(messageType(r));
    return out;
  }
  std::vector<TranscriptUpdate> updates() const {
    std::vector<TranscriptUpdate> out;
    for (const auto& r : replies) {
      if (const auto* u = std::get_if<TranscriptUpdate>(&r)) out.push_back(*u);
    }
    return out;
  }
  void forget() { replies.clear(); }
};

// Lets the script's held step go once the stop has begun (or after ten seconds, so that a stop
// that does not tell the worker's thread fails its test rather than waiting for ever).
std::thread releaseOnceTheStopBegins(const std::shared_ptr<FakeSpeechScript>& script, QThread* worker) {
  return std::thread([script, worker] {
    const QDeadlineTimer limit(10000);
    while (!worker->isInterruptionRequested() && !limit.hasExpired()) std::this_thread::yield();
    script->gate.release();
  });
}

// A worker thread on the script whose runtime `runtime` watches, so a test can tell whether the
// thread's stop freed it.
std::unique_ptr<SpeechWorkerThread> threadWatchingItsRuntime(const std::shared_ptr<FakeSpeechScript>& script,
                                                             std::weak_ptr<FakeSpeechRuntime>& runtime) {
  return std::make_unique<SpeechWorkerThread>([script, &runtime] {
    auto made = std::make_shared<FakeSpeechRuntime>(script);
    runtime = made;
    return made;
  });
}

}  // namespace

TEST(SpeechWorker, PcmBecomesFloatsAndAnOddLastByteIsIgnored) {
  const QByteArray pcm = QByteArray::fromHex("0080ff7f0000ff");
  const std::vector<float> samples = convertPcm16ToFloat32(pcm);
  ASSERT_EQ(samples.size(), 3U);
  EXPECT_FLOAT_EQ(samples[0], -1.0F);
  EXPECT_FLOAT_EQ(samples[1], 32767.0F / 32768.0F);
  EXPECT_FLOAT_EQ(samples[2], 0.0F);

  WorkerRun run;
  run.init();
  run.start();
  run.audio(QByteArray(5, '\0'));
  EXPECT_EQ(run.script->detectorChunkSizes, std::vector<size_t>{2});
  EXPECT_EQ(run.script->recognizerChunkSizes, std::vector<size_t>{2});
}

TEST(SpeechWorker, GrowingPartialsShareTheirStartAndAnEndpointSendsTheFinal) {
  WorkerRun run;
  run.init();
  run.start();
  run.forget();
  run.script->recognizer = {{QString(), false},          {QStringLiteral("so"), false},
                            {QStringLiteral("so the"), false}, {QStringLiteral("so the roof"), false},
                            {QStringLiteral("so the roof"), false}, {QStringLiteral("so the roof"), true},
                            {QStringLiteral("next"), false}};
  for (int i = 0; i < 7; ++i) run.audio();
  const auto updates = run.updates();
  ASSERT_EQ(updates.size(), 5U) << run.types().join(',').toStdString();
  const QStringList texts{QStringLiteral("so"), QStringLiteral("so the"), QStringLiteral("so the roof"),
                          QStringLiteral("so the roof")};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(updates[static_cast<size_t>(i)].text, texts[i]);
    EXPECT_EQ(updates[static_cast<size_t>(i)].isPartial, i < 3);  // unchanged text sent nothing; the endpoint did
    EXPECT_DOUBLE_EQ(updates[static_cast<size_t>(i)].startTime, 0.5);
    EXPECT_EQ(updates[static_cast<size_t>(i)].speaker, QStringLiteral("Speaker 1"));
  }
  // After the endpoint a new utterance starts where its chunk starts.
  EXPECT_EQ(updates[4].text, QStringLiteral("next"));
  EXPECT_DOUBLE_EQ(updates[4].startTime, 3.0);
  EXPECT_EQ(run.script->recognizerResets, 2);  // the fresh session's and the endpoint's
}

TEST(SpeechWorker, AStopDuringSpeechSendsTheSegmentAndTheFinalBeforeStopComplete) {
  WorkerRun run;
  run.init();
  run.start();
  run.script->recognizer = {{QStringLiteral("the roof"), false}, {QStringLiteral("the roof"), false}};
  run.script->segments = {{}, {{SpeechSegmentSamples{8000, std::vector<float>(4000, 0.1F)}}}};
  run.audio();
  run.forget();
  run.worker->handleMessage(StopRequest{});
  EXPECT_EQ(run.types(), (QStringList{QStringLiteral("vadSegment"), QStringLiteral("transcriptUpdate"),
                                      QStringLiteral("stopComplete")}));
  EXPECT_DOUBLE_EQ(std::get<VadSegment>(run.replies[0]).startTime, 0.5);
  EXPECT_EQ(std::get<VadSegment>(run.replies[0]).samples.size(), 4000U);
  const auto final = std::get<TranscriptUpdate>(run.replies[1]);
  EXPECT_EQ(final.text, QStringLiteral("the roof"));  // sent again although it equals the last text
  EXPECT_FALSE(final.isPartial);
  EXPECT_DOUBLE_EQ(final.startTime, 0.0);
  // One second of silence for the detector, three for the recogniser.
  EXPECT_EQ(run.script->detectorChunkSizes.back(), 16000U);
  EXPECT_EQ(run.script->recognizerChunkSizes.back(), 48000U);
  EXPECT_TRUE(std::get<StopComplete>(run.replies[2]).speakerMergeMap.isEmpty());
}

TEST(SpeechWorker, AContinuedSessionCarriesItsTimeLineAndAFreshOneStartsAtZero) {
  WorkerRun run;
  run.init();
  run.start();
  run.script->recognizer = {{QString(), false}, {QStringLiteral("hello"), true}};
  run.audio();
  run.audio();
  run.worker->handleMessage(StopRequest{});
  run.forget();

  run.start(true, /*continueSession=*/true);
  run.script->recognizer = {{QStringLiteral("again"), false}};
  run.audio();
  ASSERT_EQ(run.updates().size(), 1U);
  EXPECT_DOUBLE_EQ(run.updates()[0].startTime, 1.0);
  run.forget();

  run.start(true, /*continueSession=*/false);
  run.script->recognizer = {{QStringLiteral("fresh"), false}};
  run.audio();
  ASSERT_EQ(run.updates().size(), 1U);
  EXPECT_DOUBLE_EQ(run.updates()[0].startTime, 0.0);
  EXPECT_EQ(run.script->detectorResets, 3);  // every start resets the detector
}

TEST(SpeechWorker, WithoutRecognitionSegmentsAndStopsStillWork) {
  WorkerRun run;
  run.init(/*withRecognizer=*/false);
  run.start(/*asr=*/true);
  run.script->segments = {{{SpeechSegmentSamples{0, std::vector<float>(100, 0.1F)}}}};
  run.audio();
  run.worker->handleMessage(StopRequest{});
  EXPECT_EQ(run.types(), (QStringList{QStringLiteral("initComplete"), QStringLiteral("vadSegment"),
                                      QStringLiteral("stopComplete")}));
  EXPECT_TRUE(run.script->recognizerChunkSizes.empty());
}

TEST(SpeechWorker, AudioBeforeInitIsIgnoredAndAFailedInitKeepsWhatItMade) {
  WorkerRun run;
  run.audio();
  run.worker->handleMessage(StopRequest{});
  EXPECT_EQ(run.types(), QStringList{QStringLiteral("stopComplete")});  // a stop still answers
  EXPECT_TRUE(run.script->detectorChunkSizes.empty());
  run.forget();

  run.script->failOn = QStringLiteral("recognizer");
  run.init();
  ASSERT_EQ(run.replies.size(), 1U);
  const auto init = std::get<InitComplete>(run.replies[0]);
  EXPECT_FALSE(init.success);
  EXPECT_EQ(init.error, QStringLiteral("Bad state: no recogniser model"));
  // The detector and the extractor were made before the failure and stay.
  run.start();
  run.audio();
  EXPECT_EQ(run.script->detectorChunkSizes.size(), 1U);
  EXPECT_TRUE(run.script->recognizerChunkSizes.empty());

  // Without an extractor a fresh session fails, as an "error" reply; the worker goes on.
  WorkerRun broken;
  broken.script->failOn = QStringLiteral("extractor");
  broken.init();
  broken.forget();
  broken.start();
  ASSERT_EQ(broken.types(), QStringList{QStringLiteral("error")});
  EXPECT_TRUE(std::get<WorkerError>(broken.replies[0]).message.contains(QStringLiteral("extractor")));
  EXPECT_EQ(std::get<WorkerError>(broken.replies[0]).errorType, QStringLiteral("brenk::StateError"));
  broken.audio();
  EXPECT_TRUE(broken.script->detectorChunkSizes.empty());  // audio is ignored without an extractor
}

TEST(SpeechWorkerThread, EveryRuntimeCallRunsOnTheWorkerThreadAndPostingReturnsAtOnce) {
  auto script = std::make_shared<FakeSpeechScript>();
  script->holdInit = true;
  SpeechWorkerThread thread([script] { return std::make_shared<FakeSpeechRuntime>(script); });
  std::vector<QString> types;
  QObject::connect(&thread, &SpeechWorkerThread::replied,
                   [&types](const SpeechWorkerReply& r) { types.push_back(messageType(r)); });
  script->recognizer = {{QStringLiteral("hello"), false}};
  thread.post(InitRequest{QStringLiteral("s"), QStringLiteral("v"), QStringLiteral("a")});
  thread.post(StartSessionRequest{false, true});
  // The worker is held inside "init" while sixty seconds of audio are posted: posting queues
  // and returns without waiting for the worker.
  for (int i = 0; i < 120; ++i) thread.post(AudioRequest{halfSecond()});
  thread.post(StopRequest{});
  EXPECT_TRUE(script->recognizerChunkSizes.empty());
  script->gate.release();
  ASSERT_TRUE(testsupport::waitUntil([&] { return !types.empty() && types.back() == QStringLiteral("stopComplete"); }));
  EXPECT_EQ(types.front(), QStringLiteral("initComplete"));
  EXPECT_EQ(types[1], QStringLiteral("transcriptUpdate"));
  EXPECT_EQ(script->recognizerChunkSizes.size(), 121U);
  EXPECT_NE(script->thread.load(), QThread::currentThread());
  EXPECT_EQ(script->thread.load(), thread.workerThread());
  EXPECT_EQ(script->wrongThreadCalls, 0);
}

// The program quits during a recording while the worker is busy (here held inside "init", as by
// a model load) with a minute of audio and a stop queued behind it: stopping the thread drops
// them instead of recognising them first. A thread kept until the process ends (the program's
// quit) does the same and leaves its runtime unfreed; any other stop frees it.
TEST(SpeechWorkerThread, StoppingTheThreadDropsTheMessagesStillQueued) {
  for (const bool keptUntilProcessEnd : {false, true}) {
    SCOPED_TRACE(keptUntilProcessEnd ? "kept until the process ends" : "freed");
    auto script = std::make_shared<FakeSpeechScript>();
    script->holdInit = true;
    std::weak_ptr<FakeSpeechRuntime> runtime;
    auto thread = threadWatchingItsRuntime(script, runtime);
    ASSERT_FALSE(runtime.expired());
    std::atomic<bool> threadFinished{false};
    QObject::connect(thread->workerThread(), &QThread::finished, [&threadFinished] { threadFinished = true; });
    thread->post(InitRequest{QStringLiteral("s"), QStringLiteral("v"), QStringLiteral("a")});
    thread->post(StartSessionRequest{false, true});
    for (int i = 0; i < 120; ++i) thread->post(AudioRequest{halfSecond()});
    thread->post(StopRequest{});
    if (keptUntilProcessEnd) thread->keepWorkerUntilProcessEnd();
    // The worker is inside "init" (the runtime's first call), so the thread outlives the stop's
    // start; the held "init" ends once the stop has begun (or after ten seconds, so that a stop
    // that does not tell the thread fails here rather than waiting for ever).
    ASSERT_TRUE(testsupport::waitUntil([&script] { return script->thread.load() != nullptr; }));
    std::thread release = releaseOnceTheStopBegins(script, thread->workerThread());
    thread.reset();
    release.join();
    // A kept thread is not waited for while it is in the middle of a message: it ends on its own.
    if (keptUntilProcessEnd) {
      ASSERT_TRUE(testsupport::waitUntil([&threadFinished] { return threadFinished.load(); }));
    }
    EXPECT_TRUE(threadFinished);
    EXPECT_TRUE(script->detectorChunkSizes.empty());
    EXPECT_TRUE(script->recognizerChunkSizes.empty());
    EXPECT_EQ(script->wrongThreadCalls, 0);
    EXPECT_EQ(runtime.expired(), !keptUntilProcessEnd);
  }
}

// The program quits while the worker is inside a chunk (held in the voice detector, the chunk's
// first step): the chunk goes no further, the recogniser never hears it.
TEST(SpeechWorkerThread, AChunkBeingHandledWhenTheThreadStopsEndsAfterItsCurrentStep) {
  auto script = std::make_shared<FakeSpeechScript>();
  script->recognizer = {{QStringLiteral("hello"), false}};
  auto thread = std::make_unique<SpeechWorkerThread>([script] { return std::make_shared<FakeSpeechRuntime>(script); });
  std::vector<QString> types;
  QObject::connect(thread.get(), &SpeechWorkerThread::replied,
                   [&types](const SpeechWorkerReply& r) { types.push_back(messageType(r)); });
  thread->post(InitRequest{QStringLiteral("s"), QStringLiteral("v"), QStringLiteral("a")});
  thread->post(StartSessionRequest{false, true});
  ASSERT_TRUE(testsupport::waitUntil([&types] { return !types.empty(); }));
  script->holdDetector = true;
  thread->post(AudioRequest{halfSecond()});
  ASSERT_TRUE(testsupport::waitUntil([&script] { return !script->holdDetector; }));
  std::thread release = releaseOnceTheStopBegins(script, thread->workerThread());
  thread.reset();
  release.join();
  EXPECT_EQ(script->detectorChunkSizes.size(), 1U);
  EXPECT_TRUE(script->recognizerChunkSizes.empty());
  EXPECT_EQ(script->wrongThreadCalls, 0);
}

// The program quits while the worker loads its models (held inside "init"): the quit does not
// wait for the load, which ends on its own afterwards; the messages queued behind it are dropped
// and the runtime stays until the process ends.
TEST(SpeechWorkerThread, AQuitDoesNotWaitForTheMessageInHand) {
  auto script = std::make_shared<FakeSpeechScript>();
  script->holdInit = true;
  std::weak_ptr<FakeSpeechRuntime> runtime;
  auto thread = threadWatchingItsRuntime(script, runtime);
  std::atomic<bool> threadFinished{false};
  QThread* workerThread = thread->workerThread();
  QObject::connect(workerThread, &QThread::finished, [&threadFinished] { threadFinished = true; });
  thread->post(InitRequest{QStringLiteral("s"), QStringLiteral("v"), QStringLiteral("a")});
  thread->post(StartSessionRequest{false, true});
  thread->post(AudioRequest{halfSecond()});
  thread->post(StopRequest{});
  ASSERT_TRUE(testsupport::waitUntil([&script] { return script->thread.load() != nullptr; }));
  thread->keepWorkerUntilProcessEnd();
  // The load is let go once the stop has returned, or after ten seconds when the stop waits.
  std::atomic<bool> stopReturned{false};
  std::atomic<bool> releasedByTheLimit{false};
  std::thread release([&] {
    const QDeadlineTimer limit(10000);
    while (!stopReturned && !limit.hasExpired()) std::this_thread::yield();
    releasedByTheLimit = !stopReturned;
    script->gate.release();
  });
  thread.reset();
  stopReturned = true;
  release.join();
  EXPECT_FALSE(releasedByTheLimit) << "the stop waited for the load";
  ASSERT_TRUE(testsupport::waitUntil([&threadFinished] { return threadFinished.load(); }));
  EXPECT_TRUE(script->detectorChunkSizes.empty());
  EXPECT_TRUE(script->recognizerChunkSizes.empty());
  EXPECT_EQ(script->wrongThreadCalls, 0);
  EXPECT_FALSE(runtime.expired());
}
