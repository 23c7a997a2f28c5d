// Word error rate of the live transcript on the dictation set that
// tests/support/speech/make_dictation_set.sh makes. Each voice's half of the set is one recorder
// session of the speech worker with this platform's runtime: every clip is fed in 100 ms chunks
// and stopped, and its final results, joined, are aligned with the clip's reference sentence.
// Prints the word error rate per voice and over all voices for the tuning half and the held-out
// half, and the real-time factor: CPU seconds of the worker's thread per second of audio.
// The tuning half is heard with the domain model estimated without the tuning sentences, so its
// figures are those of sentences the model has not seen; --shipped-model hears it with the
// model the program ships (which has them) as well; --tuning-model names another folder to
// hear the tuning half with (a lexicon, vocabulary or model being tried), as --domain-model does
// for the held-out half.
//
//   bench_speech_dictation [SET_DIR] [--half tuning|held_out] [--voice NAME]...
//                          [--jobs N] [--show] [--shipped-model] [--tuning-model DIR]
//                          [recogniser settings, bench/support/recognizer_tuning_options.h]
//
// SET_DIR defaults to build/dictation of the source tree; without a set there the program says
// so and measures nothing. --voice measures only the voices named, --jobs the sessions measured
// at once (2); --show prints every clip's reference and transcript.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/support/recognizer_tuning_options.h"
#include "bench/support/thread_cpu_clock.h"
#include "brenk_common/config.h"
#include "brenk_common/platform/speech/linux_speech_runtime.h"
#include "brenk_common/platform/speech/speech_wav.h"
#include "brenk_common/services/speech/speech_worker.h"

using namespace brenk::speech;

namespace {

constexpr qsizetype kChunkBytes = 3200;  // 100 ms, as the recorder sends it
const char* const kHalves[] = {"tuning", "held_out"};

struct Options {
  QString setDir = QStringLiteral(KESTROVA_SOURCE_DIR "/build/dictation");
  RecognizerTuning tuning = RecognizerTuning::forDomain();
  QStringList halves = {QStringLiteral("tuning"), QStringLiteral("held_out")};
  QStringList voices;  // empty: every voice of the set
  bool shippedModelForTuning = false;
  QString tuningModelDir = QStringLiteral(KESTROVA_SPEECH_TUNING_MODEL_DIR);
  int jobs = 2;
  bool show = false;
};

struct Score {
  qint64 errors = 0;
  qint64 words = 0;
  void add(const Score& other) {
    errors += other.errors;
    words += other.words;
  }
  QString percent() const {
    return words ? QString::number(100.0 * static_cast<double>(errors) / static_cast<double>(words), 'f', 1) + '%'
                 : QStringLiteral("-");
  }
};

// One voice's half of the set.
struct Session {
  QString voice;
  QString half;
  bool shippedModel = true;  // false: the tuning half heard without its sentences in the model
  Score score;
  double audioSeconds = 0;
  double cpuSeconds = 0;
  QStringList shown;
};

QStringList words(const QString& text) {
  QString kept;
  for (QChar c : text.toLower()) kept.append(c.isLetterOrNumber() || c == '\'' ? c : QChar(' '));
  return kept.split(' ', Qt::SkipEmptyParts);
}

// Substitutions, deletions and insertions that turn the reference into the transcript.
qint64 editDistance(const QStringList& reference, const QStringList& heard) {
  std::vector<qint64> row(static_cast<size_t>(heard.size()) + 1);
  for (size_t j = 0; j < row.size(); ++j) row[j] = static_cast<qint64>(j);
  for (qsizetype i = 1; i <= reference.size(); ++i) {
    qint64 diagonal = row[0];
    row[0] = i;
    for (qsizetype j = 1; j <= heard.size(); ++j) {
      const qint64 above = row[static_cast<size_t>(j)];
      const qint64 substitution = diagonal + (reference[i - 1] == heard[j - 1] ? 0 : 1);
      row[static_cast<size_t>(j)] = std::min({substitution, above + 1, row[static_cast<size_t>(j) - 1] + 1});
      diagonal = above;
    }
  }
  return row.back();
}

QStringList referenceSentences(const QString& setDir, const QString& half) {
  QFile file(QDir(setDir).filePath(half + QStringLiteral(".txt")));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) qFatal("no %s", qPrintable(file.fileName()));
  return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

void run(Session& session, const Options& options) {
  const QStringList references = referenceSentences(options.setDir, session.half);
  QStringList finals;
  RecognizerTuning tuning = options.tuning;
  if (!session.shippedModel && !tuning.domainModelDir.isEmpty()) tuning.domainModelDir = options.tuningModelDir;
  SpeechWorker worker(std::make_shared<LinuxSpeechRuntime>(tuning), [&finals](SpeechWorkerReply reply) {
    if (const auto* update = std::get_if<TranscriptUpdate>(&reply); update && !update->isPartial) finals.append(update->text);
    if (const auto* init = std::get_if<InitComplete>(&reply); init && !init->success) qFatal("no recogniser: %s", qPrintable(init->error));
    if (const auto* error = std::get_if<WorkerError>(&reply)) qFatal("worker error: %s", qPrintable(error->message));
  });
  const QString models = brenk::Config::buildSettings().speechModelDir;
  worker.handleMessage(InitRequest{QStringLiteral("speaker"), QStringLiteral("vad"), models});
  for (qsizetype n = 1; n <= references.size(); ++n) {
    const QString clip = QStringLiteral("%1/%2/%3_%4.wav").arg(options.setDir, session.voice, session.half).arg(n, 2, 10, QChar('0'));
    QFile file(clip);
    if (!file.open(QIODevice::ReadOnly)) qFatal("missing %s", qPrintable(clip));
    const QByteArray pcm = speechPcmFromWav(file.readAll());
    finals.clear();
    const double before = threadCpuMs();
    worker.handleMessage(StartSessionRequest{false, true});
    for (qsizetype at = 0; at < pcm.size(); at += kChunkBytes) worker.handleMessage(AudioRequest{pcm.mid(at, kChunkBytes)});
    worker.handleMessage(StopRequest{});
    session.cpuSeconds += (threadCpuMs() - before) / 1e3;
    session.audioSeconds += static_cast<double>(pcm.size()) / 32000.0;
    const QStringList reference = words(references[n - 1]);
    const QStringList heard = words(finals.join(' '));
    session.score.errors += editDistance(reference, heard);
    session.score.words += reference.size();
    if (options.show) session.shown.append(QStringLiteral("%1 %2_%3\n  said:  %4\n  heard: %5").arg(session.voice, session.half).arg(n, 2, 10, QChar('0')).arg(reference.join(' '), heard.join(' ')));
  }
}

bool parse(const QStringList& args, Options& options) {
  for (qsizetype i = 1; i < args.size(); ++i) {
    const QString& arg = args[i];
    const auto value = [&]() -> QString { return i + 1 < args.size() ? args[++i] : QString(); };
    bool ok = true;
    const TuningOption tuning = takeRecognizerTuningOption(args, i, options.tuning);
    if (tuning == TuningOption::BadValue) return false;
    if (tuning == TuningOption::Taken) continue;
    if (arg == QLatin1String("--half")) {
      const QString half = value();
      if (half != QLatin1String(kHalves[0]) && half != QLatin1String(kHalves[1])) return false;
      options.halves = {half};
    } else if (arg == QLatin1String("--voice")) {
      options.voices.append(value());
    } else if (arg == QLatin1String("--jobs")) {
      options.jobs = std::max(1, value().toInt(&ok));
    } else if (arg == QLatin1String("--show")) {
      options.show = true;
    } else if (arg == QLatin1String("--shipped-model")) {
      options.shippedModelForTuning = true;
    } else if (arg == QLatin1String("--tuning-model")) {
      options.tuningModelDir = value();
    } else if (!arg.startsWith(QLatin1String("--"))) {
      options.setDir = arg;
    } else {
      return false;
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Options options;
  if (!parse(app.arguments(), options)) {
    std::fprintf(stderr,
                 "usage: bench_speech_dictation [SET_DIR] [--half tuning|held_out] [--voice NAME]...\n"
                 "       [--jobs N] [--show] [--shipped-model] [--tuning-model DIR]\n       %s\n",
                 kRecognizerTuningUsage);
    return 2;
  }
  QStringList voices = QDir(options.setDir).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  if (voices.isEmpty()) {
    std::printf("No dictation set in %s: tests/support/speech/make_dictation_set.sh makes it.\n", qPrintable(options.setDir));
    return 0;
  }
  if (!options.voices.isEmpty()) {
    voices.removeIf([&](const QString& voice) { return !options.voices.contains(voice); });
    if (voices.isEmpty()) {
      std::fprintf(stderr, "none of the voices named is in %s\n", qPrintable(options.setDir));
      return 2;
    }
  }

  std::vector<Session> sessions;
  for (const QString& voice : voices) {
    for (const QString& half : options.halves) {
      const bool tuningHalf = half == QLatin1String(kHalves[0]);
      sessions.push_back(Session{voice, half, !tuningHalf});
      if (tuningHalf && options.shippedModelForTuning) sessions.push_back(Session{voice, half, true});
    }
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < options.jobs; ++t) {
    threads.emplace_back([&] {
      for (size_t i = next++; i < sessions.size(); i = next++) run(sessions[i], options);
    });
  }
  for (auto& thread : threads) thread.join();

  // The columns: the tuning half without its sentences in the model, the same half with the
  // shipped model (--shipped-model) and the held-out half.
  const auto column = [](const Session& s) {
    return s.half == QLatin1String(kHalves[0]) ? (s.shippedModel ? 1 : 0) : 2;
  };
  std::map<QString, std::map<int, Score>> byVoice;
  std::map<int, Score> overall;
  double audio = 0;
  double cpu = 0;
  for (const Session& s : sessions) {
    byVoice[s.voice][column(s)].add(s.score);
    overall[column(s)].add(s.score);
    audio += s.audioSeconds;
    cpu += s.cpuSeconds;
    for (const QString& line : s.shown) std::printf("%s\n", qPrintable(line));
  }
  const auto rate = [&](const QString& voice) {
    QFile file(QDir(options.setDir).filePath(voice + QStringLiteral("/rate")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QStringLiteral("?");
  };
  const auto cell = [](const std::map<int, Score>& scores, int c) {
    const auto found = scores.find(c);
    return found == scores.end() ? QStringLiteral("-") : found->second.percent();
  };
  std::printf("%s, %s\n\n", options.tuning.domainModelDir.isEmpty() ? "general model alone" : "with the domain model",
              qPrintable(options.setDir));
  std::printf("| voice | own rate (Hz) | tuning WER | tuning WER, shipped model | held-out WER |\n|---|---|---|---|---|\n");
  for (const auto& [voice, scores] : byVoice) {
    std::printf("| %s | %s | %s | %s | %s |\n", qPrintable(voice), qPrintable(rate(voice)), qPrintable(cell(scores, 0)),
                qPrintable(cell(scores, 1)), qPrintable(cell(scores, 2)));
  }
  std::printf("| all | | %s | %s | %s |\n\n", qPrintable(cell(overall, 0)), qPrintable(cell(overall, 1)),
              qPrintable(cell(overall, 2)));
  std::printf("real-time factor: %.3f (worker thread CPU seconds per audio second, %.0f s of audio)\n", cpu / audio, audio);
  return 0;
}
