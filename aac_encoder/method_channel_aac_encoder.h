#pragma once

#include "aac_encoder/aac_encoder_platform.h"
#include "method_channel/binary_messenger.h"
#include "method_channel/encodable_value.h"

namespace kestrova {

inline constexpr const char* kAacEncoderChannel = "com.brenk.aac_encoder";

// Each operation is one call on the channel "com.brenk.aac_encoder" with the standard method
// codec, completing when the plugin has answered.
class MethodChannelAacEncoder : public AacEncoderPlatform {
 public:
  // `messenger` null: the program's plugin host (encoderPluginHost) at the time of each call;
  // with none, every call fails as not implemented.
  explicit MethodChannelAacEncoder(brenk::channel::BinaryMessenger* messenger = nullptr) : messenger_(messenger) {}

  QCoro::Task<> start(QString outputPath, int sampleRate, int channels, int bitRate) override;
  QCoro::Task<> appendPcm(QByteArray bytes) override;
  QCoro::Task<> pause() override;
  QCoro::Task<> flush() override;
  QCoro::Task<> resume() override;
  QCoro::Task<> resumePath(QString wavPath, int sampleRate, int channels, int bitRate) override;
  QCoro::Task<> finalizePath(QString m4aPath, QString wavPath, int sampleRate, int channels, int bitRate) override;
  QCoro::Task<> cancel() override;

 private:
  QCoro::Task<> call(std::string method, brenk::channel::EncodableValue arguments);
  brenk::channel::BinaryMessenger* messenger_;
};

}  // namespace kestrova
