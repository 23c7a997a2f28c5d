// Encoding a minute of the recorder's PCM (16 kHz mono, 100 ms chunks) through the encoder
// plugin's handlers into an M4A file, and encoding the same minute from its WAV side file.
// "audio_s_per_s" is the real-time factor: seconds of audio encoded per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "aac_encoder_plugin/aac_encoder_plugin.h"

namespace {

using namespace brenk::channel;
using brenk::aac::AacEncoderPlugin;

constexpr int kSeconds = 60;
// 16,000 samples × 2 bytes × 0.1 s = 3,200 bytes.
constexpr size_t kChunkBytes = 3200;

// A 440 Hz tone with a peak of 8,000, well inside the 16-bit range. Sixty seconds give 1,920,000
// bytes, which is 600 full chunks.
std::vector<uint8_t> sine(int seconds) {
  std::vector<uint8_t> pcm;
  pcm.reserve(static_cast<size_t>(seconds) * 32000);
  for (int i = 0; i < seconds * 16000; ++i) {
    const auto s = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * i / 16000.0)));
    // Low byte first, the order of PCM in a WAV file.
    pcm.push_back(static_cast<uint8_t>(s & 0xff));
    pcm.push_back(static_cast<uint8_t>((s >> 8) & 0xff));
  }
  return pcm;
}

// Success is a reply whose first byte is 0, the success mark of the standard method codec; an
// empty reply gives false. The callback writes to a local by reference, so the reply has to come
// before this function returns.
bool call(AacEncoderPlugin& plugin, const std::string& method, EncodableValue arguments) {
  bool ok = false;
  plugin.handleMethodCall(MethodCall{method, std::move(arguments)},
                          std::make_unique<MethodResult>([&ok](const uint8_t* data, size_t size) {
                            ok = size >= 1 && data[0] == 0;
                          }));
  return ok;
}

EncodableMap audio(EncodableMap map) {
  map.emplace_back("sampleRate", int32_t{16000});
  map.emplace_back("channels", int32_t{1});
  map.emplace_back("bitRate", int32_t{64000});
  return map;
}

std::string outputPath() { return (std::filesystem::temp_directory_path() / "kestrova_bench_recording.m4a").string(); }

void BM_EncodeLiveMinute(benchmark::State& state) {
  const std::vector<uint8_t> pcm = sine(kSeconds);
  const std::string out = outputPath();
  for (auto _ : state) {
    AacEncoderPlugin plugin;
    // SkipWithError does not leave the loop body: the rest of this iteration still runs, and the
    // loop ends at its next check.
    if (!call(plugin, "start", audio({{"outputPath", out}}))) state.SkipWithError("start failed");
    for (size_t at = 0; at < pcm.size(); at += kChunkBytes) {
      call(plugin, "append", std::vector<uint8_t>(pcm.begin() + at, pcm.begin() + std::min(pcm.size(), at + kChunkBytes)));
    }
    if (!call(plugin, "stop", EncodableValue())) state.SkipWithError("stop failed");
  }
  // The counter is multiplied by the iterations and divided by the time: 10 iterations in 2 s give
  // 60 × 10 / 2 = 300.
  state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
  std::remove(out.c_str());
  std::remove(AacEncoderPlugin::wavPathFor(out).c_str());
}
// Wall time also counts waiting for the disk or other threads, which CPU time would leave out.
BENCHMARK(BM_EncodeLiveMinute)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_EncodeMinuteFromWav(benchmark::State& state) {
  const std::vector<uint8_t> pcm = sine(kSeconds);
  const std::string out = outputPath();
  const std::string wav = AacEncoderPlugin::wavPathFor(out);
  {
    // Records the minute once, outside the timed loop, to produce the WAV file. The block destroys
    // this plugin before timing starts.
    AacEncoderPlugin plugin;
    call(plugin, "start", audio({{"outputPath", out}}));
    call(plugin, "append", pcm);
    call(plugin, "stop", EncodableValue());
  }
  for (auto _ : state) {
    AacEncoderPlugin plugin;
    // Every iteration reads the same WAV file, so finalizePath has to leave it in place.
    if (!call(plugin, "finalizePath", audio({{"wavPath", wav}, {"m4aPath", out}}))) {
      state.SkipWithError("finalizePath failed");
    }
  }
  state.counters["audio_s_per_s"] = benchmark::Counter(kSeconds, benchmark::Counter::kIsIterationInvariantRate);
  std::remove(out.c_str());
  std::remove(wav.c_str());
}
BENCHMARK(BM_EncodeMinuteFromWav)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
