#pragma once

#include <memory>

#include "brenk_common/platform/speech/speech_runtime.h"

namespace brenk::speech {

// Speaker embeddings from cepstral statistics: the mel cepstra of sphinxbase's front end
// (13 per 10 ms frame); of the louder half of the frames the means and deviations of c1..c12,
// standardised by a fixed reference of many voices and L2-normalised.
// An embedding needs at least five seconds of frames.
class MfccSpeakerEmbeddingExtractor : public SpeakerEmbeddingExtractor {
 public:
  static constexpr int kDimension = 24;
  static constexpr int kMinFrames = 500;  // five seconds

  MfccSpeakerEmbeddingExtractor();
  ~MfccSpeakerEmbeddingExtractor() override;

  int dimension() const override { return kDimension; }
  std::unique_ptr<SpeakerEmbeddingStream> createStream() override;
  bool isReady(const SpeakerEmbeddingStream& stream) const override;
  std::vector<float> compute(SpeakerEmbeddingStream& stream) override;

  // The statistics of some speech before standardisation, as the reference was calibrated on.
  std::vector<float> statistics(const std::vector<float>& samples);

 private:
  struct FrontEnd;
  std::shared_ptr<FrontEnd> frontEnd_;
};

}  // namespace brenk::speech
