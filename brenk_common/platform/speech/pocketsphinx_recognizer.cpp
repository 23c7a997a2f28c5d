#include "brenk_common/platform/speech/pocketsphinx_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/ckd_alloc.h>
#include <sphinxbase/ngram_model.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/speech/sphinx_set_up_lock.h"
#include "brenk_common/platform/speech/webrtc_frame_classifier.h"
#include "build_settings.h"

namespace brenk::speech {

namespace {

constexpr double kFrameSeconds = 0.01;

// pocketsphinx's own language weights of its three passes: the later passes keep these ratios
// to the first pass's weight.
constexpr double kDefaultLanguageWeight = 6.5;
constexpr double kDefaultFlatLanguageWeight = 8.5;
constexpr double kDefaultBestPathLanguageWeight = 9.5;

const char* const kDomainLexicon = "domain.dict";
const char* const kDomainLanguageModel = "domain.lm";
const char* const kDomainVocabulary = "vocabulary.dict";

// Loading a decoder takes a second or more of a busy core, most of it in a few long steps: when
// the thread doing it is asked to stop (the program quits), the load gives up between them
// rather than keep the quit waiting for models nobody will use.
void stopLoadingIfTheThreadStops() {
  if (QThread::currentThread()->isInterruptionRequested()) {
    throw StateError(QStringLiteral("The recogniser's models were not loaded: their thread is stopping"));
  }
}

class PocketsphinxStream : public RecognitionStream {
 public:
  // The first decoder is the stream's; with more (each warping the front end by its own factor),
  // the stream hears its first utterance with every one and keeps the one whose best path
  // scores highest.
  PocketsphinxStream(const RecognizerSettings& settings, std::vector<ps_decoder_t*> decoders)
      : settings_(settings), decoders_(std::move(decoders)), voice_(0.2) {
    start();
  }
  ~PocketsphinxStream() override {
    for (ps_decoder_t* decoder : decoders_) {
      if (inUtterance_) ps_end_utt(decoder);
      ps_free(decoder);
    }
  }

  void acceptWaveform(const std::vector<float>& samples) override {
    if (endpoint_) return;  // the utterance is over until the stream is reset
    for (float s : samples) {
      pending_.push_back(static_cast<int16>(std::lround(std::clamp(s, -1.0F, 1.0F) * 32767.0F)));
    }
    size_t at = 0;
    for (; at + WebrtcFrameClassifier::kFrameSamples <= pending_.size() && !endpoint_;
         at += WebrtcFrameClassifier::kFrameSamples) {
      acceptFrame(pending_.data() + at);
    }
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
    if (endpoint_) {
      pending_.clear();
    } else {
      text_ = hypothesis(decoders_.front());
    }
  }

  QString text() const { return text_; }
  bool endpoint() const { return endpoint_; }

  void reset() {
    endUtterance();
    start();
  }

 private:
  void start() {
    for (ps_decoder_t* decoder : decoders_) {
      if (ps_start_utt(decoder) < 0) throw StateError(QStringLiteral("The recogniser could not start an utterance"));
    }
    inUtterance_ = true;
    endpoint_ = false;
    text_.clear();
    pending_.clear();
    utteranceSeconds_ = 0;
    trailingSilence_ = 0;
  }

  void endUtterance() {
    if (!inUtterance_) return;
    for (ps_decoder_t* decoder : decoders_) ps_end_utt(decoder);
    inUtterance_ = false;
  }

  static QString hypothesis(ps_decoder_t* decoder, int32* score = nullptr) {
    int32 ignored = 0;
    const char* hyp = ps_get_hyp(decoder, score ? score : &ignored);
    return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
  }

  // Of the decoders that heard words, the one whose best path scores highest stays and the
  // others are freed; when none heard any, all stay for the next utterance.
  void keepBestDecoder() {
    if (decoders_.size() < 2) return;
    size_t best = decoders_.size();
    int32 bestScore = 0;
    for (size_t i = 0; i < decoders_.size(); ++i) {
      int32 score = 0;
      if (hypothesis(decoders_[i], &score).isEmpty()) continue;
      if (best == decoders_.size() || score > bestScore) {
        best = i;
        bestScore = score;
      }
    }
    if (best == decoders_.size()) return;
    std::swap(decoders_.front(), decoders_[best]);
    for (size_t i = 1; i < decoders_.size(); ++i) ps_free(decoders_[i]);
    decoders_.resize(1);
  }

  void acceptFrame(const int16* frame) {
    for (ps_decoder_t* decoder : decoders_) ps_process_raw(decoder, frame, WebrtcFrameClassifier::kFrameSamples, FALSE, FALSE);
    const bool speech = voice_.isSpeech(frame);
    utteranceSeconds_ += kFrameSeconds;
    trailingSilence_ = speech ? 0 : trailingSilence_ + kFrameSeconds;
    constexpr double kEps = 1e-9;
    bool ended = trailingSilence_ >= settings_.rule1MinTrailingSilence - kEps ||
                 utteranceSeconds_ >= settings_.rule3MinUtteranceLength - kEps;
    // The hypothesis costs a search of the lattice: it is asked for only when the rule that
    // needs it could end the utterance.
    if (!ended && trailingSilence_ >= settings_.rule2MinTrailingSilence - kEps) ended = !hypothesis(decoders_.front()).isEmpty();
    if (!ended) return;
    endUtterance();
    keepBestDecoder();
    text_ = hypothesis(decoders_.front());
    endpoint_ = true;
  }

  RecognizerSettings settings_;
  std::vector<ps_decoder_t*> decoders_;
  WebrtcFrameClassifier voice_;
  std::vector<int16> pending_;
  bool inUtterance_ = false;
  bool endpoint_ = false;
  QString text_;
  double utteranceSeconds_ = 0;
  double trailingSilence_ = 0;
};

}  // namespace

// Tuned on the tuning half of the dictation set (bench_speech_dictation).
RecognizerTuning RecognizerTuning::forDomain() {
  RecognizerTuning tuning;
  tuning.domainModelDir = QString::fromUtf8(build_settings::kSpeechDomainModelDir);
  tuning.domainWeight = 0.8;
  tuning.languageWeight = 9;
  tuning.wordInsertionPenalty = 3;
  // A voice the acoustic model fits badly keeps its right path only in a wider beam.
  tuning.beam = 1e-60;
  tuning.noiseRemoval = false;
  // The same voices lose fewer words when more of each codebook's Gaussians are scored.
  tuning.topGaussians = 8;
  // The wide beam keeps many HMMs where the audio fits nothing well; keeping at most the best
  // 7000 of them a frame cuts that cost while the dictation's words stay as heard.
  tuning.maxHmmsPerFrame = 7000;
  // No warp factors to try: a second decoder doubles the load, the free and the first
  // utterance's decoding, and a quit during a recording then waits for them.
  return tuning;
}

PocketsphinxRecognizer::PocketsphinxRecognizer(const RecognizerSettings& settings, RecognizerTuning tuning)
    : settings_(settings), tuning_(std::move(tuning)) {
  const QDir dir(settings.modelDir);
  for (const QString& part : {QStringLiteral("en-us"), QStringLiteral("cmudict-en-us.dict"), QStringLiteral("en-us.lm.bin")}) {
    if (!QFileInfo::exists(dir.filePath(part))) {
      throw StateError(QStringLiteral("The speech model folder %1 has no %2").arg(settings.modelDir, part));
    }
  }
  if (!tuning_.domainModelDir.isEmpty()) {
    const QDir domain(tuning_.domainModelDir);
    for (const char* part : {kDomainLexicon, kDomainLanguageModel, kDomainVocabulary}) {
      if (!QFileInfo::exists(domain.filePath(QLatin1String(part)))) {
        throw StateError(QStringLiteral("The speech domain model folder %1 has no %2").arg(tuning_.domainModelDir, QLatin1String(part)));
      }
    }
  }
  // The models are loaded here, so a folder that does not load fails the creation; the first
  // stream takes this decoder, later ones load their own.
  spare_ = loadDecoder(tuning_.warpFactor);
}

PocketsphinxRecognizer::~PocketsphinxRecognizer() {
  if (spare_) ps_free(spare_);
}

std::unique_ptr<RecognitionStream> PocketsphinxRecognizer::createStream() {
  std::vector<ps_decoder_t*> decoders;
  try {
    decoders.push_back(spare_ ? std::exchange(spare_, nullptr) : loadDecoder(tuning_.warpFactor));
    for (double factor : tuning_.speakerWarpFactors) {
      if (factor != tuning_.warpFactor) decoders.push_back(loadDecoder(factor));
    }
    return std::make_unique<PocketsphinxStream>(settings_, decoders);
  } catch (...) {
    for (ps_decoder_t* decoder : decoders) ps_free(decoder);
    throw;
  }
}

ps_decoder_t* PocketsphinxRecognizer::loadDecoder(double warpFactor) const {
  const QDir dir(settings_.modelDir);
  const QByteArray hmm = QFile::encodeName(dir.filePath(QStringLiteral("en-us")));
  // With a domain model the search knows only the words of its vocabulary.
  const bool withDomain = !tuning_.domainModelDir.isEmpty();
  const QByteArray dict = QFile::encodeName(withDomain ? QDir(tuning_.domainModelDir).filePath(QLatin1String(kDomainVocabulary))
                                                       : dir.filePath(QStringLiteral("cmudict-en-us.dict")));
  const QByteArray lm = QFile::encodeName(dir.filePath(QStringLiteral("en-us.lm.bin")));
  stopLoadingIfTheThreadStops();
  const SphinxSetUpLock setUp;
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(), nullptr);
  if (!config) throw StateError(QStringLiteral("The recogniser could not be configured"));
  const double weightRatio = tuning_.languageWeight / kDefaultLanguageWeight;
  cmd_ln_set_float_r(config, "-lw", tuning_.languageWeight);
  cmd_ln_set_float_r(config, "-fwdflatlw", kDefaultFlatLanguageWeight * weightRatio);
  cmd_ln_set_float_r(config, "-bestpathlw", kDefaultBestPathLanguageWeight * weightRatio);
  cmd_ln_set_float_r(config, "-wip", tuning_.wordInsertionPenalty);
  cmd_ln_set_float_r(config, "-beam", tuning_.beam);
  cmd_ln_set_float_r(config, "-pbeam", tuning_.phoneBeam);
  cmd_ln_set_float_r(config, "-wbeam", tuning_.wordBeam);
  cmd_ln_set_float_r(config, "-lpbeam", tuning_.lastPhoneBeam);
  cmd_ln_set_int32_r(config, "-maxhmmpf", tuning_.maxHmmsPerFrame);
  cmd_ln_set_int32_r(config, "-maxwpf", tuning_.maxWordExitsPerFrame);
  cmd_ln_set_int32_r(config, "-ds", tuning_.frameDownsampling);
  cmd_ln_set_int32_r(config, "-pl_window", tuning_.phoneLookaheadFrames);
  cmd_ln_set_boolean_r(config, "-fwdflat", tuning_.flatPass);
  cmd_ln_set_boolean_r(config, "-bestpath", tuning_.bestPathPass);
  cmd_ln_set_boolean_r(config, "-remove_noise", tuning_.noiseRemoval);
  cmd_ln_set_int32_r(config, "-topn", tuning_.topGaussians);
  const QByteArray warp = warpFactor == 1.0 ? QByteArray(kNoFrequencyWarp) : QByteArray::number(warpFactor);
  cmd_ln_set_str_r(config, "-warp_type", "inverse_linear");
  cmd_ln_set_str_r(config, "-warp_params", warp.constData());
  // Without a domain model the general one is the decoder's own; with one, the interpolated
  // pair is set up once the decoder has loaded its dictionary.
  if (!withDomain) cmd_ln_set_str_r(config, "-lm", lm.constData());
  ps_decoder_t* decoder = ps_init(config);
  if (!decoder) {
    cmd_ln_free_r(config);
    throw StateError(QStringLiteral("The recogniser could not load its models from %1").arg(settings_.modelDir));
  }
  try {
    if (withDomain) loadDomainModel(decoder, config);
  } catch (...) {
    ps_free(decoder);
    cmd_ln_free_r(config);
    throw;
  }
  cmd_ln_free_r(config);
  return decoder;
}

void PocketsphinxRecognizer::loadDomainModel(ps_decoder_t* decoder, cmd_ln_t* config) const {
  const QDir dir(tuning_.domainModelDir);
  // The lexicon's words join the dictionary before any search is made, so the search that the
  // language models make below knows them. A word the dictionary already has keeps its own.
  QFile lexicon(dir.filePath(QLatin1String(kDomainLexicon)));
  if (!lexicon.open(QIODevice::ReadOnly)) throw StateError(QStringLiteral("%1 could not be read").arg(lexicon.fileName()));
  int lineNumber = 0;
  while (!lexicon.atEnd()) {
    ++lineNumber;
    const QByteArray line = lexicon.readLine().simplified();
    if (line.isEmpty()) continue;
    const qsizetype space = line.indexOf(' ');
    const QByteArray word = line.left(space);
    const QByteArray phones = line.mid(space + 1);
    if (space <= 0) throw FormatError(QStringLiteral("Line %1 of %2 has no pronunciation").arg(lineNumber).arg(lexicon.fileName()));
    if (char* known = ps_lookup_word(decoder, word.constData())) {
      ckd_free(known);
      continue;
    }
    if (ps_add_word(decoder, word.constData(), phones.constData(), FALSE) < 0) {
      throw FormatError(QStringLiteral("The pronunciation on line %1 of %2 is not in the acoustic model's phone set")
                            .arg(lineNumber)
                            .arg(lexicon.fileName()));
    }
  }

  const QByteArray generalPath = QFile::encodeName(QDir(settings_.modelDir).filePath(QStringLiteral("en-us.lm.bin")));
  const QByteArray domainPath = QFile::encodeName(dir.filePath(QLatin1String(kDomainLanguageModel)));
  logmath_t* logMath = ps_get_logmath(decoder);
  ngram_model_t* general = ngram_model_read(config, generalPath.constData(), NGRAM_AUTO, logmath_retain(logMath));
  ngram_model_t* domain = ngram_model_read(config, domainPath.constData(), NGRAM_ARPA, logmath_retain(logMath));
  ngram_model_t* models[] = {general, domain};
  char generalName[] = "general";
  char domainName[] = "domain";
  char* names[] = {generalName, domainName};
  const float32 weights[] = {static_cast<float32>(1 - tuning_.domainWeight), static_cast<float32>(tuning_.domainWeight)};
  // The set and then the search hold references of their own.
  ngram_model_t* interpolated = general && domain ? ngram_model_set_init(config, models, names, weights, 2) : nullptr;
  if (general) ngram_model_free(general);
  if (domain) ngram_model_free(domain);
  if (!interpolated) throw StateError(QStringLiteral("The recogniser could not load the language models"));
  try {
    stopLoadingIfTheThreadStops();  // before the search, the longest step
  } catch (...) {
    ngram_model_free(interpolated);
    throw;
  }
  const bool searching = ps_set_lm(decoder, "assessor", interpolated) == 0 && ps_set_search(decoder, "assessor") == 0;
  ngram_model_free(interpolated);
  if (!searching) throw StateError(QStringLiteral("The recogniser could not search with the domain model"));
}

QString PocketsphinxRecognizer::resultText(const RecognitionStream& stream) const {
  return static_cast<const PocketsphinxStream&>(stream).text();
}

bool PocketsphinxRecognizer::isEndpoint(const RecognitionStream& stream) const {
  return static_cast<const PocketsphinxStream&>(stream).endpoint();
}

void PocketsphinxRecognizer::reset(RecognitionStream& stream) { static_cast<PocketsphinxStream&>(stream).reset(); }

}  // namespace brenk::speech
