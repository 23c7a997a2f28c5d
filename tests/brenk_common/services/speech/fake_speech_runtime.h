/*
 * Lets speech code run without models or real audio, with results chosen by the test. The runtime
 * and the objects it creates share one script: the test fills its queues, the fakes take from them
 * as audio is fed and write back counters and chunk sizes. The speaker manager is the exception, a
 * real cosine manager, so scripted embeddings are matched by real code. The queues and size lists
 * have no lock, so a test should fill them before feeding and read them once the worker's thread
 * is done.
 */
#pragma once

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <utility>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/speech/cosine_speaker_manager.h"
#include "brenk_common/platform/speech/speech_runtime.h"

namespace testsupport {

// A scripted speech runtime: each fed chunk takes the next step of the recogniser's and the
// detector's scripts; the extractor hands out chosen vectors. Every call checks that it runs on
// the thread that made the first object.
struct FakeSpeechScript {
  // What the recogniser reports after a chunk: the text heard so far and whether the utterance
  // ends there.
  struct RecognizerStep {
    QString text;
    bool endpoint = false;
  };
  std::deque<RecognizerStep> recognizer;                                       // one per fed chunk
  // An entry may hold several segments, or none for a chunk that completes no speech.
  std::deque<std::vector<brenk::speech::SpeechSegmentSamples>> segments;  // one per fed chunk
  std::deque<std::vector<float>> embeddings;                                  // one per computed embedding
  // Nothing here compares this with the length of the vectors in `embeddings`; the script has to
  // keep the two in step.
  int dimension = 3;
  QString failOn;  // "detector", "extractor" or "recognizer": that creation fails
  // Stays set, so each initialize() takes a permit of its own.
  bool holdInit = false;  // initialize() waits for `gate`
  bool holdDetector = false;  // the detector's next acceptWaveform() waits for `gate`
  // Starts without permits, so a held call blocks until the test releases one. A release that
  // comes before the wait is not lost.
  QSemaphore gate;

  // Filled by the fakes.
  std::atomic<QThread*> thread{nullptr};
  // Atomic because the calls it counts come, by definition, from a second thread.
  std::atomic<int> wrongThreadCalls{0};
  std::atomic<int> detectorResets{0};
  std::atomic<int> recognizerResets{0};
  std::vector<size_t> detectorChunkSizes;
  std::vector<size_t> recognizerChunkSizes;

  // The first caller's thread is stored as the owner. For later callers the exchange fails and
  // loads the owner into `expected`, so a call from the owner passes and one from another thread
  // is counted.
  void touch() {
    QThread* expected = nullptr;
    if (!thread.compare_exchange_strong(expected, QThread::currentThread()) && expected != QThread::currentThread()) {
      ++wrongThreadCalls;
    }
  }
};

// Moves the segments of one script entry into its own ready queue per chunk, from where the caller
// takes them with hasSegment(), front() and pop().
class FakeDetector : public brenk::speech::VoiceActivityDetector {
 public:
  explicit FakeDetector(std::shared_ptr<FakeSpeechScript> script) : script_(std::move(script)) {}
  void acceptWaveform(const std::vector<float>& samples) override {
    script_->touch();
    // Noted ahead of the wait, so a held chunk is in the list as well.
    script_->detectorChunkSizes.push_back(samples.size());
    // The flag is cleared before blocking, so one chunk is held and the following ones run
    // through.
    if (std::exchange(script_->holdDetector, false)) script_->gate.acquire();
    if (script_->segments.empty()) return;
    for (auto& s : script_->segments.front()) ready_.push_back(s);
    script_->segments.pop_front();
  }
  bool hasSegment() const override {
    script_->touch();
    return !ready_.empty();
  }
  // As with pop(), the queue must not be empty: ask hasSegment() first.
  brenk::speech::SpeechSegmentSamples front() const override { return ready_.front(); }
  void pop() override { ready_.pop_front(); }
  // Drops the segments that are ready but leaves the script's queue, so the next chunk goes on
  // with the next entry.
  void reset() override {
    script_->touch();
    ++script_->detectorResets;
    ready_.clear();
  }

 private:
  std::shared_ptr<FakeSpeechScript> script_;
  std::deque<brenk::speech::SpeechSegmentSamples> ready_;
};

// Keeps no samples, only their number and whether the input was closed; the resulting vector comes
// from the script.
class FakeEmbeddingStream : public brenk::speech::SpeakerEmbeddingStream {
 public:
  void acceptWaveform(const std::vector<float>& samples) override { count += samples.size(); }
  void inputFinished() override { finished = true; }
  size_t count = 0;
  bool finished = false;
};

class FakeExtractor : public brenk::speech::SpeakerEmbeddingExtractor {
 public:
  explicit FakeExtractor(std::shared_ptr<FakeSpeechScript> script) : script_(std::move(script)) {}
  int dimension() const override { return script_->dimension; }
  std::unique_ptr<brenk::speech::SpeakerEmbeddingStream> createStream() override {
    script_->touch();
    return std::make_unique<FakeEmbeddingStream>();
  }
  // Also false once the scripted vectors have run out, which keeps compute() from reading an empty
  // queue. The cast relies on the stream coming from createStream() above.
  bool isReady(const brenk::speech::SpeakerEmbeddingStream& stream) const override {
    return static_cast<const FakeEmbeddingStream&>(stream).finished && !script_->embeddings.empty();
  }
  // Takes the next vector whichever stream is passed, so the script's order has to follow the
  // order of the computations.
  std::vector<float> compute(brenk::speech::SpeakerEmbeddingStream&) override {
    script_->touch();
    std::vector<float> v = script_->embeddings.front();
    script_->embeddings.pop_front();
    return v;
  }

 private:
  std::shared_ptr<FakeSpeechScript> script_;
};

// Holds the current step, which the recogniser reads back through a cast.
class FakeRecognitionStream : public brenk::speech::RecognitionStream {
 public:
  explicit FakeRecognitionStream(std::shared_ptr<FakeSpeechScript> script) : script_(std::move(script)) {}
  void acceptWaveform(const std::vector<float>& samples) override {
    script_->touch();
    script_->recognizerChunkSizes.push_back(samples.size());
    // Once the script has run out the last step stays in place, so its text and endpoint are
    // reported until a reset.
    if (script_->recognizer.empty()) return;
    step = script_->recognizer.front();
    script_->recognizer.pop_front();
  }
  FakeSpeechScript::RecognizerStep step;

 private:
  std::shared_ptr<FakeSpeechScript> script_;
};

class FakeRecognizer : public brenk::speech::StreamingRecognizer {
 public:
  explicit FakeRecognizer(std::shared_ptr<FakeSpeechScript> script) : script_(std::move(script)) {}
  std::unique_ptr<brenk::speech::RecognitionStream> createStream() override {
    script_->touch();
    return std::make_unique<FakeRecognitionStream>(script_);
  }
  // Never ready, so a loop that decodes while ready does not run at all; the text is there as soon
  // as a chunk is accepted.
  bool isReady(const brenk::speech::RecognitionStream&) const override { return false; }
  void decode(brenk::speech::RecognitionStream&) override {}
  QString resultText(const brenk::speech::RecognitionStream& s) const override {
    script_->touch();
    return static_cast<const FakeRecognitionStream&>(s).step.text;
  }
  bool isEndpoint(const brenk::speech::RecognitionStream& s) const override {
    return static_cast<const FakeRecognitionStream&>(s).step.endpoint;
  }
  // Clearing the step takes back text and endpoint together, or the same utterance would be
  // reported as ended again. The script's remaining steps are kept.
  void reset(brenk::speech::RecognitionStream& s) override {
    script_->touch();
    ++script_->recognizerResets;
    static_cast<FakeRecognitionStream&>(s).step = {};
  }

 private:
  std::shared_ptr<FakeSpeechScript> script_;
};

// Creates the fakes around the shared script. A creation named in `failOn` throws a StateError
// whose message differs per part, so a test can tell which one failed.
class FakeSpeechRuntime : public brenk::speech::SpeechRuntime {
 public:
  explicit FakeSpeechRuntime(std::shared_ptr<FakeSpeechScript> script) : script_(std::move(script)) {}
  void initialize() override {
    // Comes before the wait, so the owning thread is already known while initialisation is held.
    script_->touch();
    if (script_->holdInit) script_->gate.acquire();
  }
  std::unique_ptr<brenk::speech::VoiceActivityDetector> createVoiceActivityDetector(
      const brenk::speech::VoiceActivitySettings&) override {
    script_->touch();
    if (script_->failOn == QLatin1String("detector")) throw brenk::StateError(QStringLiteral("no detector model"));
    return std::make_unique<FakeDetector>(script_);
  }
  std::unique_ptr<brenk::speech::SpeakerEmbeddingExtractor> createSpeakerEmbeddingExtractor(const QString&) override {
    script_->touch();
    if (script_->failOn == QLatin1String("extractor")) throw brenk::StateError(QStringLiteral("no speaker model"));
    return std::make_unique<FakeExtractor>(script_);
  }
  std::unique_ptr<brenk::speech::SpeakerEmbeddingManager> createSpeakerEmbeddingManager(int dimension) override {
    script_->touch();
    return std::make_unique<brenk::speech::CosineSpeakerManager>(dimension);
  }
  std::unique_ptr<brenk::speech::StreamingRecognizer> createStreamingRecognizer(
      const brenk::speech::RecognizerSettings&) override {
    script_->touch();
    if (script_->failOn == QLatin1String("recognizer")) throw brenk::StateError(QStringLiteral("no recogniser model"));
    return std::make_unique<FakeRecognizer>(script_);
  }

 private:
  std::shared_ptr<FakeSpeechScript> script_;
};

}  // namespace testsupport
