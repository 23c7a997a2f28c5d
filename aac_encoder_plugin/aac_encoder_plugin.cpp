/*
 * Records 16 kHz PCM into two files at once: an AAC output through a SampleWriter and a WAV side
 * file, from which the output can be encoded again. handleMethodCall checks the argument type and
 * hands the call to one method, which answers through `result`. start or resumePath opens an
 * encoding and sets active_, append feeds it, and endEncoding is the common teardown. finalizePath
 * completes the live output when it holds everything and otherwise encodes the side file. There is
 * no locking, so the calls must come one at a time.
 */
#include "aac_encoder_plugin/aac_encoder_plugin.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "aac_encoder_plugin/ffmpeg_aac_writer.h"
#include "aac_encoder_plugin/pcm_upsampler.h"

namespace brenk::aac {

using brenk::channel::EncodableMap;
using brenk::channel::EncodableValue;
using brenk::channel::MethodCall;

namespace {

constexpr const char* kInvalidArgs = "INVALID_ARGS";
constexpr const char* kNotStarted = "NOT_STARTED";
constexpr const char* kEncoderError = "MF_ERROR";
constexpr int kInputSampleRate = 16000;
// Exactly three times the input rate, which upsampleByThree and the `3 * frames` counts rely on;
// the rates cannot be changed on their own.
constexpr int kOutputSampleRate = 48000;
// Frames per chunk when encoding a side file.
constexpr size_t kWavChunkFrames = 4096;

// Decodes each sequence and rejects stray or missing continuation bytes, overlong forms,
// surrogates and values above 0x10FFFF. For example, C3 A9 gives (3 << 6) | 0x29 = 233 and passes,
// while C0 80 gives 0, which is below 0x80 for a two-byte form, and fails. Empty text passes, so
// callers test for it separately.
bool validUtf8(const std::string& text) {
  size_t i = 0;
  while (i < text.size()) {
    const auto c = static_cast<unsigned char>(text[i]);
    size_t extra = 0;
    uint32_t cp = 0;
    if (c == 0) return false;  // a NUL would cut the path short
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    // i + extra is the index of the sequence's last byte. A lone C3 at the end of the text gives 0
    // + 1 >= 1 and is refused before anything past the end is read.
    if (i + extra >= text.size()) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

const char* stepMessage(WriterStep step) {
  switch (step) {
    case WriterStep::CreateWriter:
      return "MFCreateSinkWriterFromURL failed";
    case WriterStep::OutputType:
      return "Failed to configure output media type";
    case WriterStep::InputType:
      return "Failed to configure input media type";
    case WriterStep::BeginWriting:
      return "BeginWriting failed";
  }
  return "BeginWriting failed";
}

enum class Read { Found, Missing, WrongType };

// `out` is written on Found and left alone otherwise.
Read readString(const EncodableMap& map, const char* key, std::string* out) {
  const EncodableValue* value = brenk::channel::findKey(map, key);
  if (!value) return Read::Missing;
  const auto* text = value->getIf<std::string>();
  if (!text) return Read::WrongType;
  *out = *text;
  return Read::Found;
}

// Integers arrive as 32- or 64-bit values and are used as 32-bit values.
Read readInt(const EncodableMap& map, const char* key, int32_t* out) {
  const EncodableValue* value = brenk::channel::findKey(map, key);
  if (!value) return Read::Missing;
  if (const auto* v = value->getIf<int32_t>()) {
    *out = *v;
  } else if (const auto* w = value->getIf<int64_t>()) {
    *out = static_cast<int32_t>(*w);
  } else {
    return Read::WrongType;
  }
  return Read::Found;
}

void removeFile(const std::string& path) {
  // The result of unlink is ignored, so a file that is already gone is no error.
  if (!path.empty()) ::unlink(path.c_str());
}

}  // namespace

AacEncoderPlugin::AacEncoderPlugin(SampleWriterFactory writerFactory) : writerFactory_(std::move(writerFactory)) {}

AacEncoderPlugin::AacEncoderPlugin() : AacEncoderPlugin(&openFfmpegAacWriter) {}

// An open encoding is finalised here unless the host is ending; in that case the writer is dropped
// unfinished. The side file is closed either way.
AacEncoderPlugin::~AacEncoderPlugin() { endEncoding(!hostEnding_); }

void AacEncoderPlugin::registerWithRegistrar(brenk::channel::PluginRegistrar* registrar) {
  brenk::channel::MethodChannel channel(*registrar->messenger(), kEncoderChannelName);
  auto plugin = std::make_unique<AacEncoderPlugin>();
  // The handler keeps this plain pointer, while addPlugin below hands ownership to the registrar.
  // The plugin must therefore stay registered for as long as the handler can be called.
  AacEncoderPlugin* raw = plugin.get();
  channel.setMethodCallHandler(
      [raw](const MethodCall& call, Result result) { raw->handleMethodCall(call, std::move(result)); });
  registrar->addPlugin(std::move(plugin));
}

std::string AacEncoderPlugin::wavPathFor(const std::string& outputPath) {
  // Only the file name's suffix: a dot in a folder name is not one.
  const size_t nameStart = outputPath.find_last_of("/\\");
  // "/a/rec.m4a" has its last slash at 2 and its dot at 6, and gives "/a/rec.tmp.wav". "/a.b/rec"
  // has its dot at 2 before the slash at 4, so nothing is cut and the result is
  // "/a.b/rec.tmp.wav".
  const size_t dot = outputPath.rfind('.');
  const bool hasSuffix = dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart);
  return (hasSuffix ? outputPath.substr(0, dot) : outputPath) + ".tmp.wav";
}

void AacEncoderPlugin::handleMethodCall(const MethodCall& call, Result result) {
  const std::string& method = call.method;
  // Null when the argument is not a map. The methods that need a map test this before
  // dereferencing it; the others ignore it.
  const auto* map = call.arguments.getIf<EncodableMap>();
  if (method == "start") {
    if (!map) return result->error(kInvalidArgs, "start expects a map argument");
    start(*map, std::move(result));
  } else if (method == "append") {
    const auto* bytes = call.arguments.getIf<std::vector<uint8_t>>();
    if (!bytes) return result->error(kInvalidArgs, "append expects a byte array argument");
    append(*bytes, std::move(result));
  } else if (method == "pause") {
    pause(std::move(result));
  } else if (method == "resume") {
    resume(std::move(result));
  } else if (method == "stop") {
    stop(std::move(result));
  } else if (method == "cancel") {
    cancel(std::move(result));
  } else if (method == "flush") {
    flush(std::move(result));
  } else if (method == "resumePath") {
    if (!map) return result->error(kInvalidArgs, "resumePath expects a map argument");
    resumePath(*map, std::move(result));
  } else if (method == "finalizePath") {
    if (!map) return result->error(kInvalidArgs, "finalizePath expects a map argument");
    finalizePath(*map, std::move(result));
  } else {
    result->notImplemented();
  }
}

// Closes whatever is open and resets the state to idle; files are not deleted here. With
// `finalize` false the writer is released without completing its output. Returns the writer's
// finalize code, or 0 when there was nothing to finalise.
int32_t AacEncoderPlugin::endEncoding(bool finalize) {
  if (!active_) return 0;
  int32_t rc = 0;
  if (finalize && sinkWriter_) {
    // A failure is kept for the caller but does not stop the teardown, so no encoding is open
    // afterwards in either case.
    rc = sinkWriter_->finalize();
    if (rc != 0) std::fputs("AacEncoder: SinkWriter Finalize failed\n", stderr);
  }
  sinkWriter_.reset();
  if (wav_) wav_->close();
  wav_.reset();
  paused_ = false;
  active_ = false;
  nextSampleTime_ = 0;
  lastSamples_.clear();
  pending_.clear();
  liveIncomplete_ = false;
  return rc;
}

// On false the error has already been sent through `result`, and the caller must return without
// answering again. `bitRate` is checked for presence and type, not for its value.
bool AacEncoderPlugin::readAudioArguments(const EncodableMap& arguments, AudioArguments* out, Result& result) {
  const std::pair<const char*, int32_t*> keys[] = {
      {"sampleRate", &out->sampleRate}, {"channels", &out->channels}, {"bitRate", &out->bitRate}};
  for (const auto& [key, target] : keys) {
    switch (readInt(arguments, key, target)) {
      case Read::Missing:
        result->error(kInvalidArgs, std::string(key) + " is required");
        return false;
      case Read::WrongType:
        result->error(kInvalidArgs, std::string(key) + " must be an integer");
        return false;
      case Read::Found:
        break;
    }
  }
  if (out->sampleRate != kInputSampleRate) {
    result->error(kInvalidArgs, "sampleRate must be 16000");
    return false;
  }
  if (out->channels < 1) {
    result->error(kInvalidArgs, "channels must be at least 1");
    return false;
  }
  return true;
}

// As with readAudioArguments, a null return means that the failure has been answered. On success
// `result` is untouched and still has to be answered by the caller.
std::unique_ptr<SampleWriter> AacEncoderPlugin::openWriter(const std::string& path, const AudioArguments& audio,
                                                           Result& result) {
  WriterFailure failure;
  auto writer = writerFactory_(path, AacOutputFormat{kOutputSampleRate, audio.channels, audio.bitRate}, &failure);
  if (!writer) result->error(kEncoderError, stepMessage(failure.step), EncodableValue(failure.code));
  return writer;
}

void AacEncoderPlugin::start(const EncodableMap& arguments, Result result) {
  // Happens before the arguments are checked, so even a rejected start ends the previous encoding.
  // Its output is not finalised.
  if (active_) endEncoding(false);

  std::string outputPath;
  switch (readString(arguments, "outputPath", &outputPath)) {
    case Read::Missing:
      return result->error(kInvalidArgs, "outputPath is required");
    case Read::WrongType:
      return result->error(kInvalidArgs, "outputPath must be a string");
    case Read::Found:
      break;
  }
  AudioArguments audio;
  if (!readAudioArguments(arguments, &audio, result)) return;
  if (outputPath.empty() || !validUtf8(outputPath)) {
    return result->error(kInvalidArgs, "Failed to convert outputPath to wide string");
  }

  // The writer and the side file stay in locals until both are open, so a failure on the way
  // leaves the plugin idle with its members unchanged.
  std::unique_ptr<SampleWriter> writer = openWriter(outputPath, audio, result);
  if (!writer) return;
  const std::string wavPath = wavPathFor(outputPath);
  int wavError = 0;
  std::unique_ptr<WavWriter> wav = WavWriter::create(wavPath, kInputSampleRate, audio.channels, &wavError);
  if (!wav) {
    // Released before the removal, so that the writer no longer has the output in use when it is
    // deleted.
    writer.reset();
    removeFile(outputPath);
    return result->error(kEncoderError, "Failed to create the WAV side file", EncodableValue(wavError));
  }

  sinkWriter_ = std::move(writer);
  wav_ = std::move(wav);
  outputPath_ = outputPath;
  wavPath_ = wavPath;
  bitRate_ = audio.bitRate;
  nextSampleTime_ = 0;
  paused_ = false;
  active_ = true;
  liveIncomplete_ = false;
  pending_.clear();
  // One zero sample per channel as the starting state for upsampleByThree. The size of this vector
  // also serves as the channel count, in append for the frame size and in finalizePath for the
  // comparison.
  lastSamples_.assign(static_cast<size_t>(audio.channels), 0);
  result->success();
}

void AacEncoderPlugin::append(const std::vector<uint8_t>& bytes, Result result) {
  if (!active_) return result->error(kNotStarted, "Encoder not started");
  // Audio that arrives during a pause is dropped and still reported as success.
  if (paused_ || bytes.empty()) return result->success();

  // Two bytes per 16-bit sample: 2 for mono, 4 for stereo.
  const size_t frameBytes = 2 * lastSamples_.size();
  // A frame split across chunks is completed from the front of this one.
  std::vector<uint8_t> joined;
  const uint8_t* data = bytes.data();
  size_t size = bytes.size();
  if (!pending_.empty()) {
    joined.reserve(pending_.size() + size);
    joined.insert(joined.end(), pending_.begin(), pending_.end());
    joined.insert(joined.end(), bytes.begin(), bytes.end());
    pending_.clear();
    data = joined.data();
    size = joined.size();
  }
  // In stereo, 3 pending bytes and 6 new ones make 9: two frames, 8 whole bytes, and 1 byte kept
  // in pending_ for the next call.
  const size_t frames = size / frameBytes;
  const size_t whole = frames * frameBytes;
  pending_.assign(data + whole, data + size);
  // Too little for one frame; the bytes wait in pending_.
  if (frames == 0) return result->success();

  if (wav_) {
    // The side file is written before the encoder, so it already has these frames if the encoder
    // fails below and finalizePath can encode them from there.
    if (int rc = wav_->append(data, whole); rc != 0) {
      return result->error(kEncoderError, "WriteSample failed", EncodableValue(static_cast<int32_t>(rc)));
    }
  }
  // No live writer after resumePath: the recording then grows in the side file alone.
  if (!sinkWriter_) return result->success();
  if (hostEnding_) {
    // The live output now lacks frames that the side file has, which sends finalizePath to the
    // side file.
    liveIncomplete_ = true;
    return result->success();
  }

  std::vector<int16_t> upsampled;
  // lastSamples_ is passed from call to call, so the upsampling carries on across chunk borders.
  // 160 input frames become 480 output frames.
  upsampleByThree(data, frames, lastSamples_, upsampled);
  const int64_t duration = upsampledDuration(frames);
  const int32_t rc = sinkWriter_->writeSample(upsampled.data(), 3 * frames, nextSampleTime_, duration);
  if (rc != 0) {
    // Same consequence as a skipped write: the live output can no longer stand for the whole
    // recording.
    liveIncomplete_ = true;
    return result->error(kEncoderError, "WriteSample failed", EncodableValue(rc));
  }
  // Moves on after a successful write only, so each written chunk begins where the last one ended.
  nextSampleTime_ += duration;
  result->success();
}

void AacEncoderPlugin::pause(Result result) {
  if (!active_) return result->error(kNotStarted, "Encoder not started");
  paused_ = true;
  // The microphone stops with a pause; a partial frame has no continuation.
  pending_.clear();
  result->success();
}

void AacEncoderPlugin::resume(Result result) {
  if (!active_) return result->error(kNotStarted, "Encoder not started");
  // nextSampleTime_ is left as it was, so the audio after a pause follows directly on the audio
  // before it, with no gap in the output.
  paused_ = false;
  result->success();
}

void AacEncoderPlugin::stop(Result result) {
  // Nothing open counts as stopped. After resumePath there is no writer either, and endEncoding
  // then just closes the side file and gives 0.
  if (!active_) return result->success();
  const int32_t rc = endEncoding(true);
  if (rc != 0) return result->error(kEncoderError, "Finalize failed", EncodableValue(rc));
  result->success();
}

void AacEncoderPlugin::cancel(Result result) {
  if (active_) {
    const std::string outputPath = outputPath_;
    const std::string wavPath = wavPath_;
    // Both files are closed before they are deleted. After resumePath the output path is empty,
    // which removeFile skips, but the continued side file is deleted.
    endEncoding(false);
    removeFile(outputPath);
    removeFile(wavPath);
  }
  result->success();
}

void AacEncoderPlugin::flush(Result result) {
  if (!active_) return result->error(kNotStarted, "Encoder not started");
  // The side file is what gets flushed; the live output is left alone, since it can be encoded
  // again from the WAV.
  if (wav_) {
    if (int rc = wav_->flush(); rc != 0) {
      return result->error(kEncoderError, "Flush failed", EncodableValue(static_cast<int32_t>(rc)));
    }
  }
  result->success();
}

void AacEncoderPlugin::resumePath(const EncodableMap& arguments, Result result) {
  // Closes the current side file first, which matters when `wavPath` names that same file and it
  // is about to be reopened. As in start, this happens even if the arguments are then rejected.
  if (active_) endEncoding(false);
  std::string wavPath;
  switch (readString(arguments, "wavPath", &wavPath)) {
    case Read::Missing:
      return result->error(kInvalidArgs, "wavPath is required");
    case Read::WrongType:
      return result->error(kInvalidArgs, "wavPath must be a string");
    case Read::Found:
      break;
  }
  AudioArguments audio;
  if (!readAudioArguments(arguments, &audio, result)) return;
  if (wavPath.empty() || !validUtf8(wavPath)) return result->error(kInvalidArgs, "wavPath is not a valid path");

  int error = 0;
  std::string problem;
  std::unique_ptr<WavWriter> wav = WavWriter::openForAppend(wavPath, kInputSampleRate, audio.channels, &error, &problem);
  if (!wav) return result->error(kInvalidArgs, "Cannot continue the WAV file: " + problem, EncodableValue(error));

  // The recording goes on in its side file; finalizePath encodes the output from it.
  wav_ = std::move(wav);
  wavPath_ = wavPath;
  // There is no live output now, and sinkWriter_ is already null. An empty path also keeps cancel
  // from deleting the output of an earlier encoding.
  outputPath_.clear();
  bitRate_ = audio.bitRate;
  nextSampleTime_ = 0;
  paused_ = false;
  active_ = true;
  liveIncomplete_ = false;
  pending_.clear();
  lastSamples_.assign(static_cast<size_t>(audio.channels), 0);
  result->success();
}

// Encodes the rest of `wav` in chunks, without touching the plugin's live state. Returns 0 at the
// end of the data, or the first error code from reading or writing. Finalising the writer is left
// to the caller.
int32_t AacEncoderPlugin::encodeWavFile(WavReader& wav, SampleWriter& writer, int channels) {
  std::vector<uint8_t> input(kWavChunkFrames * 2 * static_cast<size_t>(channels));
  // Kept across chunks, as lastSamples_ is in append, so that the chunk size does not disturb the
  // upsampling at the borders.
  std::vector<int16_t> last(static_cast<size_t>(channels), 0);
  std::vector<int16_t> upsampled;
  int64_t time = 0;
  while (true) {
    // Negative is an error and 0 the end. A file of 10000 frames is read as 4096, 4096 and 1808,
    // then 0.
    const long frames = wav.read(input.data(), kWavChunkFrames);
    if (frames < 0) return static_cast<int32_t>(frames);
    if (frames == 0) return 0;
    upsampleByThree(input.data(), static_cast<size_t>(frames), last, upsampled);
    const int64_t duration = upsampledDuration(static_cast<size_t>(frames));
    if (int32_t rc = writer.writeSample(upsampled.data(), 3 * static_cast<size_t>(frames), time, duration); rc != 0) {
      return rc;
    }
    time += duration;
  }
}

// All arguments are checked before the open encoding is touched, so unlike in start a rejected
// argument leaves it running. The WAV file is not deleted here, whatever the outcome.
void AacEncoderPlugin::finalizePath(const EncodableMap& arguments, Result result) {
  std::string wavPath;
  std::string m4aPath;
  const std::pair<const char*, std::string*> paths[] = {{"wavPath", &wavPath}, {"m4aPath", &m4aPath}};
  for (const auto& [key, target] : paths) {
    switch (readString(arguments, key, target)) {
      case Read::Missing:
        return result->error(kInvalidArgs, std::string(key) + " is required");
      case Read::WrongType:
        return result->error(kInvalidArgs, std::string(key) + " must be a string");
      case Read::Found:
        break;
    }
  }
  AudioArguments audio;
  if (!readAudioArguments(arguments, &audio, result)) return;
  // A second pass over the same pairs: the targets were filled by the first one, and the audio
  // arguments are reported ahead of a bad path.
  for (const auto& [key, target] : paths) {
    if (target->empty() || !validUtf8(*target)) {
      return result->error(kInvalidArgs, std::string(key) + " is not a valid path");
    }
  }

  // The live encoding of this very output holds the whole recording: finalise it.
  if (active_ && sinkWriter_ && !liveIncomplete_ && outputPath_ == m4aPath && wavPath_ == wavPath &&
      static_cast<int32_t>(lastSamples_.size()) == audio.channels) {
    // Reached when the writer has missed no frame and the paths and channel count are those of the
    // open encoding, so nothing needs to be encoded twice.
    const int32_t rc = endEncoding(true);
    if (rc != 0) return result->error(kEncoderError, "Finalize failed", EncodableValue(rc));
    return result->success();
  }

  // Otherwise the output is encoded from the side file (after closing it when it is open).
  if (active_) endEncoding(false);
  int error = 0;
  std::string problem;
  std::unique_ptr<WavReader> wav = WavReader::open(wavPath, &error, &problem);
  // A mismatch is turned into the same state as a failed open, a null reader with a problem and a
  // code, so that one check below answers both.
  if (wav && (wav->info().sampleRate != kInputSampleRate || wav->info().channels != audio.channels)) {
    wav.reset();
    problem = "its format is not the recording's";
    error = -EINVAL;
  }
  if (!wav) return result->error(kInvalidArgs, "Cannot read the WAV file: " + problem, EncodableValue(error));

  // Opened after the side file has proved readable, so a bad WAV does not lead to an output being
  // created.
  std::unique_ptr<SampleWriter> writer = openWriter(m4aPath, audio, result);
  if (!writer) return;
  if (int32_t rc = encodeWavFile(*wav, *writer, audio.channels); rc != 0) {
    // The writer goes before the partial output is deleted. The side file remains, so the call can
    // be repeated.
    writer.reset();
    removeFile(m4aPath);
    return result->error(kEncoderError, "WriteSample failed", EncodableValue(rc));
  }
  // The output counts as complete once this succeeds; on failure it is removed like a partial one.
  if (int32_t rc = writer->finalize(); rc != 0) {
    std::fputs("AacEncoder: SinkWriter Finalize failed\n", stderr);
    writer.reset();
    removeFile(m4aPath);
    return result->error(kEncoderError, "Finalize failed", EncodableValue(rc));
  }
  result->success();
}

}  // namespace brenk::aac
