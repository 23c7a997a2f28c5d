// Saving a recovered ten-minute recording: from "Save" to `saved`, with the M4A rebuilt from the
// recording's WAV side file by the encoder plugin, uploaded to the in-process stand-in and
// summarised. The baseline is a plain upload of the same M4A bytes through the storage client.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <cmath>
#include <memory>

#include "bench/support/event_wait.h"
#include "aac_encoder/aac_encoder.h"
#include "aac_encoder/encoder_plugin_loader.h"
#include "brenk_common/config.h"
#include "brenk_common/platform/cognito/browser_launcher.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/global_provider_container.h"
#include "brenk_common/storage/preferences_store.h"
#include "brenk_common/utils/json.h"
#include "brenk_common/utils/spawn.h"
#include "kestrova/services/voice_recording/voice_recording_notifier.h"
#include "tools/standin/demo_seed.h"
#include "tools/standin/standin_server.h"

namespace {

constexpr int kSeconds = 600;

bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000) { return waitUntilDone(done, timeoutMs); }

// Satisfies the launcher that the sign-in client takes, but opens nothing and reports false.
struct NoBrowser final : brenk::BrowserLauncher {
  bool openUrl(const QUrl&) override { return false; }
};

// A WAV side file of `seconds` of a soft tone, as the plugin writes it.
QByteArray sideFile(int seconds) {
  // 16,000 samples a second at two bytes each; 600 seconds make 19,200,000 bytes.
  QByteArray pcm(seconds * 32000, '\0');
  for (int i = 0; i < seconds * 16000; ++i) {
    // A 220 Hz sine with a peak of 6,000, well inside the 16-bit range. Sample i goes to byte
    // offset 2 * i, in little-endian order whatever the machine's own.
    qToLittleEndian(static_cast<qint16>(std::lround(6000 * std::sin(2 * M_PI * 220 * i / 16000.0))), pcm.data() + 2 * i);
  }
  QByteArray wav("RIFF");
  // Appends the low `bytes` bytes of v, least significant first, as WAV headers need: put(16000,
  // 4) writes 80 3E 00 00.
  auto put = [&wav](quint32 v, int bytes) {
    for (int b = 0; b < bytes; ++b) wav.append(char((v >> (8 * b)) & 0xff));
  };
  // The RIFF size leaves out its own first 8 bytes: the 44-byte header less 8 is 36, plus the
  // samples, 19,200,036 for ten minutes.
  put(quint32(36 + pcm.size()), 4);
  wav.append("WAVEfmt ");
  // The 16-byte format block: PCM, one channel, 16,000 samples a second, 32,000 bytes a second, 2
  // bytes a frame, 16 bits a sample. These must agree with the samples made above, or the length
  // and pitch read from the file change.
  put(16, 4);
  put(1, 2);
  put(1, 2);
  put(16000, 4);
  put(32000, 4);
  put(2, 2);
  put(16, 2);
  wav.append("data");
  put(quint32(pcm.size()), 4);
  return wav + pcm;
}

// The server, signed-in session, storage client and encoder plugin that both benches share. Member
// order matters: `auth` is given pointers to `store` and `browser`, so it is declared after them
// and destroyed before them.
struct BenchRun {
  QTemporaryDir dir;
  std::unique_ptr<standin::StandinServer> server;
  std::unique_ptr<kestrova::PluginHost> host;
  brenk::InMemorySecureStore store;
  NoBrowser browser;
  std::unique_ptr<brenk::CognitoAuth> auth;
  brenk::ProviderContainer* container = nullptr;
  QByteArray wav = sideFile(kSeconds);
  QByteArray m4aBytes;

  BenchRun() {
    standin::StandinServer::Options options;
    options.dataDir = dir.path().toStdString();
    options.seedDemo = true;
    server = std::make_unique<standin::StandinServer>(options);
    standin::seedDemoData(*server);
    server->start(0);
    const std::string base = server->baseUrl();
    // The server must be started first, as its base URL goes into the overrides, and the overrides
    // must be applied before buildSettings() makes the configuration that the sign-in client uses.
    brenk::Config::applyOverrides(
        brenk::Json{{"apiBaseUrl", base}, {"s3Endpoint", base + "/s3"}, {"bucket", "kestrova-files"}});
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = QString::fromStdString(base + "/cognito-idp");
    config.identityEndpoint = QString::fromStdString(base + "/cognito-identity");
    config.hostedUiDomain = QString::fromStdString(base + "/hosted-ui");
    auth = std::make_unique<brenk::CognitoAuth>(brenk::CognitoAuth::settingsFromConfig(config), &store, &browser);
    // The controller is given its sign-in client before the container is created and the listener
    // is set up through it.
    brenk::configureAuthController(auth.get());
    container = &brenk::initializeGlobalProviderContainer();
    container->notifier(brenk::authControllerProvider).setupAuthListener();
    brenk::S3Client::Settings s3;
    s3.endpoint = QString::fromStdString(base + "/s3");
    s3.region = QString::fromStdString(server->identity().settings().region);
    s3.bucket = QStringLiteral("kestrova-files");
    const QString keyId = QString::fromStdString(server->options().s3AccessKeyId);
    const QString secret = QString::fromStdString(server->options().s3SecretKey);
    // The key pair is copied into the callback, because the shared client outlives this
    // constructor's locals. Requests are signed with the server's own fixed keys, not with
    // credentials from the signed-in account.
    brenk::S3Client::setShared(std::make_shared<brenk::S3Client>(s3, [keyId, secret]() -> QCoro::Task<brenk::sigv4::Credentials> {
      co_return brenk::sigv4::Credentials{keyId, secret, {}};
    }));
    host = kestrova::startEncoderPlugin();
    brenk::spawn(auth->signIn(QStringLiteral("demo@kestrova.test"), QStringLiteral("Kestrova-demo-1")));
    waitFor([&] {
      auto& session = container->notifier(brenk::authControllerProvider);
      // Both conditions are needed: a user must be present and the session must have finished
      // loading.
      return session.currentUser() != nullptr && !session.state().isLoading();
    });
  }
  ~BenchRun() {
    // The container goes first, then the controller's pointer to `auth` is cleared while that
    // object still exists; the members themselves are destroyed only after this body.
    brenk::testing_hooks::resetGlobalProviderContainer();
    brenk::configureAuthController(nullptr);
    brenk::S3Client::setShared(nullptr);
    host.reset();
  }

  // A recorder that finds the cut-off recording's draft and side file.
  std::unique_ptr<kestrova::VoiceRecordingNotifier> recoveredRecorder(const QString& folder) {
    QDir().mkpath(folder);
    const QString m4a = folder + QStringLiteral("/recording_bench.m4a");
    // The side file's path is derived from the M4A's by the same function that fills the draft
    // below, so the two agree. No file is written at the M4A path itself.
    QFile side(kestrova::recordingWavPathFor(m4a));
    side.open(QIODevice::WriteOnly);
    side.write(wav);
    side.close();
    auto preferences = std::make_shared<brenk::MemoryPreferencesStore>();
    kestrova::RecordingDraft draft;
    draft.uuid = QStringLiteral("bench");
    draft.m4aPath = m4a;
    draft.wavPath = kestrova::recordingWavPathFor(m4a);
    // Matches the length of the side file's audio, 600 seconds.
    draft.durationAtLastTick = kSeconds;
    // The draft must be in the preferences before the recorder is made: the bench checks for
    // `paused` straight after construction.
    preferences->setString(QString::fromLatin1(kestrova::kRecordingDraftKey), draft.toJsonText());
    kestrova::VoiceRecordingNotifier::Options options;
    options.recordingsDir = folder;
    options.preferences = preferences;
    // Yields a null source, so the recorder is given no real microphone.
    options.makeMicrophone = [] { return std::unique_ptr<brenk::PcmSource>(); };
    return std::make_unique<kestrova::VoiceRecordingNotifier>(options, *container);
  }
};

// Made on the first call, which both benches make ahead of their loops, so the server start,
// sign-in and tone are not in the measured time.
BenchRun& benchRun() {
  static BenchRun run;
  return run;
}

void BM_SaveRecoveredTenMinutes(benchmark::State& state) {
  BenchRun& run = benchRun();
  int n = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A new folder for each pass (rec-1, rec-2 and so on) keeps the output of one save from being
    // found by the next.
    auto recorder = run.recoveredRecorder(run.dir.filePath(QStringLiteral("rec-%1").arg(++n)));
    if (recorder->state().status != kestrova::VoiceRecordingStatus::paused) state.SkipWithError("not recovered");
    state.ResumeTiming();
    brenk::spawn(recorder->save());
    // Waiting for either end state lets a failed save stop the wait at once instead of running to
    // the two-minute limit; the second check then tells failure from success.
    if (!waitFor([&] { return recorder->state().status == kestrova::VoiceRecordingStatus::saved ||
                              recorder->state().status == kestrova::VoiceRecordingStatus::error; }) ||
        recorder->state().status != kestrova::VoiceRecordingStatus::saved) {
      state.SkipWithError("the save did not end in saved");
      return;
    }
    // Destroying the recorder is kept out of the measured time.
    state.PauseTiming();
    recorder.reset();
    state.ResumeTiming();
  }
}
// Wall-clock time is reported, since much of a save is spent waiting rather than using this
// thread's processor time.
BENCHMARK(BM_SaveRecoveredTenMinutes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_PlainUploadOfTheSameM4a(benchmark::State& state) {
  BenchRun& run = benchRun();
  // The bytes are kept in the shared run, so the encoding is done once and stays outside the timed
  // loop.
  if (run.m4aBytes.isEmpty()) {
    // The same M4A the save uploads: encoded from the side file by the plugin.
    const QString folder = run.dir.filePath(QStringLiteral("plain"));
    QDir().mkpath(folder);
    const QString m4a = folder + QStringLiteral("/recording_plain.m4a");
    QFile side(kestrova::recordingWavPathFor(m4a));
    side.open(QIODevice::WriteOnly);
    side.write(run.wav);
    side.close();
    bool done = false;
    // The path and flag are passed as parameters, not captured: the lambda is a temporary that is
    // gone after this statement, while parameters live in the coroutine's frame until it ends. The
    // flag points at the local above, which has to outlive the task.
    brenk::spawn([](QString out, bool* flag) -> QCoro::Task<> {
      kestrova::AacEncoder encoder;
      co_await encoder.finalizePath(out, kestrova::recordingWavPathFor(out));
      *flag = true;
    }(m4a, &done));
    waitFor([&] { return done; });
    // Read only after the wait, once the encoder has finalised the file.
    QFile file(m4a);
    file.open(QIODevice::ReadOnly);
    run.m4aBytes = file.readAll();
  }
  state.counters["m4a_bytes"] = double(run.m4aBytes.size());
  int n = 0;
  for (auto _ : state) {
    bool done = false;
    // Parameters again rather than captures, for the same lifetime reason. Passing the byte array
    // by value shares its data instead of copying the whole recording. Each pass uploads under its
    // own key, plain-1.m4a, plain-2.m4a and so on, so none overwrites another from the same loop.
    brenk::spawn([](QByteArray bytes, QString key, bool* flag) -> QCoro::Task<> {
      co_await brenk::S3Client::shared()->putObject(key, bytes);
      *flag = true;
    }(run.m4aBytes, QStringLiteral("files/bench/records/plain-%1.m4a").arg(++n), &done));
    if (!waitFor([&] { return done; })) {
      state.SkipWithError("the upload did not end");
      return;
    }
  }
}
BENCHMARK(BM_PlainUploadOfTheSameM4a)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
