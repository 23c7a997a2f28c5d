#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "brenk_common/platform/speech/speech_runtime.h"

namespace brenk::speech {

// The voice activity detector: cuts the stream into speech segments from per-frame speech
// decisions. A stretch of speech ends after `minSilenceSeconds` of silence (the silence is not
// part of it), is dropped when shorter than `minSpeechSeconds`, and is cut at
// `maxSpeechSeconds`. Segment starts are sample indices in the stream since the last reset.
class VoiceSegmenter : public VoiceActivityDetector {
 public:
  static constexpr int kFrameSamples = 160;  // 10 ms
  // Tells whether one frame of kFrameSamples 16-bit samples is speech.
  using FrameClassifier = std::function<bool(const std::int16_t* frame)>;

  VoiceSegmenter(const VoiceActivitySettings& settings, FrameClassifier classify);

  void acceptWaveform(const std::vector<float>& samples) override;
  bool hasSegment() const override { return !ready_.empty(); }
  SpeechSegmentSamples front() const override { return ready_.front(); }
  void pop() override { ready_.pop_front(); }
  void reset() override;

 private:
  void acceptFrame(const std::int16_t* pcm, const float* samples);
  void finishSpeech(size_t keep);

  VoiceActivitySettings settings_;
  FrameClassifier classify_;
  std::vector<float> pendingFloats_;  // less than one frame
  std::int64_t framesSeen_ = 0;
  bool inSpeech_ = false;
  std::int64_t speechStart_ = 0;
  std::vector<float> speech_;
  int silentFrames_ = 0;
  std::deque<SpeechSegmentSamples> ready_;
};

}  // namespace brenk::speech
