/*
 * Binds the abstract speech interfaces to this platform's implementations; each create call
 * returns a new object that the caller owns. The tuning given at construction is copied into every
 * recogniser made later.
 */
#include "brenk_common/platform/speech/linux_speech_runtime.h"

#include "brenk_common/platform/speech/cosine_speaker_manager.h"
#include "brenk_common/platform/speech/mfcc_speaker_embedding.h"
#include "brenk_common/platform/speech/pocketsphinx_recognizer.h"
#include "brenk_common/platform/speech/voice_segmenter.h"
#include "brenk_common/platform/speech/webrtc_frame_classifier.h"

namespace brenk::speech {

LinuxSpeechRuntime::LinuxSpeechRuntime(RecognizerTuning tuning) : tuning_(std::move(tuning)) {}

void LinuxSpeechRuntime::initialize() {}

std::unique_ptr<VoiceActivityDetector> LinuxSpeechRuntime::createVoiceActivityDetector(
    const VoiceActivitySettings& settings) {
  auto classifier = std::make_shared<WebrtcFrameClassifier>(settings.threshold);
  // The callback shares ownership of the classifier, which therefore lives as long as the
  // segmenter keeps the callback.
  return std::make_unique<VoiceSegmenter>(settings,
                                          [classifier](const std::int16_t* frame) { return classifier->isSpeech(frame); });
}

std::unique_ptr<SpeakerEmbeddingExtractor> LinuxSpeechRuntime::createSpeakerEmbeddingExtractor(const QString&) {
  return std::make_unique<MfccSpeakerEmbeddingExtractor>();
}

// The dimension must equal the extractor's, 24 here, or the manager's add returns false for its
// embeddings.
std::unique_ptr<SpeakerEmbeddingManager> LinuxSpeechRuntime::createSpeakerEmbeddingManager(int dimension) {
  return std::make_unique<CosineSpeakerManager>(dimension);
}

std::unique_ptr<StreamingRecognizer> LinuxSpeechRuntime::createStreamingRecognizer(const RecognizerSettings& settings) {
  // The constructor loads the models, so this call can be slow and throws StateError when a model
  // file is absent.
  return std::make_unique<PocketsphinxRecognizer>(settings, tuning_);
}

}  // namespace brenk::speech
