#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace kestrova {

// The recorder's handle on the encoder: each operation forwards to the current
// AacEncoderPlatform and completes when the plugin has answered; a failure answer fails it.
// The open encoding lives in the plugin, not here.
class AacEncoder {
 public:
  static constexpr int kSampleRate = 16000;
  static constexpr int kChannels = 1;
  static constexpr int kBitRate = 64000;

  QCoro::Task<> start(QString outputPath, int sampleRate = kSampleRate, int channels = kChannels,
                      int bitRate = kBitRate);
  QCoro::Task<> appendPcm(QByteArray bytes);
  QCoro::Task<> pause();
  // Makes all audio appended so far durable on disk (the WAV side file).
  QCoro::Task<> flush();
  QCoro::Task<> resume();
  // Opens an encoding that continues the recording held in the WAV side file at `wavPath`.
  QCoro::Task<> resumePath(QString wavPath, int sampleRate = kSampleRate, int channels = kChannels,
                           int bitRate = kBitRate);
  // Completes the M4A at `m4aPath` with the whole recording; afterwards no encoding is open.
  QCoro::Task<> finalizePath(QString m4aPath, QString wavPath, int sampleRate = kSampleRate,
                             int channels = kChannels, int bitRate = kBitRate);
  // Discards an open encoding and deletes its files; succeeds also when nothing is open.
  QCoro::Task<> cancel();
};

}  // namespace kestrova
