#pragma once

#include "brenk_common/platform/speech/pocketsphinx_recognizer.h"
#include "brenk_common/platform/speech/speech_runtime.h"

namespace brenk::speech {

// The on-device runtime of this platform: webrtc-audio-processing's voice detection inside the
// segmenter, cepstral-statistics speaker embeddings searched by cosine similarity, and
// pocketsphinx for recognition. The detector and the extractor need no model files, so their
// folders are not read; the recogniser reads its folder and the tuning's domain model.
class LinuxSpeechRuntime : public SpeechRuntime {
 public:
  explicit LinuxSpeechRuntime(RecognizerTuning tuning = RecognizerTuning::forDomain());
  void initialize() override;
  std::unique_ptr<VoiceActivityDetector> createVoiceActivityDetector(const VoiceActivitySettings& settings) override;
  std::unique_ptr<SpeakerEmbeddingExtractor> createSpeakerEmbeddingExtractor(const QString& modelDir) override;
  std::unique_ptr<SpeakerEmbeddingManager> createSpeakerEmbeddingManager(int dimension) override;
  std::unique_ptr<StreamingRecognizer> createStreamingRecognizer(const RecognizerSettings& settings) override;

 private:
  RecognizerTuning tuning_;
};

}  // namespace brenk::speech
