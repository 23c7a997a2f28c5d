#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace brenk::aac {

// The stage of opening a writer that failed; each has its own error text on the channel.
enum class WriterStep { CreateWriter, OutputType, InputType, BeginWriting };

struct WriterFailure {
  WriterStep step = WriterStep::CreateWriter;
  int32_t code = 0;  // negative error number
};

struct AacOutputFormat {
  int sampleRate = 48000;
  int channels = 1;
  int bitRate = 64000;
};

// Writes 16-bit interleaved PCM at the output rate as AAC into an audio file. Destroying a
// writer that was not finalised releases it: the file stays as far as it was written.
class SampleWriter {
 public:
  virtual ~SampleWriter() = default;
  // One chunk of `frames` frames with its time and duration in 100 ns units. Gives 0 or a
  // negative error number.
  virtual int32_t writeSample(const int16_t* samples, size_t frames, int64_t sampleTime, int64_t duration) = 0;
  // Completes the file (pending audio, index). Gives 0 or a negative error number.
  virtual int32_t finalize() = 0;
};

using SampleWriterFactory =
    std::function<std::unique_ptr<SampleWriter>(const std::string& path, const AacOutputFormat& format,
                                                WriterFailure* failure)>;

}  // namespace brenk::aac
