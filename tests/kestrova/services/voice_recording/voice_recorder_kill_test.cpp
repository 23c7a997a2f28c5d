// A recording cut off by SIGKILL: a helper process (this executable, running the disabled
// helper test) records the clip in real time and is killed; the next recorder on the same
// preferences and folder recovers it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryFile>
#include <cstdio>

#include "recorder_test_support.h"
#include "tests/support/audio_probe.h"

using namespace kestrova;
using brenk::Json;
using testsupport::waitUntil;

namespace {

constexpr const char* kFolderVariable = "KESTROVA_TEST_RECORDER_FOLDER";

class DISABLED_RecorderKillHelper : public testsupport::RecorderTest {};

// Records until killed, printing the seconds of audio fed after every chunk.
TEST_F(DISABLED_RecorderKillHelper, RecordsUntilKilled) {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  ASSERT_FALSE(folder.isEmpty());
  rig_->pcm = testsupport::speechClipPcm(QStringLiteral("two_voices"));
  auto options = recorderOptions();
  options.preferences = std::make_shared<brenk::SettingsPreferencesStore>(folder + QStringLiteral("/preferences.ini"));
  options.recordingsDir = folder + QStringLiteral("/voice_records");
  options.tickInterval = std::chrono::seconds(1);
  qint64 fed = 0;
  options.makeMicrophone = [this, &fed]() -> std::unique_ptr<brenk::PcmSource> {
    auto source = std::make_unique<brenk::WavFilePcmSource>(testsupport::wavOfPcm(rig_->pcm), true);
    QObject::connect(source.get(), &brenk::PcmSource::chunk, [&fed](const QByteArray& chunk) {
      fed += chunk.size();
      std::printf("fed %.3f\n", double(fed) / 32000.0);
      std::fflush(stdout);
    });
    return source;
  };
  recorder_ = std::make_unique<VoiceRecordingNotifier>(options, container());
  run(recorder().startRecording());
  ASSERT_EQ(status(), VoiceRecordingStatus::recording);
  waitUntil([] { return false; }, std::chrono::seconds(60));
}

class VoiceRecorderKillTest : public testsupport::RecorderTest {};

TEST_F(VoiceRecorderKillTest, ARecordingKilledMidwayIsRecoveredAndSavedWhole) {
  QTemporaryDir folder;
  QProcess helper;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kFolderVariable), folder.path());
  helper.setProcessEnvironment(env);
  helper.setProcessChannelMode(QProcess::SeparateChannels);
  helper.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_also_run_disabled_tests"),
                QStringLiteral("--gtest_filter=DISABLED_RecorderKillHelper.RecordsUntilKilled")});
  ASSERT_TRUE(helper.waitForStarted());
  double fed = 0;
  QByteArray pending;
  while (fed < 6.0) {
    ASSERT_TRUE(helper.waitForReadyRead(30000)) << helper.readAllStandardError().toStdString();
    pending += helper.readAllStandardOutput();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end);
      pending.remove(0, end + 1);
      if (line.startsWith("fed ")) fed = line.mid(4).toDouble();
    }
  }
  helper.kill();
  ASSERT_TRUE(helper.waitForFinished(10000));

  auto preferences = std::make_shared<brenk::SettingsPreferencesStore>(folder.path() + QStringLiteral("/preferences.ini"));
  const std::optional<QString> draft = preferences->getString(QString::fromLatin1(kRecordingDraftKey));
  ASSERT_TRUE(draft) << "the draft of the killed run";
  const Json written = Json::parse(draft->toStdString());
  signInWithStorage();
  auto options = recorderOptions();
  options.preferences = preferences;
  options.recordingsDir = folder.path() + QStringLiteral("/voice_records");
  recorder_ = std::make_unique<VoiceRecordingNotifier>(options, container());
  ASSERT_EQ(status(), VoiceRecordingStatus::paused);
  EXPECT_EQ(recorder().state().durationSec, written["durationAtLastTick"].get<int>());
  EXPECT_GE(recorder().state().durationSec, 1);
  EXPECT_EQ(recorder().state().segments.size(), qsizetype(written["segments"].size()));

  run(recorder().save());
  ASSERT_EQ(status(), VoiceRecordingStatus::saved) << recorder().state().errorMessage.value_or(QString()).toStdString();
  const auto bytes = standin().objects().get(
      "kestrova-files", "files/u-ann/records/" + recorder().recordingId().toStdString() + ".m4a");
  ASSERT_TRUE(bytes);
  QTemporaryFile copy(QDir::temp().filePath(QStringLiteral("killed-XXXXXX.m4a")));
  ASSERT_TRUE(copy.open());
  copy.write(bytes->data(), qint64(bytes->size()));
  copy.close();
  const testsupport::Probe stored = testsupport::probe(copy.fileName());
  EXPECT_EQ(stored.codec, "aac");
  EXPECT_NEAR(stored.duration, fed, 1.0) << "all the audio fed before the kill";
}

}  // namespace
