/*
 * Turns speech into a fixed-length voice vector. A stream collects 16-bit samples until its input
 * is finished; compute then runs them through the front end in one go, reduces the frames to
 * statistics, standardises these against the reference tables and normalises the result. An
 * extractor's streams share its single front end, which holds the state of the current utterance,
 * so calls that compute on one extractor must not overlap.
 */
#include "brenk_common/platform/speech/mfcc_speaker_embedding.h"

#include <sphinxbase/cmd_ln.h>
#include <sphinxbase/fe.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/speech/speaker_vectors.h"
#include "brenk_common/platform/speech/sphinx_set_up_lock.h"

namespace brenk::speech {

namespace {

// Must agree with the "-ncep" text in the constructor, since the row buffers are sized by it.
// Leaving out c0 gives 12 coefficients, and a mean and a deviation of each make kDimension = 24.
constexpr int kCepstra = 13;

// The statistics' mean and spread across 17 synthetic voices (12 of espeak-ng, 5 of flite, four
// sentences each): each dimension is centred on the mean voice and divided by how much voices
// differ in it, so that two voices point apart rather than both along the average voice.
constexpr std::array<float, MfccSpeakerEmbeddingExtractor::kDimension> kReferenceMean{
    0.3057F, -0.4068F, 0.5022F,  -0.4999F, -0.2944F, -0.2688F, -0.4535F, -0.1442F,
    -0.1924F, -0.03085F, -0.1545F, -0.185F, 1.008F,   0.4753F,  0.7008F,  0.5282F,
    0.3838F,  0.4512F,  0.3841F,  0.2754F, 0.304F,   0.2718F,  0.2328F,  0.2461F};
constexpr std::array<float, MfccSpeakerEmbeddingExtractor::kDimension> kReferenceScale{
    0.5144F, 0.3492F, 0.2276F,  0.1981F,  0.1511F,  0.198F,   0.2652F,  0.08428F,
    0.1544F, 0.1367F, 0.09516F, 0.1386F,  0.2166F,  0.0344F,  0.1113F,  0.1167F,
    0.08778F, 0.126F, 0.1239F,  0.06254F, 0.08562F, 0.08973F, 0.07527F, 0.08267F};

class MfccStream : public SpeakerEmbeddingStream {
 public:
  void acceptWaveform(const std::vector<float>& samples) override {
    pcm.reserve(pcm.size() + samples.size());
    for (float s : samples) {
      // Clamping first keeps loud input from overflowing 16 bits: 1.5 becomes 32767, -1.0 becomes
      // -32767 and 0.5 becomes 16384.
      pcm.push_back(static_cast<int16>(std::lround(std::clamp(s, -1.0F, 1.0F) * 32767.0F)));
    }
  }
  void inputFinished() override { finished = true; }

  std::vector<int16> pcm;
  bool finished = false;
};

}  // namespace

// Owns the sphinxbase front end, which stays null until the extractor's constructor has created
// it.
struct MfccSpeakerEmbeddingExtractor::FrontEnd {
  fe_t* fe = nullptr;
  ~FrontEnd() {
    if (fe) fe_free(fe);
  }

  // Runs the whole recording as one utterance and returns a row of kCepstra values per frame. The
  // front end writes through row pointers into one block that each pass reuses, so take copies the
  // rows out before the next pass.
  std::vector<std::vector<float>> cepstra(const std::vector<int16>& pcm) {
    std::vector<std::vector<float>> frames;
    if (fe_start_utt(fe) < 0) throw StateError(QStringLiteral("The cepstral front end could not start"));
    constexpr int32 kBlock = 256;
    std::vector<mfcc_t> block(static_cast<size_t>(kBlock) * kCepstra);
    std::vector<mfcc_t*> rows(kBlock);
    for (int32 i = 0; i < kBlock; ++i) rows[static_cast<size_t>(i)] = block.data() + static_cast<size_t>(i) * kCepstra;
    const int16* at = pcm.data();
    size_t left = pcm.size();
    auto take = [&](int32 count) {
      for (int32 i = 0; i < count; ++i) frames.emplace_back(rows[static_cast<size_t>(i)], rows[static_cast<size_t>(i)] + kCepstra);
    };
    while (left > 0) {
      // Goes in as the room in the block and comes back as the number of frames written; the call
      // also advances `at` and lowers `left`.
      int32 count = kBlock;
      if (fe_process_frames(fe, &at, &left, rows.data(), &count, nullptr) < 0) {
        throw StateError(QStringLiteral("The cepstral front end refused the audio"));
      }
      take(count);
      // A pass without a frame ends the loop, which could otherwise spin on samples that yield
      // nothing.
      if (count == 0) break;
    }
    int32 last = 0;
    std::vector<mfcc_t> tail(kCepstra);
    // Ending the utterance can flush one more frame from samples still buffered.
    fe_end_utt(fe, tail.data(), &last);
    if (last > 0) frames.emplace_back(tail.begin(), tail.end());
    return frames;
  }
};

MfccSpeakerEmbeddingExtractor::MfccSpeakerEmbeddingExtractor() : frontEnd_(std::make_shared<FrontEnd>()) {
  const SphinxSetUpLock setUp;
  cmd_ln_t* config = cmd_ln_init(nullptr, fe_get_args(), TRUE, "-samprate", "16000", "-ncep", "13", "-warp_params",
                                  kNoFrequencyWarp, nullptr);
  if (!config) throw StateError(QStringLiteral("The cepstral front end could not be configured"));
  // The front end holds a reference of its own to the configuration.
  frontEnd_->fe = fe_init_auto_r(config);
  // Released before the check below, so that the failure path does not leak it.
  cmd_ln_free_r(config);
  if (!frontEnd_->fe) throw StateError(QStringLiteral("The cepstral front end could not be created"));
}

MfccSpeakerEmbeddingExtractor::~MfccSpeakerEmbeddingExtractor() = default;

std::unique_ptr<SpeakerEmbeddingStream> MfccSpeakerEmbeddingExtractor::createStream() {
  return std::make_unique<MfccStream>();
}

// The minimum is 500 * 160 + 250 = 80250 samples, slightly over five seconds at 16 kHz. The cast
// requires a stream made by createStream.
bool MfccSpeakerEmbeddingExtractor::isReady(const SpeakerEmbeddingStream& stream) const {
  const auto& s = static_cast<const MfccStream&>(stream);
  // One frame per 10 ms after the first 25 ms window.
  return s.finished && static_cast<std::int64_t>(s.pcm.size()) >= static_cast<std::int64_t>(kMinFrames) * 160 + 250;
}

namespace {
// Means fill places 0 to 11 and deviations 12 to 23, the order the reference tables use. No frames
// give all zeros.
std::vector<float> cepstralStatistics(const std::vector<std::vector<float>>& cepstra) {
  std::vector<float> stats(MfccSpeakerEmbeddingExtractor::kDimension, 0.0F);
  if (cepstra.empty()) return stats;
  // The louder half of the frames carries the voice; the rest is breath and pauses.
  std::vector<float> energies;
  energies.reserve(cepstra.size());
  for (const auto& frame : cepstra) energies.push_back(frame[0]);
  std::vector<float> sorted = energies;
  // Works on a copy because energies must stay in frame order for the loop below. With energies 1,
  // 4, 2, 3 the element at index 2 is 3, so the frames with 4 and 3 are kept.
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2), sorted.end());
  const float median = sorted[sorted.size() / 2];

  constexpr int kCoefficients = kCepstra - 1;
  std::array<double, kCoefficients> sum{}, sumSq{};
  int used = 0;
  for (size_t t = 0; t < cepstra.size(); ++t) {
    // The median is itself one of the energies, so at least one frame passes and `used` is not
    // zero in the divisions.
    if (energies[t] < median) continue;
    ++used;
    for (int k = 0; k < kCoefficients; ++k) {
      const double c = cepstra[t][static_cast<size_t>(k + 1)];
      sum[static_cast<size_t>(k)] += c;
      sumSq[static_cast<size_t>(k)] += c * c;
    }
  }
  for (int k = 0; k < kCoefficients; ++k) {
    const auto i = static_cast<size_t>(k);
    const double mean = sum[i] / used;
    stats[i] = static_cast<float>(mean);
    // Rounding can push the variance of a nearly constant coefficient just below zero, and its
    // root would be NaN. For values 1 and 3 the mean is 2 and the deviation sqrt(10 / 2 - 4) = 1.
    stats[i + kCoefficients] = static_cast<float>(std::sqrt(std::max(0.0, sumSq[i] / used - mean * mean)));
  }
  return stats;
}

}  // namespace

// Skips the length check of compute, so short speech is accepted here.
std::vector<float> MfccSpeakerEmbeddingExtractor::statistics(const std::vector<float>& samples) {
  MfccStream stream;
  stream.acceptWaveform(samples);
  return cepstralStatistics(frontEnd_->cepstra(stream.pcm));
}

std::vector<float> MfccSpeakerEmbeddingExtractor::compute(SpeakerEmbeddingStream& stream) {
  auto& s = static_cast<MfccStream&>(stream);
  if (!isReady(s)) throw StateError(QStringLiteral("An embedding needs five seconds of finished input"));
  std::vector<float> stats = cepstralStatistics(frontEnd_->cepstra(s.pcm));
  // A first statistic of 0.8201 becomes (0.8201 - 0.3057) / 0.5144 = 1, one spread above the mean
  // voice.
  for (size_t i = 0; i < stats.size(); ++i) stats[i] = (stats[i] - kReferenceMean[i]) / kReferenceScale[i];
  return l2Normalize(std::move(stats));
}

}  // namespace brenk::speech
