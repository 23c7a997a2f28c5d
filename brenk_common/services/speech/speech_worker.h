#pragma once

#include <functional>
#include <memory>

#include "brenk_common/platform/speech/speech_runtime.h"
#include "brenk_common/services/speech/speaker_identification.h"
#include "brenk_common/services/speech/speech_worker_messages.h"

namespace brenk::speech {

// The rules of the speech worker: turns the service's messages into recognition results,
// speech segments with speaker labels and stop replies. Runs on the worker's thread, one
// message at a time; every runtime object is made and freed there.
class SpeechWorker {
 public:
  using Send = std::function<void(SpeechWorkerReply)>;
  SpeechWorker(std::shared_ptr<SpeechRuntime> runtime, Send send);
  ~SpeechWorker();

  // Handles one message; a failure becomes an "error" reply and the worker goes on.
  void handleMessage(const SpeechWorkerRequest& message);

  const SpeakerIdentification& speakers() const { return speakers_; }

 private:
  void handleInit(const InitRequest& message);
  void handleStartSession(const StartSessionRequest& message);
  void handleAudio(const AudioRequest& message);
  void handleStop();
  void handleClearSession();
  void handleDispose();
  void processVadSegments();
  bool recognising() const;
  // Whether the thread handling the message is asked to stop.
  static bool workerThreadStops();
  // Feeds the recogniser and sends what it recognised; `duration` is added to the time line.
  void recognise(const std::vector<float>& samples);

  std::shared_ptr<SpeechRuntime> runtime_;
  Send send_;
  bool runtimeInitialized_ = false;
  std::unique_ptr<VoiceActivityDetector> detector_;
  std::unique_ptr<SpeakerEmbeddingExtractor> extractor_;
  std::unique_ptr<SpeakerEmbeddingManager> manager_;
  std::unique_ptr<StreamingRecognizer> recognizer_;
  std::unique_ptr<RecognitionStream> stream_;
  bool enableOnDeviceAsr_ = false;
  QString lastText_;
  double utteranceStart_ = 0;
  double elapsedSeconds_ = 0;
  SpeakerIdentification speakers_;
};

// 16-bit signed little-endian samples to floats in [-1, 1); an odd last byte is ignored.
std::vector<float> convertPcm16ToFloat32(const QByteArray& pcm);

}  // namespace brenk::speech
