#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "aac_encoder_plugin/sample_writer.h"
#include "aac_encoder_plugin/wav_file.h"
#include "method_channel/method_channel.h"
#include "method_channel/plugin_registrar.h"

namespace brenk::aac {

inline constexpr const char* kEncoderChannelName = "com.brenk.aac_encoder";

// The encoder plugin: answers the calls of the encoder channel and holds one encoding at a time.
// Each call runs to completion on the host's platform thread and is answered before it returns;
// the plugin starts no thread and holds no lock.
//
// An encoding writes the output file (AAC at 48 kHz, the input upsampled three times) and,
// beside it, the recording's WAV side file with the input PCM as it arrived (the output path up
// to its last "." followed by ".tmp.wav"). The side file is what makes a recording durable:
// "flush" syncs it, "resumePath" continues it after a restart, "finalizePath" encodes the output
// from it when no live encoding of that output is open.
class AacEncoderPlugin : public brenk::channel::Plugin {
 public:
  explicit AacEncoderPlugin(SampleWriterFactory writerFactory);
  AacEncoderPlugin();
  // Ends an open encoding by finalising it, so the file is complete; once the host is ending,
  // only the side file is closed.
  ~AacEncoderPlugin() override;

  // The program is ending: the audio still arriving goes to the side file only and the output is
  // no longer encoded nor finalised. A recording left open is continued from its side file at the
  // next start ("resumePath"), and "finalizePath" then encodes the output from it, so encoding
  // what was queued would only delay the end.
  void hostEnding() override { hostEnding_ = true; }

  static void registerWithRegistrar(brenk::channel::PluginRegistrar* registrar);

  void handleMethodCall(const brenk::channel::MethodCall& call, std::unique_ptr<brenk::channel::MethodResult> result);

  // The side-file path of an output path: cut before the last "." of its file name (the whole
  // path when the name has none), then ".tmp.wav".
  static std::string wavPathFor(const std::string& outputPath);

  // The state, for tests and diagnostics.
  bool active() const { return active_; }
  bool paused() const { return paused_; }
  int64_t nextSampleTime() const { return nextSampleTime_; }
  const std::vector<int16_t>& lastSamples() const { return lastSamples_; }

 private:
  using Result = std::unique_ptr<brenk::channel::MethodResult>;
  struct AudioArguments {
    int32_t sampleRate = 0;
    int32_t channels = 0;
    int32_t bitRate = 0;
  };

  void start(const brenk::channel::EncodableMap& arguments, Result result);
  void append(const std::vector<uint8_t>& bytes, Result result);
  void pause(Result result);
  void resume(Result result);
  void stop(Result result);
  void cancel(Result result);
  void flush(Result result);
  void resumePath(const brenk::channel::EncodableMap& arguments, Result result);
  void finalizePath(const brenk::channel::EncodableMap& arguments, Result result);

  int32_t endEncoding(bool finalize);
  bool readAudioArguments(const brenk::channel::EncodableMap& arguments, AudioArguments* out, Result& result);
  // Opens a writer on `path`; on failure answers and gives null.
  std::unique_ptr<SampleWriter> openWriter(const std::string& path, const AudioArguments& audio, Result& result);
  int32_t encodeWavFile(WavReader& wav, SampleWriter& writer, int channels);

  SampleWriterFactory writerFactory_;

  // The encoding: the writer (null while idle, and while continuing a recording from its side
  // file), its time line in 100 ns units, the paths, the last input sample of each channel.
  std::unique_ptr<SampleWriter> sinkWriter_;
  int64_t nextSampleTime_ = 0;
  std::string outputPath_;
  std::vector<int16_t> lastSamples_;
  bool paused_ = false;
  bool active_ = false;
  std::unique_ptr<WavWriter> wav_;
  std::string wavPath_;
  int32_t bitRate_ = 0;
  // The bytes of a frame split across two chunks.
  std::vector<uint8_t> pending_;
  // A chunk failed to reach the live writer; the side file still holds it.
  bool liveIncomplete_ = false;
  bool hostEnding_ = false;
};

}  // namespace brenk::aac
