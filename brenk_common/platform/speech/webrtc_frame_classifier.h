#pragma once

#include <cstdint>
#include <memory>

namespace brenk::speech {

// Tells speech from silence in 10 ms frames (160 samples at 16 kHz) with the voice detection
// of webrtc-audio-processing. `threshold` (0..1) picks the detector's likelihood: the lower it
// is, the more readily a frame counts as speech.
class WebrtcFrameClassifier {
 public:
  static constexpr int kFrameSamples = 160;
  explicit WebrtcFrameClassifier(double threshold);
  ~WebrtcFrameClassifier();
  WebrtcFrameClassifier(const WebrtcFrameClassifier&) = delete;
  WebrtcFrameClassifier& operator=(const WebrtcFrameClassifier&) = delete;

  // One frame of kFrameSamples samples.
  bool isSpeech(const std::int16_t* frame);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace brenk::speech
