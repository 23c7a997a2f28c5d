#pragma once

#include <memory>
#include <optional>

#include "brenk_common/services/speech/native_speech_backend.h"
#include "method_channel/event_channel.h"
#include "method_channel/method_channel.h"

namespace kestrova {

inline constexpr const char* kAppleSpeechChannel = "kestrova/apple_speech";
inline constexpr const char* kAppleSpeechEventChannel = "kestrova/apple_speech/events";

// The program's side of the native speech transcriber of Apple platforms, over the method
// channel "kestrova/apple_speech" and the event channel "kestrova/apple_speech/events". Nothing
// answers them on this platform, so the backend reports itself unavailable.
class AppleSpeechBackend : public brenk::NativeSpeechBackend {
  Q_OBJECT

 public:
  // `messenger` null: the program's plugin host (read at every call).
  explicit AppleSpeechBackend(brenk::channel::BinaryMessenger* messenger = nullptr, QObject* parent = nullptr);
  ~AppleSpeechBackend() override;

  // Asked once per run: the answer (false when nothing handles the channel or the platform
  // refuses) is kept for every later call, in every backend.
  QCoro::Task<bool> isAvailable() override;
  QCoro::Task<> start(bool continueSession) override;
  void pushPcm(const QByteArray& chunk) override;
  QCoro::Task<> stop() override;

  // Forgets the kept answer, as at the start of a run.
  static void forgetAvailability();

 private:
  brenk::channel::BinaryMessenger& messenger() const;
  void handleEvent(const brenk::channel::EncodableValue& event);

  brenk::channel::BinaryMessenger* messenger_;
  std::unique_ptr<brenk::channel::EventChannel> events_;
};

}  // namespace kestrova
