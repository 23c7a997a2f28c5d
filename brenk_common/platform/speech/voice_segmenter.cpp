/*
 * Regroups float samples of any block size into 10 ms frames, asks the classifier about each and
 * gathers a stretch of speech until silence or the length limit closes it. Closed stretches that
 * are long enough wait in `ready_` for the caller; an open one is queued only once later frames
 * close it.
 */
#include "brenk_common/platform/speech/voice_segmenter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace brenk::speech {

namespace {

std::int16_t toPcm16(float sample) {
  const float scaled = std::clamp(sample, -1.0F, 1.0F) * 32767.0F;
  return static_cast<std::int16_t>(std::lround(scaled));
}

// Rounds to the nearest frame: 0.8 s is 0.8 * 16000 / 160 = 80 frames.
int framesOf(double seconds) {
  return static_cast<int>(std::lround(seconds * kSpeechSampleRate / VoiceSegmenter::kFrameSamples));
}

}  // namespace

VoiceSegmenter::VoiceSegmenter(const VoiceActivitySettings& settings, FrameClassifier classify)
    : settings_(settings), classify_(std::move(classify)) {}

void VoiceSegmenter::reset() {
  pendingFloats_.clear();
  framesSeen_ = 0;
  inSpeech_ = false;
  speechStart_ = 0;
  speech_.clear();
  silentFrames_ = 0;
  ready_.clear();
}

void VoiceSegmenter::acceptWaveform(const std::vector<float>& samples) {
  pendingFloats_.insert(pendingFloats_.end(), samples.begin(), samples.end());
  std::array<std::int16_t, kFrameSamples> pcm{};
  size_t at = 0;
  for (; at + kFrameSamples <= pendingFloats_.size(); at += kFrameSamples) {
    for (int i = 0; i < kFrameSamples; ++i) pcm[static_cast<size_t>(i)] = toPcm16(pendingFloats_[at + static_cast<size_t>(i)]);
    acceptFrame(pcm.data(), pendingFloats_.data() + at);
  }
  // The remainder, under 160 samples, waits for the next call. Erasing after the loop keeps `at`
  // and the pointers given to acceptFrame() valid.
  pendingFloats_.erase(pendingFloats_.begin(), pendingFloats_.begin() + static_cast<std::ptrdiff_t>(at));
}

void VoiceSegmenter::acceptFrame(const std::int16_t* pcm, const float* samples) {
  const bool speech = classify_(pcm);
  const std::int64_t frameStart = framesSeen_ * kFrameSamples;
  ++framesSeen_;
  if (!inSpeech_) {
    if (!speech) return;
    inSpeech_ = true;
    speechStart_ = frameStart;
    speech_.clear();
    silentFrames_ = 0;
  }
  // Silent frames are kept too, so a pause that turns out too short to end the stretch stays
  // inside it.
  speech_.insert(speech_.end(), samples, samples + kFrameSamples);
  silentFrames_ = speech ? 0 : silentFrames_ + 1;
  if (silentFrames_ >= framesOf(settings_.minSilenceSeconds)) {
    // Cuts the trailing silence off again: of 120 frames with the last 80 silent, 40 frames or
    // 6400 samples remain.
    finishSpeech(speech_.size() - static_cast<size_t>(silentFrames_) * kFrameSamples);
    inSpeech_ = false;
    return;
  }
  const size_t maxSamples = static_cast<size_t>(framesOf(std::min(settings_.maxSpeechSeconds, settings_.bufferSeconds))) *
                            kFrameSamples;
  if (speech_.size() >= maxSamples) {
    // A long stretch is cut; the speech goes on in a new segment.
    finishSpeech(speech_.size());
    // `framesSeen_` already counts this frame, so the new segment starts right after the cut, and
    // `inSpeech_` stays true.
    speechStart_ = framesSeen_ * kFrameSamples;
    speech_.clear();
    silentFrames_ = 0;
  }
}

void VoiceSegmenter::finishSpeech(size_t keep) {
  // The last piece of a cut stretch must pass this minimum too: 0.25 s is 25 frames, 4000 samples.
  if (keep >= static_cast<size_t>(framesOf(settings_.minSpeechSeconds)) * kFrameSamples) {
    ready_.push_back({speechStart_, std::vector<float>(speech_.begin(), speech_.begin() + static_cast<std::ptrdiff_t>(keep))});
  }
  speech_.clear();
}

}  // namespace brenk::speech
