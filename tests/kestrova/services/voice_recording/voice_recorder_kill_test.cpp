// A recording cut off by SIGKILL: a helper process (this executable, running the disabled
// helper test) records the clip and is killed while still recording; the next recorder on the
// same preferences and folder recovers it. The helper feeds the clip as fast as the encoder takes
// it and says when the side file holds all of it, so the kill waits for that state, not a clock.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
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

// Records the clip, ticks the duration once a second of audio (the draft is written on the first
// tick), prints "recorded SECONDS" once the side file holds every byte fed, then waits to be killed.
TEST_F(DISABLED_RecorderKillHelper, RecordsUntilKilled) {
  const QString folder = qEnvironmentVariable(kFolderVariable);
  ASSERT_FALSE(folder.isEmpty());
  rig_->pcm = testsupport::speechClipPcm(QStringLiteral("two_voices")).left(16000 * 2 * 6);
  rig_->realTime = false;
  auto options = recorderOptions();
  options.preferences = std::make_shared<brenk::SettingsPreferencesStore>(folder + QStringLiteral("/preferences.ini"));
  options.recordingsDir = folder + QStringLiteral("/voice_records");
  recorder_ = std::make_unique<VoiceRecordingNotifier>(options, container());
  run(recorder().startRecording());
  ASSERT_EQ(status(), VoiceRecordingStatus::recording);
  ASSERT_TRUE(waitUntil([this] { return source() && !source()->isRunning(); }));
  const qint64 fed = rig_->pcm.size();
  const QDir records(options.recordingsDir);
  ASSERT_TRUE(waitUntil([&] {
    const QFileInfoList side = records.entryInfoList({QStringLiteral("*.tmp.wav")}, QDir::Files);
    return side.size() == 1 && side.front().size() >= 44 + fed;
  })) << "the encoder wrote every chunk to the side file";
  for (qint64 second = 0; second < fed / 32000; ++second) recorder().tick();
  ASSERT_EQ(status(), VoiceRecordingStatus::recording);
  std::printf("recorded %.3f\n", double(fed) / 32000.0);
  std::fflush(stdout);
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
  while (fed == 0) {
    ASSERT_TRUE(helper.waitForReadyRead(30000)) << helper.readAllStandardError().toStdString();
    pending += helper.readAllStandardOutput();
    qsizetype end;
    while ((end = pending.indexOf('\n')) >= 0) {
      const QByteArray line = pending.left(end);
      pending.remove(0, end + 1);
      if (line.startsWith("recorded ")) fed = line.mid(9).toDouble();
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
