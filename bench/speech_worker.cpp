// The speech worker's pipeline on a minute of spoken fixtures, fed in 100 ms chunks as the
// recorder sends them: voice activity alone (the floor), then the worker with speaker
// embeddings, then with recognition as well. Each prints its real-time factor (seconds of audio
// handled per second). After the benchmark library's own flags it takes the recogniser
// settings of bench/support/recognizer_tuning_options.h (the shipped tuning without them).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>
#include <cstdio>

#include "bench/support/recognizer_tuning_options.h"
#include "brenk_common/config.h"
#include "brenk_common/platform/speech/linux_speech_runtime.h"
#include "brenk_common/platform/speech/speech_wav.h"
#include "brenk_common/services/speech/speech_worker.h"

using namespace brenk::speech;

namespace {

// Sets both the length of the audio built and the seconds credited per pass, so the two cannot
// drift apart.
constexpr double kAudioSeconds = 60;
// At 32000 bytes a second this is 100 ms, so the minute of 1,920,000 bytes makes exactly 600
// chunks.
constexpr qsizetype kChunkBytes = 3200;

// One shared instance, handed out by mutable reference: main writes the command line's settings
// into it before the benchmarks run, and runWorker builds its runtime from it.
RecognizerTuning& benchTuning() {
  static RecognizerTuning tuning = RecognizerTuning::forDomain();
  return tuning;
}

// Whole clips are appended in turn until the minute is reached, then the excess is cut off. The
// result is kept, so file reading stays out of the timed loops.
const QByteArray& minuteOfSpeech() {
  static const QByteArray pcm = [] {
    QByteArray all;
    const QString dir = QStringLiteral(KESTROVA_SOURCE_DIR "/tests/support/speech/");
    while (all.size() < static_cast<qsizetype>(kAudioSeconds * 32000)) {
      for (const char* clip : {"two_voices.wav", "one_voice_turns.wav"}) {
        QFile file(dir + QLatin1String(clip));
        if (!file.open(QIODevice::ReadOnly)) qFatal("missing fixture %s", clip);
        all += speechPcmFromWav(file.readAll());
      }
    }
    return all.left(static_cast<qsizetype>(kAudioSeconds * 32000));
  }();
  return pcm;
}

// Must be called after the timed loop, when the iteration count is final. The library divides the
// total by elapsed time: 2 passes in 4 seconds give 120 / 4 = 30.
void reportRealTime(benchmark::State& state) {
  state.counters["realtime_factor"] =
      benchmark::Counter(kAudioSeconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void VoiceActivityOnly(benchmark::State& state) {
  const QByteArray& pcm = minuteOfSpeech();
  // Built without benchTuning(), so recogniser settings from the command line leave this floor
  // unchanged.
  LinuxSpeechRuntime runtime;
  auto detector = runtime.createVoiceActivityDetector(VoiceActivitySettings{});
  for (auto _ : state) {
    detector->reset();
    int segments = 0;
    for (qsizetype at = 0; at < pcm.size(); at += kChunkBytes) {
      detector->acceptWaveform(convertPcm16ToFloat32(pcm.mid(at, kChunkBytes)));
      // Finished segments are drained after every chunk, so they don't pile up in the detector
      // over the minute.
      while (detector->hasSegment()) {
        detector->pop();
        ++segments;
      }
    }
    benchmark::DoNotOptimize(segments);
  }
  reportRealTime(state);
}

// The worker is created and sent its InitRequest before the loop, so a pass covers one session
// from start to stop. The flag acts twice: it supplies the recogniser's model folder and is passed
// in each StartSessionRequest.
void runWorker(benchmark::State& state, bool recognise) {
  const QByteArray& pcm = minuteOfSpeech();
  const QString models = brenk::Config::buildSettings().speechModelDir;
  int replies = 0;
  SpeechWorker worker(std::make_shared<LinuxSpeechRuntime>(benchTuning()), [&replies](SpeechWorkerReply) { ++replies; });
  InitRequest init{QStringLiteral("speaker"), QStringLiteral("vad"), std::nullopt};
  if (recognise) init.asrDir = models;
  worker.handleMessage(init);
  for (auto _ : state) {
    worker.handleMessage(StartSessionRequest{false, recognise});
    for (qsizetype at = 0; at < pcm.size(); at += kChunkBytes) worker.handleMessage(AudioRequest{pcm.mid(at, kChunkBytes)});
    worker.handleMessage(StopRequest{});
  }
  benchmark::DoNotOptimize(replies);
  reportRealTime(state);
}

void WithSpeakerEmbeddings(benchmark::State& state) { runWorker(state, false); }
void WithRecognition(benchmark::State& state) { runWorker(state, true); }

}  // namespace

BENCHMARK(VoiceActivityOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WithSpeakerEmbeddings)->Unit(benchmark::kMillisecond)->UseRealTime();
// The count is fixed at two passes, 120 seconds of audio, instead of being chosen by the library.
BENCHMARK(WithRecognition)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  const QStringList args = QCoreApplication::arguments();
  for (qsizetype at = 1; at < args.size(); ++at) {
    if (args[at].startsWith(QLatin1String("--benchmark_"))) continue;
    // Any result but Taken, a bad value included, ends the program with code 2 before a benchmark
    // starts.
    if (takeRecognizerTuningOption(args, at, benchTuning()) != TuningOption::Taken) {
      std::fprintf(stderr, "usage: bench_speech_worker [--benchmark_...] %s\n", kRecognizerTuningUsage);
      return 2;
    }
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
