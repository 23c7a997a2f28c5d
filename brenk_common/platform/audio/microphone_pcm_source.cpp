/*
 * Records from the default microphone and emits the sound as 16-bit PCM in chunks of about a tenth
 * of a second. start opens the device in the wanted format, or in its preferred one with a
 * converter. readAvailable then gathers incoming bytes in a shared buffer and cuts full chunks
 * from it, and stop emits what remains. The chunk size, buffer and converter are set up before the
 * read signal is connected, since the reader depends on all three.
 */
#include "brenk_common/platform/audio/microphone_pcm_source.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSource>
#include <QMediaDevices>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/audio/sound_system_messages.h"

namespace brenk {

namespace {

AVSampleFormat avFormatOf(QAudioFormat::SampleFormat format) {
  switch (format) {
    case QAudioFormat::UInt8: return AV_SAMPLE_FMT_U8;
    case QAudioFormat::Int16: return AV_SAMPLE_FMT_S16;
    case QAudioFormat::Int32: return AV_SAMPLE_FMT_S32;
    case QAudioFormat::Float: return AV_SAMPLE_FMT_FLT;
    default: return AV_SAMPLE_FMT_NONE;
  }
}

}  // namespace

// Converts the device's interleaved samples to 16-bit mono at the configured rate.
struct MicrophonePcmSource::Converter {
  SwrContext* swr = nullptr;
  int inRate = 0;
  int inChannels = 0;
  // One sample for every channel: 16-bit stereo takes 4 bytes per frame.
  int bytesPerFrame = 0;
  int outRate = 0;

  Converter(const QAudioFormat& in, int rate) : inRate(in.sampleRate()), inChannels(in.channelCount()), outRate(rate) {
    const AVSampleFormat inFormat = avFormatOf(in.sampleFormat());
    if (inFormat == AV_SAMPLE_FMT_NONE) throw StateError(QStringLiteral("The microphone's sample format is not supported"));
    bytesPerFrame = in.bytesPerFrame();
    AVChannelLayout inLayout, outLayout;
    av_channel_layout_default(&inLayout, inChannels);
    av_channel_layout_default(&outLayout, 1);
    if (swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_S16, outRate, &inLayout, inFormat, inRate, 0, nullptr) < 0 ||
        swr_init(swr) < 0) {
      // A constructor that throws never gets its destructor run, so the context is freed here.
      // swr_free also accepts a context that was not allocated.
      swr_free(&swr);
      throw StateError(QStringLiteral("The microphone's audio cannot be converted"));
    }
  }
  ~Converter() { swr_free(&swr); }

  QByteArray convert(const QByteArray& in) {
    // Counts whole frames only: 10 bytes at 4 bytes per frame make 2.
    const int frames = static_cast<int>(in.size() / bytesPerFrame);
    if (frames == 0) return {};
    // An upper bound that includes samples the resampler still holds from earlier calls; the
    // buffer is cut to the real count after conversion.
    const int capacity = swr_get_out_samples(swr, frames);
    QByteArray out(capacity * 2, Qt::Uninitialized);
    auto* outData = reinterpret_cast<uint8_t*>(out.data());
    const auto* inData = reinterpret_cast<const uint8_t*>(in.constData());
    const int made = swr_convert(swr, &outData, capacity, &inData, frames);
    // A negative result means an error and gives an empty array. Each mono sample takes 2 bytes.
    out.resize(std::max(0, made) * 2);
    return out;
  }
};

MicrophonePcmSource::MicrophonePcmSource(QObject* parent) : PcmSource(parent) {}

MicrophonePcmSource::~MicrophonePcmSource() { stop(); }

bool MicrophonePcmSource::hasInputDevice() {
  routeSoundSystemMessagesToLog();
  return !QMediaDevices::defaultAudioInput().isNull();
}

QCoro::Task<bool> MicrophonePcmSource::hasPermission() { co_return true; }

void MicrophonePcmSource::start(const PcmConfig& config) {
  // A second call while recording is ignored, even with another configuration; stop has to come
  // first.
  if (source_) return;
  routeSoundSystemMessagesToLog();
  const QAudioDevice input = QMediaDevices::defaultAudioInput();
  if (input.isNull()) throw StateError(QStringLiteral("No microphone is available"));
  QAudioFormat wanted;
  wanted.setSampleRate(config.sampleRate);
  wanted.setChannelCount(config.channels);
  wanted.setSampleFormat(QAudioFormat::Int16);
  QAudioFormat format = wanted;
  // Drops the converter of an earlier recording, because readAvailable takes a null converter to
  // mean that the bytes need no conversion.
  converter_.reset();
  if (!input.isFormatSupported(wanted)) {
    format = input.preferredFormat();
    converter_ = std::make_unique<Converter>(format, config.sampleRate);
  }
  // At 16000 Hz mono this is 1600 samples of 2 bytes, 3200 bytes a chunk.
  chunkBytes_ = static_cast<qsizetype>(config.sampleRate / 10) * 2 * config.channels;
  pending_.clear();
  source_ = new QAudioSource(input, format, this);
  device_ = source_->start();
  // Clearing both pointers before throwing lets a later start try again.
  if (!device_ || source_->error() != QAudio::NoError) {
    delete source_;
    source_ = nullptr;
    device_ = nullptr;
    throw StateError(QStringLiteral("The microphone could not be opened"));
  }
  connect(device_, &QIODevice::readyRead, this, &MicrophonePcmSource::readAvailable);
}

void MicrophonePcmSource::readAvailable() {
  if (!device_) return;
  const QByteArray raw = device_->readAll();
  pending_ += converter_ ? converter_->convert(raw) : raw;
  // With chunks of 3200 bytes, 7000 pending bytes give two chunks and leave 600 for the next read.
  while (pending_.size() >= chunkBytes_) {
    emit chunk(pending_.left(chunkBytes_));
    pending_.remove(0, chunkBytes_);
  }
}

// Does nothing when not recording, so the destructor can call it at any time. The device is
// disconnected before the rest is flushed, and that last chunk may be shorter than the others.
void MicrophonePcmSource::stop() {
  if (!source_) return;
  source_->stop();
  if (device_) device_->disconnect(this);
  if (!pending_.isEmpty()) emit chunk(pending_);
  pending_.clear();
  source_->deleteLater();
  source_ = nullptr;
  device_ = nullptr;
}

}  // namespace brenk
