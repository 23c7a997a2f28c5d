/*
 * Feeds the samples of a WAV to listeners chunk by chunk from a timer. start rewinds and starts
 * the timer, and sendNext sends one chunk per tick until the samples run out.
 */
#include "brenk_common/platform/audio/wav_file_pcm_source.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/speech/speech_wav.h"

namespace brenk {

// 16 kHz mono at 2 bytes a sample makes 32 bytes a millisecond, so 100 ms is 3200 bytes; a
// duration of 0 still gives one whole sample.
WavFilePcmSource::WavFilePcmSource(const QByteArray& wav, bool realTime, std::chrono::milliseconds chunkDuration,
                                   QObject* parent, AtEnd atEnd)
    : PcmSource(parent),
      pcm_(speech::speechPcmFromWav(wav)),
      chunkBytes_(std::max<qsizetype>(2, static_cast<qsizetype>(chunkDuration.count()) * 32)),
      atEnd_(realTime ? atEnd : AtEnd::stop) {  // silence as fast as possible would never end
  timer_.setInterval(realTime ? chunkDuration : std::chrono::milliseconds(0));
  connect(&timer_, &QTimer::timeout, this, &WavFilePcmSource::sendNext);
}

QCoro::Task<bool> WavFilePcmSource::hasPermission() { co_return true; }

void WavFilePcmSource::start(const PcmConfig& config) {
  if (config.sampleRate != 16000 || config.channels != 1) {
    throw ArgumentError(QStringLiteral("A WAV source plays 16 kHz mono audio only"));
  }
  at_ = 0;
  timer_.start();
}

void WavFilePcmSource::stop() { timer_.stop(); }

void WavFilePcmSource::sendNext() {
  if (at_ >= pcm_.size()) {
    if (atEnd_ == AtEnd::silence) {
      emit chunk(QByteArray(chunkBytes_, '\0'));
      return;
    }
    timer_.stop();
    emit finished();
    return;
  }
  const QByteArray part = pcm_.mid(at_, chunkBytes_);
  // The last part may be short: 5000 bytes go out as 3200 and 1800, and the tick after that meets
  // the end.
  at_ += part.size();
  emit chunk(part);
}

}  // namespace brenk
