#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <memory>

namespace kestrova {

// The encoder operations the recorder uses. One process-wide implementation is current: the
// method-channel one unless another is installed.
class AacEncoderPlatform {
 public:
  virtual ~AacEncoderPlatform() = default;

  static AacEncoderPlatform& instance();
  // Installs `platform` as the current implementation (null restores the method-channel one).
  static void setInstance(std::shared_ptr<AacEncoderPlatform> platform);

  virtual QCoro::Task<> start(QString outputPath, int sampleRate, int channels, int bitRate) = 0;
  virtual QCoro::Task<> appendPcm(QByteArray bytes) = 0;
  virtual QCoro::Task<> pause() = 0;
  virtual QCoro::Task<> flush() = 0;
  virtual QCoro::Task<> resume() = 0;
  virtual QCoro::Task<> resumePath(QString wavPath, int sampleRate, int channels, int bitRate) = 0;
  virtual QCoro::Task<> finalizePath(QString m4aPath, QString wavPath, int sampleRate, int channels, int bitRate) = 0;
  virtual QCoro::Task<> cancel() = 0;
};

}  // namespace kestrova
