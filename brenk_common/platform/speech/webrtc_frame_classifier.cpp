/*
 * Wraps the voice detection of webrtc's AudioProcessing so that one 10 ms frame goes in and one
 * yes or no comes out. The constructor switches the detector on and fixes its frame size and
 * likelihood; isSpeech() then reuses a single frame buffer for every call. A step the library
 * refuses is raised as StateError.
 */
#include "brenk_common/platform/speech/webrtc_frame_classifier.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>

#include "brenk_common/error/errors.h"

namespace brenk::speech {

namespace {

webrtc::VoiceDetection::Likelihood likelihoodFor(double threshold) {
  // A speech probability threshold of 0.2 (readily speech) is the detector's low likelihood:
  // on the spoken fixtures it keeps the pauses between sentences inside one stretch of speech
  // and never takes digital silence for speech.
  if (threshold < 0.1) return webrtc::VoiceDetection::kVeryLowLikelihood;
  // Each bound belongs to the band above it: 0.1 is already low, 0.4 moderate and 0.7 high.
  if (threshold < 0.4) return webrtc::VoiceDetection::kLowLikelihood;
  if (threshold < 0.7) return webrtc::VoiceDetection::kModerateLikelihood;
  return webrtc::VoiceDetection::kHighLikelihood;
}

}  // namespace

// Keeps the webrtc types out of the header.
struct WebrtcFrameClassifier::Impl {
  std::unique_ptr<webrtc::AudioProcessing> apm;
  webrtc::AudioFrame frame;
};

WebrtcFrameClassifier::WebrtcFrameClassifier(double threshold) : impl_(std::make_unique<Impl>()) {
  impl_->apm.reset(webrtc::AudioProcessing::Create());
  if (!impl_->apm) throw StateError(QStringLiteral("The voice activity detector could not be created"));
  // Owned by `apm`, so it is not freed here.
  webrtc::VoiceDetection* vad = impl_->apm->voice_detection();
  if (vad->Enable(true) != webrtc::AudioProcessing::kNoError || vad->set_frame_size_ms(10) != webrtc::AudioProcessing::kNoError ||
      vad->set_likelihood(likelihoodFor(threshold)) != webrtc::AudioProcessing::kNoError) {
    throw StateError(QStringLiteral("The voice activity detector could not be set up"));
  }
  // 160 samples at 16000 Hz make the 10 ms that ProcessStream() takes per call.
  impl_->frame.sample_rate_hz_ = 16000;
  impl_->frame.num_channels_ = 1;
  impl_->frame.samples_per_channel_ = kFrameSamples;
}

// Defined here because deleting `impl_` needs the complete Impl.
WebrtcFrameClassifier::~WebrtcFrameClassifier() = default;

bool WebrtcFrameClassifier::isSpeech(const std::int16_t* frame) {
  // ProcessStream() works on the frame in place, so the caller's samples are copied and stay
  // unchanged.
  std::copy(frame, frame + kFrameSamples, impl_->frame.data_);
  impl_->frame.samples_per_channel_ = kFrameSamples;
  if (impl_->apm->ProcessStream(&impl_->frame) != webrtc::AudioProcessing::kNoError) {
    throw StateError(QStringLiteral("The voice activity detector refused a frame"));
  }
  // The answer is about the frame last processed, so it is read after ProcessStream().
  return impl_->apm->voice_detection()->stream_has_voice();
}

}  // namespace brenk::speech
