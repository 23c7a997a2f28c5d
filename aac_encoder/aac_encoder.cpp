/*
 * Passes each recorder operation to whichever AacEncoderPlatform is current at the moment of the
 * call, so an implementation installed later takes effect from the next operation. None of these
 * functions is a coroutine itself: each returns the task that the implementation made, and a
 * failure therefore reaches the caller through that task. Strings and byte arrays are taken by
 * value and moved along, so nothing refers to the caller's storage.
 */
#include "aac_encoder/aac_encoder.h"

#include "aac_encoder/aac_encoder_platform.h"

namespace kestrova {

QCoro::Task<> AacEncoder::start(QString outputPath, int sampleRate, int channels, int bitRate) {
  return AacEncoderPlatform::instance().start(std::move(outputPath), sampleRate, channels, bitRate);
}

QCoro::Task<> AacEncoder::appendPcm(QByteArray bytes) { return AacEncoderPlatform::instance().appendPcm(std::move(bytes)); }

QCoro::Task<> AacEncoder::pause() { return AacEncoderPlatform::instance().pause(); }

QCoro::Task<> AacEncoder::flush() { return AacEncoderPlatform::instance().flush(); }

QCoro::Task<> AacEncoder::resume() { return AacEncoderPlatform::instance().resume(); }

QCoro::Task<> AacEncoder::resumePath(QString wavPath, int sampleRate, int channels, int bitRate) {
  return AacEncoderPlatform::instance().resumePath(std::move(wavPath), sampleRate, channels, bitRate);
}

QCoro::Task<> AacEncoder::finalizePath(QString m4aPath, QString wavPath, int sampleRate, int channels, int bitRate) {
  return AacEncoderPlatform::instance().finalizePath(std::move(m4aPath), std::move(wavPath), sampleRate, channels,
                                                     bitRate);
}

QCoro::Task<> AacEncoder::cancel() { return AacEncoderPlatform::instance().cancel(); }

}  // namespace kestrova
