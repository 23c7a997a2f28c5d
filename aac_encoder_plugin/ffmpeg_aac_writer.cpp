/*
 * Turns interleaved 16-bit PCM into AAC inside an audio container. Opening builds the chain of
 * file, muxer, encoder, sample converter and FIFO and writes the container header. After that each
 * chunk is converted to planar float, queued, and taken out in encoder-sized frames whose packets
 * go to the muxer. The muxer's bytes come back through static callbacks onto one file descriptor,
 * and a failed write there is remembered. Finalising encodes the remainder, drains the encoder,
 * writes the trailer and syncs, in that order.
 */
#include "aac_encoder_plugin/ffmpeg_aac_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <vector>

namespace brenk::aac {

namespace {

constexpr int kIoBufferSize = 64 * 1024;

class FfmpegAacWriter : public SampleWriter {
 public:
  FfmpegAacWriter() = default;
  ~FfmpegAacWriter() override { release(); }

  bool open(const std::string& path, const AacOutputFormat& format, WriterFailure* failure) {
    auto fail = [failure](WriterStep step, int code) {
      if (failure) *failure = WriterFailure{step, code};
      return false;
    };
    channels_ = format.channels;
    sampleRate_ = format.sampleRate;

    // Checked before the file is opened, so an extension without a muxer for AAC leaves an
    // existing file at that path untouched.
    const AVOutputFormat* container = av_guess_format(nullptr, path.c_str(), nullptr);
    if (!container || avformat_query_codec(container, AV_CODEC_ID_AAC, FF_COMPLIANCE_NORMAL) != 1) {
      return fail(WriterStep::CreateWriter, AVERROR_MUXER_NOT_FOUND);
    }
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd_ < 0) return fail(WriterStep::CreateWriter, AVERROR(errno));
    created_ = true;
    int rc = avformat_alloc_output_context2(&format_, container, nullptr, nullptr);
    if (rc < 0 || !format_) return fail(WriterStep::CreateWriter, rc < 0 ? rc : AVERROR(ENOMEM));
    auto* ioBuffer = static_cast<uint8_t*>(av_malloc(kIoBufferSize));
    io_ = avio_alloc_context(ioBuffer, kIoBufferSize, 1, this, nullptr, &FfmpegAacWriter::writePacket,
                             &FfmpegAacWriter::seek);
    if (!io_) {
      av_free(ioBuffer);
      return fail(WriterStep::CreateWriter, AVERROR(ENOMEM));
    }
    format_->pb = io_;
    // FFmpeg does not close a custom `io_` along with the context, so release() has to free it.
    format_->flags |= AVFMT_FLAG_CUSTOM_IO;
    // Only for the muxer's checks of the extension; the file is written through `io_`.
    format_->url = av_strdup(path.c_str());

    const AVCodec* codec = avcodec_find_encoder_by_name("aac");
    if (!codec) return fail(WriterStep::OutputType, AVERROR_ENCODER_NOT_FOUND);
    codec_ = avcodec_alloc_context3(codec);
    if (!codec_) return fail(WriterStep::OutputType, AVERROR(ENOMEM));
    codec_->sample_fmt = AV_SAMPLE_FMT_FLTP;
    codec_->sample_rate = format.sampleRate;
    av_channel_layout_default(&codec_->ch_layout, format.channels);
    codec_->bit_rate = format.bitRate;
    codec_->time_base = AVRational{1, format.sampleRate};
    // Some containers, MP4 among them, keep the encoder's setup data in their header instead of in
    // the packets; the flag must be set before avcodec_open2.
    if (container->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    rc = avcodec_open2(codec_, codec, nullptr);
    if (rc < 0) return fail(WriterStep::OutputType, rc);
    stream_ = avformat_new_stream(format_, nullptr);
    if (!stream_) return fail(WriterStep::OutputType, AVERROR(ENOMEM));
    rc = avcodec_parameters_from_context(stream_->codecpar, codec_);
    if (rc < 0) return fail(WriterStep::OutputType, rc);
    stream_->time_base = codec_->time_base;

    // Rate and layout are equal on both sides, so only the sample format changes and n frames in
    // give n frames out.
    rc = swr_alloc_set_opts2(&resampler_, &codec_->ch_layout, AV_SAMPLE_FMT_FLTP, format.sampleRate,
                             &codec_->ch_layout, AV_SAMPLE_FMT_S16, format.sampleRate, 0, nullptr);
    if (rc < 0) return fail(WriterStep::InputType, rc);
    rc = swr_init(resampler_);
    if (rc < 0) return fail(WriterStep::InputType, rc);
    fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, format.channels, codec_->frame_size * 4);
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    if (!fifo_ || !frame_ || !packet_) return fail(WriterStep::InputType, AVERROR(ENOMEM));
    planes_.assign(static_cast<size_t>(format.channels), {});

    rc = avformat_write_header(format_, nullptr);
    if (rc < 0) return fail(WriterStep::BeginWriting, rc);
    return true;
  }

  // The sample time must equal the frames queued so far in 100 ns units, rounded down: after 480
  // frames at 48000 Hz the next chunk must carry 480 * 10,000,000 / 48000 = 100000. The duration
  // is ignored.
  int32_t writeSample(const int16_t* samples, size_t frames, int64_t sampleTime, int64_t) override {
    if (!format_ || ioError_) return ioError_ ? ioError_ : AVERROR(EINVAL);
    // The time line is the sample count; chunks must follow each other without gap or overlap.
    if (sampleTime != framesQueued_ * 10'000'000 / sampleRate_) return AVERROR(EINVAL);
    std::vector<uint8_t*> pointers(planes_.size());
    for (size_t c = 0; c < planes_.size(); ++c) {
      planes_[c].resize(frames);
      pointers[c] = reinterpret_cast<uint8_t*>(planes_[c].data());
    }
    const auto* input = reinterpret_cast<const uint8_t*>(samples);
    int converted = swr_convert(resampler_, pointers.data(), static_cast<int>(frames), &input, static_cast<int>(frames));
    if (converted < 0) return converted;
    int rc = av_audio_fifo_write(fifo_, reinterpret_cast<void**>(pointers.data()), converted);
    if (rc < 0) return rc;
    framesQueued_ += static_cast<int64_t>(frames);
    // Less than one encoder frame stays queued for the next chunk or finalize(). With 1024-frame
    // AAC frames, a first chunk of 1440 encodes one and leaves 416.
    while (av_audio_fifo_size(fifo_) >= codec_->frame_size) {
      rc = encodeFromFifo(codec_->frame_size);
      if (rc < 0) return rc;
    }
    return 0;
  }

  bool created() const { return created_; }

  // The first error skips the remaining steps, but release() runs either way, so a second call
  // gives EINVAL. The I/O error is looked at after avio_flush, because the last buffered bytes may
  // fail only there.
  int32_t finalize() override {
    if (!format_) return AVERROR(EINVAL);
    int rc = 0;
    if (av_audio_fifo_size(fifo_) > 0) rc = encodeFromFifo(av_audio_fifo_size(fifo_));
    if (rc >= 0) rc = encode(nullptr);
    if (rc >= 0) rc = av_write_trailer(format_);
    if (rc >= 0) avio_flush(io_);
    if (rc >= 0 && ioError_) rc = ioError_;
    if (rc >= 0 && ::fsync(fd_) != 0) rc = AVERROR(errno);
    release();
    return rc;
  }

 private:
  int encodeFromFifo(int frames) {
    // Each frame gets a new buffer, since the encoder may still hold a reference to the previous
    // one.
    av_frame_unref(frame_);
    frame_->nb_samples = frames;
    frame_->format = AV_SAMPLE_FMT_FLTP;
    frame_->sample_rate = sampleRate_;
    int rc = av_channel_layout_copy(&frame_->ch_layout, &codec_->ch_layout);
    if (rc < 0) return rc;
    rc = av_frame_get_buffer(frame_, 0);
    if (rc < 0) return rc;
    if (av_audio_fifo_read(fifo_, reinterpret_cast<void**>(frame_->data), frames) < frames) return AVERROR(EIO);
    frame_->pts = framesEncoded_;
    framesEncoded_ += frames;
    return encode(frame_);
  }

  // Sends one frame, or null to drain the encoder at the end, then takes out every packet that is
  // ready. EAGAIN (more input needed) and EOF (fully drained) are the normal ends of the loop and
  // count as success.
  int encode(AVFrame* frame) {
    int rc = avcodec_send_frame(codec_, frame);
    if (rc < 0) return rc;
    while (true) {
      rc = avcodec_receive_packet(codec_, packet_);
      if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF) return 0;
      if (rc < 0) return rc;
      // The muxer may have replaced the stream's time base when the header was written, so the
      // encoder's timestamps are converted to it.
      av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
      packet_->stream_index = stream_->index;
      rc = av_interleaved_write_frame(format_, packet_);
      av_packet_unref(packet_);
      if (rc < 0) return rc;
      if (ioError_) return ioError_;
    }
  }

  // Called by finalize() and again by the destructor; the pointers and the descriptor are reset,
  // so the second call does nothing. The flush comes first because it still needs the open
  // descriptor.
  void release() {
    if (io_) avio_flush(io_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    if (fifo_) av_audio_fifo_free(fifo_);
    fifo_ = nullptr;
    swr_free(&resampler_);
    avcodec_free_context(&codec_);
    if (format_) avformat_free_context(format_);
    format_ = nullptr;
    stream_ = nullptr;
    if (io_) {
      // Freed through the context, because FFmpeg may have replaced the buffer allocated in
      // open().
      av_freep(&io_->buffer);
      avio_context_free(&io_);
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  // Loops over short writes and retries interrupted ones. Any other error is also kept in
  // `ioError_`, which writeSample() and encode() check themselves.
  static int writePacket(void* opaque, uint8_t* data, int size) {
    auto* self = static_cast<FfmpegAacWriter*>(opaque);
    int left = size;
    while (left > 0) {
      const ssize_t n = ::write(self->fd_, data, static_cast<size_t>(left));
      if (n < 0) {
        if (errno == EINTR) continue;
        self->ioError_ = AVERROR(errno);
        return self->ioError_;
      }
      data += n;
      left -= static_cast<int>(n);
    }
    return size;
  }

  // AVSEEK_SIZE asks for the file size and must not move the position. AVSEEK_FORCE is an FFmpeg
  // flag that lseek does not know, so it is masked out.
  static int64_t seek(void* opaque, int64_t offset, int whence) {
    auto* self = static_cast<FfmpegAacWriter*>(opaque);
    if (whence & AVSEEK_SIZE) {
      struct stat info {};
      if (::fstat(self->fd_, &info) != 0) return AVERROR(errno);
      return info.st_size;
    }
    const off_t at = ::lseek(self->fd_, offset, whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : at;
  }

  int fd_ = -1;
  bool created_ = false;
  int channels_ = 1;
  int sampleRate_ = 48000;
  int ioError_ = 0;
  // Both count frames per channel: queued ones give the expected sample time, encoded ones the
  // next timestamp in units of 1/sampleRate.
  int64_t framesQueued_ = 0;
  int64_t framesEncoded_ = 0;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  std::vector<std::vector<float>> planes_;
};

}  // namespace

std::unique_ptr<SampleWriter> openFfmpegAacWriter(const std::string& path, const AacOutputFormat& format,
                                                  WriterFailure* failure) {
  // FFmpeg's progress and statistics lines are not for the program's log; errors still show.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_ERROR); });
  auto writer = std::make_unique<FfmpegAacWriter>();
  if (!writer->open(path, format, failure)) {
    // A file that was created for a writer that never began holds nothing.
    const bool created = writer->created();
    // `created` is read before this because the writer is gone afterwards. A path refused before
    // its file was opened is not unlinked.
    writer.reset();
    if (created) ::unlink(path.c_str());
    return nullptr;
  }
  return writer;
}

}  // namespace brenk::aac
