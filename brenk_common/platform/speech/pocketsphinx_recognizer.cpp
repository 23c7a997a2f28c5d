#include "brenk_common/platform/speech/pocketsphinx_recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <utility>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/speech/webrtc_frame_classifier.h"

namespace brenk::speech {

namespace {

constexpr double kFrameSeconds = 0.01;

class PocketsphinxStream : public RecognitionStream {
 public:
  PocketsphinxStream(const RecognizerSettings& settings, ps_decoder_t* decoder)
      : settings_(settings), decoder_(decoder), voice_(0.2) {
    start();
  }
  ~PocketsphinxStream() override {
    if (inUtterance_) ps_end_utt(decoder_);
    ps_free(decoder_);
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
      text_ = hypothesis();
    }
  }

  QString text() const { return text_; }
  bool endpoint() const { return endpoint_; }

  void reset() {
    if (inUtterance_) ps_end_utt(decoder_);
    inUtterance_ = false;
    start();
  }

 private:
  void start() {
    if (ps_start_utt(decoder_) < 0) throw StateError(QStringLiteral("The recogniser could not start an utterance"));
    inUtterance_ = true;
    endpoint_ = false;
    text_.clear();
    pending_.clear();
    utteranceSeconds_ = 0;
    trailingSilence_ = 0;
  }

  QString hypothesis() const {
    int32 score = 0;
    const char* hyp = ps_get_hyp(decoder_, &score);
    return hyp ? QString::fromUtf8(hyp).trimmed() : QString();
  }

  void acceptFrame(const int16* frame) {
    ps_process_raw(decoder_, frame, WebrtcFrameClassifier::kFrameSamples, FALSE, FALSE);
    const bool speech = voice_.isSpeech(frame);
    utteranceSeconds_ += kFrameSeconds;
    trailingSilence_ = speech ? 0 : trailingSilence_ + kFrameSeconds;
    constexpr double kEps = 1e-9;
    bool ended = trailingSilence_ >= settings_.rule1MinTrailingSilence - kEps ||
                 utteranceSeconds_ >= settings_.rule3MinUtteranceLength - kEps;
    // The hypothesis costs a search of the lattice: it is asked for only when the rule that
    // needs it could end the utterance.
    if (!ended && trailingSilence_ >= settings_.rule2MinTrailingSilence - kEps) ended = !hypothesis().isEmpty();
    if (!ended) return;
    ps_end_utt(decoder_);
    inUtterance_ = false;
    text_ = hypothesis();
    endpoint_ = true;
  }

  RecognizerSettings settings_;
  ps_decoder_t* decoder_;
  WebrtcFrameClassifier voice_;
  std::vector<int16> pending_;
  bool inUtterance_ = false;
  bool endpoint_ = false;
  QString text_;
  double utteranceSeconds_ = 0;
  double trailingSilence_ = 0;
};

}  // namespace

PocketsphinxRecognizer::PocketsphinxRecognizer(const RecognizerSettings& settings) : settings_(settings) {
  const QDir dir(settings.modelDir);
  for (const QString& part : {QStringLiteral("en-us"), QStringLiteral("cmudict-en-us.dict"), QStringLiteral("en-us.lm.bin")}) {
    if (!QFileInfo::exists(dir.filePath(part))) {
      throw StateError(QStringLiteral("The speech model folder %1 has no %2").arg(settings.modelDir, part));
    }
  }
  // The models are loaded here, so a folder that does not load fails the creation; the first
  // stream takes this decoder, later ones load their own.
  spare_ = loadDecoder();
}

PocketsphinxRecognizer::~PocketsphinxRecognizer() {
  if (spare_) ps_free(spare_);
}

std::unique_ptr<RecognitionStream> PocketsphinxRecognizer::createStream() {
  ps_decoder_t* decoder = spare_ ? std::exchange(spare_, nullptr) : loadDecoder();
  return std::make_unique<PocketsphinxStream>(settings_, decoder);
}

ps_decoder_t* PocketsphinxRecognizer::loadDecoder() const {
  const QDir dir(settings_.modelDir);
  const QByteArray hmm = QFile::encodeName(dir.filePath(QStringLiteral("en-us")));
  const QByteArray dict = QFile::encodeName(dir.filePath(QStringLiteral("cmudict-en-us.dict")));
  const QByteArray lm = QFile::encodeName(dir.filePath(QStringLiteral("en-us.lm.bin")));
  err_set_logfp(nullptr);
  cmd_ln_t* config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-dict", dict.constData(), "-lm",
                                 lm.constData(), "-logfn", "/dev/null", nullptr);
  if (!config) throw StateError(QStringLiteral("The recogniser could not be configured"));
  ps_decoder_t* decoder = ps_init(config);
  cmd_ln_free_r(config);
  if (!decoder) throw StateError(QStringLiteral("The recogniser could not load its models from %1").arg(settings_.modelDir));
  return decoder;
}

QString PocketsphinxRecognizer::resultText(const RecognitionStream& stream) const {
  return static_cast<const PocketsphinxStream&>(stream).text();
}

bool PocketsphinxRecognizer::isEndpoint(const RecognitionStream& stream) const {
  return static_cast<const PocketsphinxStream&>(stream).endpoint();
}

void PocketsphinxRecognizer::reset(RecognitionStream& stream) { static_cast<PocketsphinxStream&>(stream).reset(); }

}  // namespace brenk::speech
