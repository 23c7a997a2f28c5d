/*
 * Sends every encoder operation to the plugin as one method call, and keeps the process-wide
 * current AacEncoderPlatform. The operations pack their arguments into an EncodableValue and go
 * through call, which picks a messenger, opens the channel on it and awaits callMethod. The map
 * keys and method names here must match those that AacEncoderPlugin::handleMethodCall and its
 * helpers look for.
 */
#include "aac_encoder/method_channel_aac_encoder.h"

#include <mutex>

#include "aac_encoder/encoder_plugin_loader.h"
#include "aac_encoder/method_call_task.h"

namespace kestrova {

using brenk::channel::EncodableMap;
using brenk::channel::EncodableValue;

namespace {

// Answers every message as unhandled: the messenger when no plugin host runs.
class NoPluginMessenger : public brenk::channel::BinaryMessenger {
 public:
  // A null pointer with size 0 is the answer PluginHost::send also gives for a channel without a
  // handler. The reply runs before send returns.
  void send(const std::string&, std::vector<uint8_t>, brenk::channel::BinaryReply reply) override {
    if (reply) reply(nullptr, 0);
  }
  void setMessageHandler(const std::string&, brenk::channel::BinaryMessageHandler) override {}
};

// toStdString gives UTF-8, the encoding the plugin checks its paths for.
EncodableValue text(const QString& value) { return EncodableValue(value.toStdString()); }

// Guards the pointer, not the object behind it: a reference from instance() does not keep an
// implementation alive after setInstance has replaced it.
std::mutex instanceMutex;
std::shared_ptr<AacEncoderPlatform>& currentInstance() {
  static std::shared_ptr<AacEncoderPlatform> instance;
  return instance;
}

}  // namespace

AacEncoderPlatform& AacEncoderPlatform::instance() {
  std::lock_guard lock(instanceMutex);
  auto& current = currentInstance();
  // Created on first use, and again after setInstance(null), which is how null restores the
  // method-channel implementation.
  if (!current) current = std::make_shared<MethodChannelAacEncoder>();
  return *current;
}

void AacEncoderPlatform::setInstance(std::shared_ptr<AacEncoderPlatform> platform) {
  std::lock_guard lock(instanceMutex);
  currentInstance() = std::move(platform);
}

QCoro::Task<> MethodChannelAacEncoder::call(std::string method, EncodableValue arguments) {
  static NoPluginMessenger noPlugin;
  // Looked up on every call, so a host started after this object was built is still found.
  brenk::channel::BinaryMessenger* messenger = messenger_ ? messenger_ : encoderPluginHost();
  // The channel lives in this coroutine's frame until the answer is in; callMethod takes it by
  // reference, so this has to be a coroutine that awaits and not a plain forwarder.
  brenk::channel::MethodChannel channel(messenger ? *messenger : noPlugin, kAacEncoderChannel);
  co_await callMethod(channel, std::move(method), std::move(arguments));
}

QCoro::Task<> MethodChannelAacEncoder::start(QString outputPath, int sampleRate, int channels, int bitRate) {
  return call("start", EncodableMap{{"outputPath", text(outputPath)},
                                    {"sampleRate", int32_t{sampleRate}},
                                    {"channels", int32_t{channels}},
                                    {"bitRate", int32_t{bitRate}}});
}

QCoro::Task<> MethodChannelAacEncoder::appendPcm(QByteArray bytes) {
  // The bytes are the whole argument, not a map entry; the plugin rejects anything but a byte
  // array for this method.
  return call("append", std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

QCoro::Task<> MethodChannelAacEncoder::pause() { return call("pause", EncodableValue()); }

QCoro::Task<> MethodChannelAacEncoder::flush() { return call("flush", EncodableValue()); }

QCoro::Task<> MethodChannelAacEncoder::resume() { return call("resume", EncodableValue()); }

QCoro::Task<> MethodChannelAacEncoder::resumePath(QString wavPath, int sampleRate, int channels, int bitRate) {
  return call("resumePath", EncodableMap{{"wavPath", text(wavPath)},
                                         {"sampleRate", int32_t{sampleRate}},
                                         {"channels", int32_t{channels}},
                                         {"bitRate", int32_t{bitRate}}});
}

QCoro::Task<> MethodChannelAacEncoder::finalizePath(QString m4aPath, QString wavPath, int sampleRate, int channels,
                                                    int bitRate) {
  return call("finalizePath", EncodableMap{{"wavPath", text(wavPath)},
                                           {"m4aPath", text(m4aPath)},
                                           {"sampleRate", int32_t{sampleRate}},
                                           {"channels", int32_t{channels}},
                                           {"bitRate", int32_t{bitRate}}});
}

QCoro::Task<> MethodChannelAacEncoder::cancel() { return call("cancel", EncodableValue()); }

}  // namespace kestrova
