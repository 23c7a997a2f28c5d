#pragma once

#include "brenk_common/platform/speech/speech_runtime.h"

struct ps_decoder_s;

namespace brenk::speech {

// Streaming recognition with pocketsphinx and its US English models, read from the folder of
// the settings: the acoustic model "en-us/", the dictionary "cmudict-en-us.dict" and the
// language model "en-us.lm.bin". The result is the decoder's current hypothesis; an endpoint
// (by the settings' rules, on the voice activity of 10 ms frames) ends the utterance, and its
// text is then the final hypothesis until the stream is reset.
class PocketsphinxRecognizer : public StreamingRecognizer {
 public:
  explicit PocketsphinxRecognizer(const RecognizerSettings& settings);
  ~PocketsphinxRecognizer() override;

  std::unique_ptr<RecognitionStream> createStream() override;
  // Audio is decoded as it is fed, so a stream never waits for decode().
  bool isReady(const RecognitionStream&) const override { return false; }
  void decode(RecognitionStream&) override {}
  QString resultText(const RecognitionStream& stream) const override;
  bool isEndpoint(const RecognitionStream& stream) const override;
  void reset(RecognitionStream& stream) override;

 private:
  ps_decoder_s* loadDecoder() const;

  RecognizerSettings settings_;
  ps_decoder_s* spare_ = nullptr;
};

}  // namespace brenk::speech
