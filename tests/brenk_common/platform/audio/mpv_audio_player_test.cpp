/*
 * Checks that MpvAudioPlayer opens http and https addresses only. Local files, bare paths, other
 * schemes and an empty address must each fail with the same message.
 */
#include <gtest/gtest.h>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/audio/mpv_audio_player.h"
#include "tests/support/run_sync.h"

namespace {

TEST(MpvAudioPlayer, OpensOnlyWebAddresses) {
  brenk::MpvAudioPlayer player(QStringLiteral("null"));
  for (const char* address : {"file:///etc/hosts", "/etc/hosts", "ftp://example.org/a.wav", "data:audio/wav;base64,AA==",
                              "av://lavfi:sine", ""}) {
    // The flag catches a setUrl that returns normally, since the message check runs only inside
    // the handler. The state must still be idle after a refusal.
    bool refused = false;
    try {
      testsupport::runSync(player.setUrl(QString::fromUtf8(address)));
    } catch (const brenk::Error& error) {
      refused = true;
      EXPECT_EQ(error.message(), QStringLiteral("Only http and https addresses can be played")) << address;
    }
    EXPECT_TRUE(refused) << address;
    EXPECT_EQ(player.processingState(), brenk::AudioPlayer::ProcessingState::idle) << address;
  }
}

}  // namespace
