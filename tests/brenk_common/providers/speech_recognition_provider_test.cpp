/*
 * Builds a SpeechRecognitionNotifier on a real SpeechRecognitionService and checks what the
 * notifier's state shows when something fails. Model files live in a temporary directory, the
 * recognizer runtime is a scripted fake, and the microphone comes from a factory the test can
 * replace. The tests act on the service or the notifier, then read status, listening flag and
 * message from the notifier's state. Preparation runs on its own after construction, so its result
 * has to be waited for.
 */
#include "brenk_common/providers/speech_recognition_provider.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "brenk_common/platform/audio/wav_file_pcm_source.h"
#include "brenk_common/providers/provider_container.h"
#include "tests/brenk_common/services/speech/fake_speech_runtime.h"
#include "tests/support/run_sync.h"
#include "tests/support/speech_clips.h"

using namespace brenk;

namespace {

// A microphone that refuses permission, for the failure path.
class RefusedMicrophone : public PcmSource {
 public:
  QCoro::Task<bool> hasPermission() override { co_return false; }
  void start(const PcmConfig&) override {}
  void stop() override {}
  bool isRunning() const override { return false; }
};

// Members are destroyed in reverse order, so the notifier goes before the container and service it
// was built on, and the directories go last.
struct NotifierRun {
  QTemporaryDir recognizer, data;
  std::shared_ptr<testsupport::FakeSpeechScript> script = std::make_shared<testsupport::FakeSpeechScript>();
  std::unique_ptr<SpeechRecognitionService> service;
  ProviderContainer container;
  std::unique_ptr<SpeechRecognitionNotifier> notifier;

  explicit NotifierRun(bool modelsPresent, std::function<std::unique_ptr<PcmSource>()> microphone =
                                               [] { return std::make_unique<RefusedMicrophone>(); }) {
    if (modelsPresent) {
      QDir(recognizer.path()).mkpath(QStringLiteral("en-us"));
      for (const char* name : {"en-us/mdef", "en-us/means", "en-us/variances", "cmudict-en-us.dict", "en-us.lm.bin"}) {
        QFile file(QDir(recognizer.path()).filePath(QLatin1String(name)));
        file.open(QIODevice::WriteOnly);
        // Filler bytes are enough for a ready status, because the fake runtime takes the place of
        // the real recognizer.
        file.write(QByteArray(2048, 'x'));
      }
    }
    SpeechRecognitionService::Options options;
    options.recognizerModelDir = recognizer.path();
    options.dataDir = data.path();
    // The factory holds its own reference to the script, so a runtime it makes shares the script
    // with the run.
    options.makeRuntime = [s = script] { return std::make_shared<testsupport::FakeSpeechRuntime>(s); };
    options.makeMicrophone = std::move(microphone);
    service = std::make_unique<SpeechRecognitionService>(options);
    notifier = std::make_unique<SpeechRecognitionNotifier>(*service, container);
  }
};

}  // namespace

TEST(SpeechRecognitionNotifier, AFailedPreparationShowsItsErrorAndTheNextReadyClearsIt) {
  NotifierRun run(/*modelsPresent=*/false);
  // No call starts the preparation here; constructing the run is enough, and the error turns up
  // later.
  ASSERT_TRUE(testsupport::waitUntil([&] { return run.notifier->state().modelStatus == ModelStatus::error; }));
  EXPECT_EQ(run.notifier->state().errorMessage, run.service->lastError());
  EXPECT_TRUE(run.notifier->state().errorMessage.contains(QStringLiteral("mdef")));
  EXPECT_TRUE(run.service->isConfigured());

  // The models arrive; the next preparation is ready and clears the message.
  QDir(run.recognizer.path()).mkpath(QStringLiteral("en-us"));
  for (const char* name : {"en-us/mdef", "en-us/means", "en-us/variances", "cmudict-en-us.dict", "en-us.lm.bin"}) {
    QFile file(QDir(run.recognizer.path()).filePath(QLatin1String(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(2048, 'x'));
  }
  // The check is made on the service, yet the notifier's state changes: the notifier follows the
  // service's status by itself.
  testsupport::runSync(run.service->checkModelStatus());
  EXPECT_EQ(run.notifier->state().modelStatus, ModelStatus::ready);
  EXPECT_TRUE(run.notifier->state().errorMessage.isEmpty());
}

TEST(SpeechRecognitionNotifier, ARefusedMicrophoneAndAFailedStopEndInTheMessageNotAFailure) {
  NotifierRun refused(/*modelsPresent=*/true);
  testsupport::runSync(refused.notifier->startSimpleListening());
  EXPECT_FALSE(refused.notifier->state().isListening);
  EXPECT_TRUE(refused.notifier->state().errorMessage.contains(QStringLiteral("Microphone permission not granted")));

  // A clip is recorded, but nobody is signed in when it is sent: the stop gives no segments and
  // keeps the failure's text.
  QFile clip(QStringLiteral(":/speech_clips/sentence.wav"));
  (void)testsupport::speechClipPcm(QStringLiteral("sentence"));
  ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
  const QByteArray wav = clip.readAll();
  WavFilePcmSource* source = nullptr;
  // The service owns the source it is given; the test keeps only a raw pointer to see when
  // playback ends.
  NotifierRun run(true, [wav, &source] {
    auto made = std::make_unique<WavFilePcmSource>(wav, false);
    source = made.get();
    return made;
  });
  // Both callbacks answer with no value, which is how the service sees that nobody is signed in.
  auto none = []() -> QCoro::Task<std::optional<QString>> { co_return std::nullopt; };
  run.service->configure(none, none);
  testsupport::runSync(run.notifier->startSimpleListening());
  EXPECT_TRUE(run.notifier->state().isListening);
  // The source stops running by itself at the end of the clip, so the stop below comes after the
  // recording is complete.
  ASSERT_TRUE(testsupport::waitUntil([&] { return source && !source->isRunning(); }));
  EXPECT_TRUE(testsupport::runSync(run.notifier->stopListening()).isEmpty());
  EXPECT_FALSE(run.notifier->state().isListening);
  EXPECT_EQ(run.notifier->state().errorMessage,
            QStringLiteral("Bad state: User UID is required for audio transcription usage attribution"));
}
