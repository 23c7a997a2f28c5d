/*
 * Checks the PCM sources: a WAV clip played as a stream, the same clip standing in for a
 * microphone, and a real microphone on a machine that has none. The tests connect to the signals
 * before calling start, gather the chunks into one buffer and run the event loop through
 * waitUntil. The gathered bytes are then compared with the clip's samples.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/audio/microphone_pcm_source.h"
#include "brenk_common/platform/audio/wav_file_pcm_source.h"
#include "tests/support/run_sync.h"
#include "tests/support/speech_clips.h"

using namespace brenk;

TEST(WavFilePcmSource, PlaysTheWholeClipInHundredMillisecondChunksAndStopsAtItsEnd) {
  // The expected samples come from the test helper, while the source gets the whole WAV file, so
  // equality below also shows that no header bytes reach the stream.
  const QByteArray pcm = testsupport::speechClipPcm(QStringLiteral("sentence"));
  ASSERT_FALSE(pcm.isEmpty());
  QFile file(QStringLiteral(":/speech_clips/sentence.wav"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  WavFilePcmSource source(file.readAll(), /*realTime=*/false);
  EXPECT_TRUE(testsupport::runSync(source.hasPermission()));
  QByteArray played;
  QList<qsizetype> sizes;
  bool finished = false;
  QObject::connect(&source, &PcmSource::chunk, [&](const QByteArray& c) {
    played += c;
    sizes.append(c.size());
  });
  QObject::connect(&source, &WavFilePcmSource::finished, [&] { finished = true; });
  source.start(PcmConfig{});
  EXPECT_TRUE(source.isRunning());
  ASSERT_TRUE(testsupport::waitUntil([&] { return finished; }));
  EXPECT_FALSE(source.isRunning());
  EXPECT_EQ(played, pcm);
  // A chunk holds 3200 bytes: the next test takes 1600 bytes as 50 ms, so 100 ms is twice that.
  // The loop leaves out the last chunk, which may be shorter. Writing the bound as i + 1 < size
  // also keeps it right for an empty list.
  for (qsizetype i = 0; i + 1 < sizes.size(); ++i) EXPECT_EQ(sizes[i], 3200);

  // A stop ends the stream at once, and another format is refused.
  played.clear();
  // A source that has reached its end can be started again.
  source.start(PcmConfig{});
  source.stop();
  EXPECT_FALSE(source.isRunning());
  EXPECT_THROW(source.start(PcmConfig{44100, 2}), ArgumentError);
}

TEST(WavFilePcmSource, StandingInForAMicrophoneItGoesOnInSilenceAfterTheClipUntilStopped) {
  // The first 50 ms of a fixture clip.
  const QByteArray clipPcm = testsupport::speechClipPcm(QStringLiteral("sentence")).left(1600);
  ASSERT_EQ(clipPcm.size(), 1600);
  const QByteArray wav = testsupport::wavOfPcm(clipPcm);

  WavFilePcmSource source(wav, /*realTime=*/true, std::chrono::milliseconds(10), nullptr,
                          WavFilePcmSource::AtEnd::silence);
  QByteArray played;
  bool finished = false;
  QObject::connect(&source, &PcmSource::chunk, [&](const QByteArray& c) { played += c; });
  QObject::connect(&source, &WavFilePcmSource::finished, [&] { finished = true; });
  source.start(PcmConfig{});
  // Three times the clip's length has come by: the clip, then silence.
  ASSERT_TRUE(testsupport::waitUntil([&] { return played.size() >= 3 * clipPcm.size(); }));
  EXPECT_TRUE(source.isRunning());
  EXPECT_FALSE(finished);
  EXPECT_EQ(played.left(clipPcm.size()), clipPcm);
  // The comparison string is sized from what has arrived, since the total may pass 4800 bytes.
  EXPECT_EQ(played.mid(clipPcm.size()), QByteArray(played.size() - clipPcm.size(), '\0'));
  source.stop();
  EXPECT_FALSE(source.isRunning());
}

TEST(MicrophonePcmSource, AMachineWithoutAnInputDeviceFailsTheStartClearly) {
  // The failure can only be seen without an input device, so the test is skipped where one exists.
  if (MicrophonePcmSource::hasInputDevice()) GTEST_SKIP() << "this machine has a microphone";
  MicrophonePcmSource microphone;
  // Permission is granted even with no device, so callers learn of the missing microphone from
  // start(), which throws and leaves the source not running.
  EXPECT_TRUE(testsupport::runSync(microphone.hasPermission()));
  try {
    microphone.start(PcmConfig{});
    FAIL() << "started without a device";
  } catch (const Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("No microphone is available"));
  }
  EXPECT_FALSE(microphone.isRunning());
}
