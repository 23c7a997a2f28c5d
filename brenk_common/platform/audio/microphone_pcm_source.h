#pragma once

#include <QByteArray>
#include <memory>

#include "brenk_common/platform/audio/pcm_source.h"

class QAudioSource;
class QIODevice;

namespace brenk {

// The default microphone through Qt Multimedia. It asks the device for the configured format;
// a device that refuses it is opened in its preferred format and converted with
// libswresample. Chunks of about 100 ms. The toolkit has no permission request here, so
// permission is always granted; a missing input device fails the start.
class MicrophonePcmSource : public PcmSource {
  Q_OBJECT

 public:
  explicit MicrophonePcmSource(QObject* parent = nullptr);
  ~MicrophonePcmSource() override;

  // Whether the system has a default input device.
  static bool hasInputDevice();

  QCoro::Task<bool> hasPermission() override;
  void start(const PcmConfig& config) override;
  void stop() override;
  bool isRunning() const override { return source_ != nullptr; }

 private:
  struct Converter;
  void readAvailable();

  QAudioSource* source_ = nullptr;
  QIODevice* device_ = nullptr;
  std::unique_ptr<Converter> converter_;
  QByteArray pending_;
  qsizetype chunkBytes_ = 3200;
};

}  // namespace brenk
