#pragma once

#include <QString>
#include <vector>

#include "brenk_common/platform/speech/speech_runtime.h"

struct cmd_ln_s;
struct ps_decoder_s;

namespace brenk::speech {

// How the decoder weighs what it hears against what it expects. Value-initialised it is the
// general US English model alone with pocketsphinx's own settings; `forDomain()` adds the
// assessors' domain model with the settings tuned on the dictation set.
struct RecognizerTuning {
  // The domain model's folder: "vocabulary.dict", the general dictionary's entries of the words
  // the search knows (the general model's most probable ones and the domain's), read in its
  // place; "domain.dict", pronunciations (cmudict's phone set) of words the general dictionary
  // lacks and variants of some it has, loaded beside it; and "domain.lm", an ARPA trigram model
  // interpolated with the general one. Empty: the general model alone with its whole dictionary.
  QString domainModelDir;
  double domainWeight = 0;  // the domain model's share of the interpolated probability
  // The language weight of the first pass; the later passes keep pocketsphinx's ratio to it.
  double languageWeight = 6.5;
  double wordInsertionPenalty = 0.65;
  double beam = 1e-48;       // HMMs kept, against the best one
  double phoneBeam = 1e-48;  // phone transitions made, against the best HMM
  double wordBeam = 7e-29;   // word exits kept, against the best one
  double lastPhoneBeam = 1e-40;  // HMMs of words' last phones kept, against the best HMM
  int maxHmmsPerFrame = 30000;    // the most HMMs kept in a frame (-1: no limit)
  int maxWordExitsPerFrame = -1;  // the most distinct words leaving a frame (-1: no limit)
  // Acoustic scores are computed in one frame of this many and reused in the others.
  int frameDownsampling = 1;
  // Frames of the phone loop's look-ahead that prune the first pass's word entries (0: none).
  int phoneLookaheadFrames = 5;
  // The second pass (a flat-lexicon search over the first pass's words) and the third (the best
  // path through the word lattice) of the final hypothesis.
  bool flatPass = true;
  bool bestPathPass = true;
  // The front end's spectral noise subtraction, on by pocketsphinx's default. On formant-
  // synthesised voices it takes speech for noise and words are lost.
  bool noiseRemoval = true;
  int topGaussians = 4;  // Gaussians of each codebook scored per frame
  // The front end's inverse-linear frequency warp (pocketsphinx's -warp_params): a factor other
  // than 1 moves the mel filters, fitting a voice whose formants sit higher or lower than the
  // acoustic model's speakers'.
  double warpFactor = 1.0;
  // Other factors a stream tries on the speaker's first utterance: it is heard with a decoder
  // for each as well as with `warpFactor`'s, and the decoder whose best path scores highest
  // is kept for the rest of the stream (a choice of the speaker's vocal tract length from
  // what is heard). Until that utterance ends, every frame is decoded once per factor.
  std::vector<double> speakerWarpFactors;

  // The tuned settings with the domain model this build made.
  static RecognizerTuning forDomain();
};

// Streaming recognition with pocketsphinx and its US English models, read from the folder of
// the settings: the acoustic model "en-us/", the dictionary "cmudict-en-us.dict" and the
// language model "en-us.lm.bin", with the tuning's domain model when it names one. The result is
// the decoder's current hypothesis; an endpoint (by the settings' rules, on the voice activity of
// 10 ms frames) ends the utterance, and its text is then the final hypothesis until the stream
// is reset.
class PocketsphinxRecognizer : public StreamingRecognizer {
 public:
  PocketsphinxRecognizer(const RecognizerSettings& settings, RecognizerTuning tuning);
  ~PocketsphinxRecognizer() override;

  std::unique_ptr<RecognitionStream> createStream() override;
  // Audio is decoded as it is fed, so a stream never waits for decode().
  bool isReady(const RecognitionStream&) const override { return false; }
  void decode(RecognitionStream&) override {}
  QString resultText(const RecognitionStream& stream) const override;
  bool isEndpoint(const RecognitionStream& stream) const override;
  void reset(RecognitionStream& stream) override;

 private:
  ps_decoder_s* loadDecoder(double warpFactor) const;
  void loadDomainModel(ps_decoder_s* decoder, cmd_ln_s* config) const;

  RecognizerSettings settings_;
  RecognizerTuning tuning_;
  ps_decoder_s* spare_ = nullptr;
};

}  // namespace brenk::speech
