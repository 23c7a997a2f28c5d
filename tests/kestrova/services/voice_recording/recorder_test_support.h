#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <memory>

#include "aac_encoder/aac_encoder_platform.h"
#include "aac_encoder/encoder_plugin_loader.h"
#include "brenk_common/platform/audio/wav_file_pcm_source.h"
#include "brenk_common/storage/preferences_store.h"
#include "kestrova/services/voice_recording/voice_recording_notifier.h"
#include "tests/brenk_common/services/speech/fake_speech_runtime.h"
#include "tests/kestrova/services/providers/holder_test_support.h"
#include "tests/support/speech_clips.h"

namespace testsupport {

// What a recorder under test runs on: the built encoder plugin in its host, a speech service
// without models (so without a worker), a preferences store in memory, a recordings folder of
// its own and a file source of four seconds of the two-voice clip. The duration timer is left to
// the test (tick()).
struct RecorderRig {
  RecorderRig() {
    QString error;
    host = kestrova::startEncoderPlugin(&error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    kestrova::AacEncoderPlatform::setInstance(nullptr);
    brenk::SpeechRecognitionService::Options speechOptions;
    speechOptions.recognizerModelDir = models.path();
    speechOptions.dataDir = models.path();
    auto script = std::make_shared<FakeSpeechScript>();
    speechOptions.makeRuntime = [script] { return std::make_shared<FakeSpeechRuntime>(script); };
    speechOptions.makeMicrophone = [] { return std::unique_ptr<brenk::PcmSource>(); };
    speech = std::make_unique<brenk::SpeechRecognitionService>(speechOptions);
    preferences = std::make_shared<brenk::MemoryPreferencesStore>();
    pcm = speechClipPcm(QStringLiteral("two_voices")).left(16000 * 2 * 4);
  }
  ~RecorderRig() {
    kestrova::VoiceRecordingNotifier::setOptionsFactory(nullptr);
    // The plugin answers what was sent before it goes.
    host.reset();
    speech.reset();
  }
  kestrova::VoiceRecordingNotifier::Options options() {
    kestrova::VoiceRecordingNotifier::Options o;
    o.makeMicrophone = [this]() -> std::unique_ptr<brenk::PcmSource> {
      auto made = std::make_unique<brenk::WavFilePcmSource>(wavOfPcm(pcm), realTime);
      source = made.get();
      return made;
    };
    o.recordingsDir = QDir(folder.path()).filePath(QStringLiteral("voice_records"));
    o.preferences = preferences;
    o.speech = speech.get();
    o.tickInterval = std::chrono::hours(24);
    return o;
  }
  // The run's recorder (voiceRecordingProvider) made with options().
  void installForProvider() {
    kestrova::VoiceRecordingNotifier::setOptionsFactory([this](brenk::ProviderContainer&) { return options(); });
  }

  QTemporaryDir models;
  QTemporaryDir folder;
  std::unique_ptr<kestrova::PluginHost> host;
  std::unique_ptr<brenk::SpeechRecognitionService> speech;
  std::shared_ptr<brenk::MemoryPreferencesStore> preferences;
  brenk::WavFilePcmSource* source = nullptr;
  QByteArray pcm;
  bool realTime = false;
};

// The recorder against the stand-in, made by the test.
class RecorderTest : public HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    rig_ = std::make_unique<RecorderRig>();
    preferences_ = rig_->preferences;
  }
  void TearDown() override {
    recorder_.reset();
    rig_.reset();
    HolderTest::TearDown();
  }

  kestrova::VoiceRecordingNotifier::Options recorderOptions() { return rig_->options(); }
  kestrova::VoiceRecordingNotifier& makeRecorder() {
    recorder_ = std::make_unique<kestrova::VoiceRecordingNotifier>(recorderOptions(), container());
    source_ = nullptr;
    return *recorder_;
  }
  kestrova::VoiceRecordingNotifier& recorder() { return *recorder_; }
  kestrova::VoiceRecordingStatus status() { return recorder_->state().status; }
  brenk::WavFilePcmSource* source() { return rig_->source; }
  // Records the whole clip: start, wait for the source's end, then `seconds` ticks.
  void recordClip(int seconds) {
    run(recorder_->startRecording());
    ASSERT_EQ(status(), kestrova::VoiceRecordingStatus::recording)
        << recorder_->state().errorMessage.value_or(QString()).toStdString();
    ASSERT_TRUE(waitUntil([&] { return source() && !source()->isRunning(); }));
    for (int i = 0; i < seconds; ++i) recorder_->tick();
  }
  std::optional<QString> draftText() { return preferences_->getString(QString::fromLatin1(kestrova::kRecordingDraftKey)); }
  void signInWithStorage() {
    addAccount(kAnn, "u-ann");
    openStorage();
    signIn(kAnn);
  }

  std::unique_ptr<RecorderRig> rig_;
  std::shared_ptr<brenk::MemoryPreferencesStore> preferences_;
  std::unique_ptr<kestrova::VoiceRecordingNotifier> recorder_;
  brenk::WavFilePcmSource* source_ = nullptr;
};

}  // namespace testsupport
