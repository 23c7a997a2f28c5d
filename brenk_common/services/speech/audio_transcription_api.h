#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

namespace brenk {

// Sends recorded speech to the service's language-model gateway ("/v1/audio/transcriptions")
// and gives back its text. The token and the user id are asked for at every call.
class AudioTranscriptionApi {
 public:
  using TextGetter = std::function<QCoro::Task<std::optional<QString>>()>;

  AudioTranscriptionApi(TextGetter accessToken, TextGetter userId,
                        std::chrono::milliseconds replyStartLimit = std::chrono::seconds(30),
                        std::optional<QString> apiBaseUrl = std::nullopt);

  // The transcript of 16 kHz samples, trimmed; empty for no samples or when the request fails
  // (which is logged). Only the token and the user id fail the call: a missing or blank user id
  // raises "User UID is required for audio transcription usage attribution" before any request.
  QCoro::Task<QString> transcribe(std::vector<float> samples) const;

  // A 16 kHz mono 16-bit WAV of the samples, each clamped to [-1, 1] (NaN as 1) and scaled by
  // 32767, rounded half away from zero.
  static QByteArray buildWavBytes(const std::vector<float>& samples);

 private:
  TextGetter accessToken_;
  TextGetter userId_;
  std::chrono::milliseconds replyStartLimit_;
  std::optional<QString> apiBaseUrl_;
};

}  // namespace brenk
