/*
 * Checks that an error raised inside the ALSA library ends up in the program's log, once, and not
 * on standard error. The test calls the library's own open function by its symbol, catches
 * descriptor 2 in a file meanwhile, and then reads both the file and the buffered log.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QLibrary>
#include <QTemporaryFile>
#include <unistd.h>

#include "brenk_common/platform/audio/sound_system_messages.h"
#include "tests/brenk_common/logging/log_test_support.h"

namespace {

using OpenPcm = int (*)(void** pcm, const char* name, int stream, int mode);

int soundLines(const testsupport::ScopedLogBuffer& logs) {
  int lines = 0;
  for (const auto& record : logs->bufferedRecords()) {
    // A search from the end that may start only at position 0 is a prefix test; the match adds 1,
    // and a record without a message adds 0.
    lines += record.value("message", std::string()).rfind("[Audio] The sound system reported: ", 0) == 0;
  }
  return lines;
}

TEST(SoundSystemMessages, DeviceErrorsGoToTheLogOnceInsteadOfStandardError) {
  QLibrary asound(QStringLiteral("asound"), 2);
  if (!asound.load()) GTEST_SKIP() << "the sound library is not installed";
  const auto open = reinterpret_cast<OpenPcm>(asound.resolve("snd_pcm_open"));
  ASSERT_TRUE(open);
  testsupport::ScopedLogBuffer logs;
  brenk::routeSoundSystemMessagesToLog();
  // The report is made once a run, so one made earlier in this process would otherwise leave
  // nothing to count here.
  brenk::forgetSoundSystemReport();

  // Two openings of a device that does not exist, with standard error caught in a file.
  QTemporaryFile caught;
  ASSERT_TRUE(caught.open());
  // The library writes from C code, so the redirection has to be made on the descriptor itself;
  // this duplicate is what puts the real one back.
  const int saved = ::dup(STDERR_FILENO);
  ::dup2(caught.handle(), STDERR_FILENO);
  for (int i = 0; i < 2; ++i) {
    void* pcm = nullptr;
    EXPECT_LT(open(&pcm, "kestrova_no_such_device", 0, 0), 0);
  }
  ::fflush(stderr);
  ::dup2(saved, STDERR_FILENO);
  ::close(saved);
  QFile written(caught.fileName());
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_FALSE(written.readAll().contains("ALSA lib"));

  // The first is logged, on the application's thread, and only the first.
  QCoreApplication::processEvents();
  EXPECT_EQ(soundLines(logs), 1);
  EXPECT_EQ(brenk::soundSystemMessageLogLine(QStringLiteral("Unknown PCM x")),
            QStringLiteral("[Audio] The sound system reported: Unknown PCM x; further messages of the sound system "
                           "this run are left out"));
}

}  // namespace
