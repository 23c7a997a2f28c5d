#pragma once

#include <QTimer>
#include <chrono>

#include "brenk_common/platform/audio/pcm_source.h"

namespace brenk {

// A 16 kHz mono WAV played as a PCM stream, for tests and for machines without a microphone:
// chunks of `chunkDuration`, paced in real time, or as fast as the event loop takes them when
// `realTime` is off. At the end of the file the stream stops by itself, or, standing in for a
// microphone, goes on with silence in real time until it is stopped, so that what was recorded
// lasts as long as the recording did.
class WavFilePcmSource : public PcmSource {
  Q_OBJECT

 public:
  enum class AtEnd { stop, silence };

  // Raises brenk::FormatError for a WAV of another format.
  WavFilePcmSource(const QByteArray& wav, bool realTime = true,
                   std::chrono::milliseconds chunkDuration = std::chrono::milliseconds(100), QObject* parent = nullptr,
                   AtEnd atEnd = AtEnd::stop);

  QCoro::Task<bool> hasPermission() override;
  void start(const PcmConfig& config) override;
  void stop() override;
  bool isRunning() const override { return timer_.isActive(); }

 signals:
  void finished();

 private:
  void sendNext();

  QByteArray pcm_;
  qsizetype chunkBytes_;
  qsizetype at_ = 0;
  QTimer timer_;
  AtEnd atEnd_;
};

}  // namespace brenk
