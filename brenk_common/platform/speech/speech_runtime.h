#pragma once

#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

namespace brenk::speech {

// The on-device speech runtime as the speech worker uses it: one interface per role. Every
// object is made, used and freed on the worker's thread. Samples are mono floats at 16 kHz in
// [-1, 1]. Failures are raised as brenk::Error.

inline constexpr int kSpeechSampleRate = 16000;

struct VoiceActivitySettings {
  QString modelDir;                 // the detector's folder ("vadDir")
  double threshold = 0.2;           // speech likelihood of a frame, 0..1
  double minSilenceSeconds = 0.8;   // silence that ends a segment
  double minSpeechSeconds = 0.25;   // shorter stretches are dropped
  double maxSpeechSeconds = 30;     // a longer stretch is cut into segments of this length
  double bufferSeconds = 60;        // audio the detector keeps at most
};

struct SpeechSegmentSamples {
  std::int64_t start = 0;  // index of the first sample in the detector's stream
  std::vector<float> samples;
};

class VoiceActivityDetector {
 public:
  virtual ~VoiceActivityDetector() = default;
  virtual void acceptWaveform(const std::vector<float>& samples) = 0;
  virtual bool hasSegment() const = 0;
  // The first waiting segment; only while hasSegment().
  virtual SpeechSegmentSamples front() const = 0;
  virtual void pop() = 0;
  // Drops all state, speech in progress included; the stream's sample index starts again at 0.
  virtual void reset() = 0;
};

class SpeakerEmbeddingStream {
 public:
  virtual ~SpeakerEmbeddingStream() = default;
  virtual void acceptWaveform(const std::vector<float>& samples) = 0;
  virtual void inputFinished() = 0;
};

class SpeakerEmbeddingExtractor {
 public:
  virtual ~SpeakerEmbeddingExtractor() = default;
  virtual int dimension() const = 0;
  virtual std::unique_ptr<SpeakerEmbeddingStream> createStream() = 0;
  virtual bool isReady(const SpeakerEmbeddingStream& stream) const = 0;
  virtual std::vector<float> compute(SpeakerEmbeddingStream& stream) = 0;
};

class SpeakerEmbeddingManager {
 public:
  virtual ~SpeakerEmbeddingManager() = default;
  virtual bool add(const QString& name, const std::vector<float>& embedding) = 0;
  virtual bool remove(const QString& name) = 0;
  // The enrolled name most similar to `embedding` when its similarity reaches `threshold`,
  // else an empty text.
  virtual QString search(const std::vector<float>& embedding, float threshold) const = 0;
  virtual int numSpeakers() const = 0;
};

struct RecognizerSettings {
  QString modelDir;  // the recogniser's folder ("asrDir")
  // Endpoint rules: trailing silence with nothing recognised, trailing silence after some
  // text, and the longest utterance.
  double rule1MinTrailingSilence = 2.4;
  double rule2MinTrailingSilence = 1.2;
  double rule3MinUtteranceLength = 20;
};

class RecognitionStream {
 public:
  virtual ~RecognitionStream() = default;
  virtual void acceptWaveform(const std::vector<float>& samples) = 0;
};

class StreamingRecognizer {
 public:
  virtual ~StreamingRecognizer() = default;
  virtual std::unique_ptr<RecognitionStream> createStream() = 0;
  virtual bool isReady(const RecognitionStream& stream) const = 0;
  virtual void decode(RecognitionStream& stream) = 0;
  virtual QString resultText(const RecognitionStream& stream) const = 0;
  virtual bool isEndpoint(const RecognitionStream& stream) const = 0;
  virtual void reset(RecognitionStream& stream) = 0;
};

// Makes the runtime's objects; `initialize` runs once before any is made.
class SpeechRuntime {
 public:
  virtual ~SpeechRuntime() = default;
  virtual void initialize() = 0;
  virtual std::unique_ptr<VoiceActivityDetector> createVoiceActivityDetector(const VoiceActivitySettings& settings) = 0;
  virtual std::unique_ptr<SpeakerEmbeddingExtractor> createSpeakerEmbeddingExtractor(const QString& modelDir) = 0;
  virtual std::unique_ptr<SpeakerEmbeddingManager> createSpeakerEmbeddingManager(int dimension) = 0;
  virtual std::unique_ptr<StreamingRecognizer> createStreamingRecognizer(const RecognizerSettings& settings) = 0;
};

}  // namespace brenk::speech
