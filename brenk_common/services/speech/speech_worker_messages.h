#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <optional>
#include <variant>
#include <vector>

namespace brenk::speech {

// Messages between the speech service and its worker thread. Each is a value copied when sent;
// `type` is the message's name on the channel.

struct InitRequest {
  static constexpr const char* type = "init";
  QString speakerDir;
  QString vadDir;
  std::optional<QString> asrDir;  // no recogniser without it
};

struct StartSessionRequest {
  static constexpr const char* type = "startSession";
  bool continueSession = false;
  bool enableOnDeviceAsr = false;
};

struct AudioRequest {
  static constexpr const char* type = "audio";
  QByteArray data;  // 16-bit signed little-endian PCM, mono, 16 kHz
};

struct StopRequest {
  static constexpr const char* type = "stop";
};

struct ClearSessionRequest {
  static constexpr const char* type = "clearSession";
};

struct DisposeRequest {
  static constexpr const char* type = "dispose";
};

using SpeechWorkerRequest =
    std::variant<InitRequest, StartSessionRequest, AudioRequest, StopRequest, ClearSessionRequest, DisposeRequest>;

struct InitComplete {
  static constexpr const char* type = "initComplete";
  bool success = false;
  QString error;  // only when !success: the failure's text
};

struct TranscriptUpdate {
  static constexpr const char* type = "transcriptUpdate";
  QString text;
  bool isPartial = false;
  QString speaker;
  double startTime = 0;  // seconds
};

struct VadSegment {
  static constexpr const char* type = "vadSegment";
  std::vector<float> samples;
  QString speaker;
  double startTime = 0;  // seconds
};

struct StopComplete {
  static constexpr const char* type = "stopComplete";
  QMap<QString, QString> speakerMergeMap;
};

// A handler failed; the worker goes on.
struct WorkerError {
  static constexpr const char* type = "error";
  QString message;    // the failure's text
  QString errorType;  // the kind of failure
};

using SpeechWorkerReply = std::variant<InitComplete, TranscriptUpdate, VadSegment, StopComplete, WorkerError>;

// The channel name of a message.
template <typename Variant>
QString messageType(const Variant& message) {
  return std::visit([](const auto& m) { return QString::fromLatin1(std::decay_t<decltype(m)>::type); }, message);
}

}  // namespace brenk::speech
