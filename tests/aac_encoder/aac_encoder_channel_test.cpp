// The program's encoder client against the built plugin library, loaded as the program loads it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cmath>

#include "aac_encoder/aac_encoder.h"
#include "aac_encoder/aac_encoder_platform.h"
#include "aac_encoder/channel_errors.h"
#include "aac_encoder/encoder_plugin_loader.h"
#include "aac_encoder/method_call_task.h"
#include "aac_encoder/method_channel_aac_encoder.h"
#include "brenk_common/utils/json.h"
#include "tests/support/audio_probe.h"
#include "tests/support/run_sync.h"

namespace {

using namespace kestrova;
using brenk::channel::EncodableMap;
using brenk::channel::EncodableValue;
using testsupport::runSync;

// `seconds` of a 440 Hz sine at 16 kHz mono, in chunks of 100 ms.
std::vector<QByteArray> sineChunks(double seconds, double startSeconds = 0) {
  // Samples are 16-bit, low byte first. At 16 kHz mono, 100 ms is 1600 samples of 2 bytes, so a
  // full chunk has 3200 bytes and 1.2 seconds makes 12 chunks.
  std::vector<QByteArray> chunks;
  const int total = static_cast<int>(seconds * 16000);
  // Shifts the phase so that a second call carries the wave on where the first one ended: with
  // startSeconds 1.2 the first sample is computed as number 19200.
  const int first = static_cast<int>(startSeconds * 16000);
  QByteArray chunk;
  for (int i = 0; i < total; ++i) {
    const auto s = static_cast<int16_t>(std::lround(8000 * std::sin(2 * M_PI * 440 * (first + i) / 16000.0)));
    chunk.append(static_cast<char>(s & 0xff));
    chunk.append(static_cast<char>((s >> 8) & 0xff));
    // std::exchange hands over the full chunk and leaves an empty one, so the next sample starts a
    // new chunk.
    if (chunk.size() == 3200) chunks.push_back(std::exchange(chunk, QByteArray()));
  }
  // A length that is no multiple of 100 ms ends in a shorter chunk: 0.25 seconds gives two chunks
  // of 3200 bytes and one of 1600.
  if (!chunk.isEmpty()) chunks.push_back(chunk);
  return chunks;
}

using testsupport::probe;
using testsupport::Probe;

class EncoderChannelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QString error;
    host_ = startEncoderPlugin(&error);
    // A fatal failure in SetUp keeps googletest from running the test body, so no test goes on
    // without a plugin.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    AacEncoderPlatform::setInstance(nullptr);
  }
  void TearDown() override { host_.reset(); }

  void restartHost() {
    // The reset has to come first: assigning directly would build the new host while the old one
    // still existed.
    host_.reset();  // the plugin is destroyed with the host
    QString error;
    host_ = startEncoderPlugin(&error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  }

  void stream(const std::vector<QByteArray>& chunks) {
    // Sent one after another without waiting, as the recorder does.
    std::vector<QCoro::Task<>> inFlight;
    // A QCoro::Task starts running as soon as it is created, so the chunks are all sent before the
    // first one is waited for.
    for (const auto& chunk : chunks) inFlight.push_back(encoder_.appendPcm(chunk));
    // Waiting for each task also brings a failed append to light, because runSync passes its
    // exception on.
    for (auto& task : inFlight) runSync(std::move(task));
  }

  void callRaw(const std::string& method) {
    // Goes past AacEncoder, so a test can send a method name exactly as written, with null
    // arguments. The host pointer is dereferenced, so a host must be running.
    brenk::channel::MethodChannel channel(*encoderPluginHost(), kAacEncoderChannel);
    runSync(callMethod(channel, method, EncodableValue()));
  }

  QString path(const char* name) const { return dir_.filePath(QString::fromLatin1(name)); }

  QTemporaryDir dir_;
  std::unique_ptr<PluginHost> host_;
  AacEncoder encoder_;
};

// Input at 16 kHz has to come back as one mono AAC stream at 48 kHz, the rate the plugin upsamples
// to.
TEST_F(EncoderChannelTest, StreamsTwoSecondsIntoAnAacFile) {
  const QString out = path("recording_1.m4a");
  runSync(encoder_.cancel());  // before any start
  runSync(encoder_.start(out));
  stream(sineChunks(2.0));
  callRaw("stop");

  const Probe p = probe(out);
  ASSERT_TRUE(p.ran);
  EXPECT_EQ(p.audioStreams, 1);
  EXPECT_EQ(p.codec, "aac");
  EXPECT_EQ(p.sampleRate, 48000);
  EXPECT_EQ(p.channels, 1);
  // AAC is stored in frames of 1024 samples, about 21 ms at 48 kHz, so the length need not be
  // exactly 2 seconds.
  EXPECT_NEAR(p.duration, 2.0, 0.05);
  EXPECT_TRUE(p.decodes);
  EXPECT_EQ(QFileInfo(out).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(EncoderChannelTest, CancelDeletesTheRecording) {
  const QString out = path("recording_2.m4a");
  runSync(encoder_.start(out));
  stream(sineChunks(0.5));
  // Shows that the file is there during the recording; otherwise its absence after the cancel
  // would prove nothing.
  EXPECT_TRUE(QFileInfo::exists(out));
  runSync(encoder_.cancel());
  EXPECT_FALSE(QFileInfo::exists(out));
  EXPECT_FALSE(QFileInfo::exists(path("recording_2.tmp.wav")));
}

TEST_F(EncoderChannelTest, ARecordingContinuedAfterARestartHoldsAllItsAudio) {
  const QString out = path("recording_3.m4a");
  const QString wav = path("recording_3.tmp.wav");
  runSync(encoder_.start(out));
  stream(sineChunks(1.2));
  runSync(encoder_.pause());
  // Flushing brings the header of the side file up to date with the audio written so far.
  runSync(encoder_.flush());
  restartHost();
  // What a restart continues from: the side file with every second recorded before it.
  EXPECT_EQ(QFileInfo(wav).size(), 44 + 2 * 19200);
  runSync(encoder_.resumePath(wav));
  // 0.8 seconds more, starting at the phase for 1.2 seconds, so the tone runs on across the
  // restart.
  stream(sineChunks(0.8, 1.2));
  // The new host has received just 0.8 seconds itself, so a 2 second result must have been encoded
  // from the side file.
  runSync(encoder_.finalizePath(out, wav));

  const Probe p = probe(out);
  ASSERT_TRUE(p.ran);
  EXPECT_EQ(p.audioStreams, 1);
  EXPECT_EQ(p.codec, "aac");
  EXPECT_EQ(p.sampleRate, 48000);
  EXPECT_NEAR(p.duration, 2.0, 0.05);
  EXPECT_TRUE(p.decodes);
  // 19200 samples from before the restart and 12800 after it make 32000 of 2 bytes each. The side
  // file is still there after finalizePath.
  EXPECT_EQ(QFileInfo(wav).size(), 44 + 2 * 32000);
}

TEST_F(EncoderChannelTest, AHostEndingWithAudioStillQueuedPutsAllOfItInTheSideFile) {
  const QString out = path("recording_5.m4a");
  const QString wav = path("recording_5.tmp.wav");
  runSync(encoder_.start(out));
  // Sent without waiting, and the host ends before the plugin has had them all.
  std::vector<QCoro::Task<>> inFlight;
  for (const auto& chunk : sineChunks(3.0)) inFlight.push_back(encoder_.appendPcm(chunk));
  restartHost();
  // The tasks outlive the host they were sent to. Each must still finish, and without an
  // exception, or the test fails here.
  for (auto& task : inFlight) runSync(std::move(task));
  // 3 seconds at 16 kHz are 48000 samples: 96000 bytes of audio behind the 44 byte header.
  EXPECT_EQ(QFileInfo(wav).size(), 44 + 2 * 48000);
  runSync(encoder_.resumePath(wav));
  runSync(encoder_.finalizePath(out, wav));
  const Probe p = probe(out);
  EXPECT_TRUE(p.decodes);
  EXPECT_NEAR(p.duration, 3.0, 0.05);
}

TEST_F(EncoderChannelTest, PauseFinalizeOfALiveRecordingLeavesOutThePausedAudio) {
  const QString out = path("recording_4.m4a");
  runSync(encoder_.start(out));
  stream(sineChunks(1.0));
  runSync(encoder_.pause());
  runSync(encoder_.flush());
  stream(sineChunks(1.0));  // dropped
  runSync(encoder_.resume());
  stream(sineChunks(0.5));
  runSync(encoder_.finalizePath(out, path("recording_4.tmp.wav")));
  const Probe p = probe(out);
  // 1.0 second before the pause plus 0.5 after the resume; the second sent in between would make
  // it 2.5.
  EXPECT_NEAR(p.duration, 1.5, 0.05);
  EXPECT_TRUE(p.decodes);
}

TEST_F(EncoderChannelTest, FailuresReachTheCaller) {
  // Caught by hand instead of with EXPECT_THROW, because the code and the message are compared as
  // well.
  try {
    runSync(encoder_.pause());
    FAIL() << "pause while idle succeeded";
  } catch (const PlatformException& e) {
    EXPECT_EQ(e.code(), "NOT_STARTED");
    EXPECT_EQ(e.message(), "Encoder not started");
  }
  try {
    // Method names are case-sensitive: "Start" is not "start" and comes back as not implemented.
    callRaw("Start");
    FAIL() << "an unknown method succeeded";
  } catch (const MissingPluginException& e) {
    EXPECT_EQ(e.message(), "No implementation found for method Start on channel com.brenk.aac_encoder");
  }
  // No plugin host: every call fails as not implemented.
  host_.reset();
  EXPECT_THROW(runSync(encoder_.cancel()), MissingPluginException);
}

TEST(EncoderPluginLoaderTest, AMissingPluginIsReportedAndCallsFailAsNotImplemented) {
  const QByteArray previous = qgetenv("KESTROVA_ENCODER_PLUGIN");
  qputenv("KESTROVA_ENCODER_PLUGIN", "/nonexistent/libaac_encoder_plugin.so");
  QString error;
  auto host = startEncoderPlugin(&error);
  // The variable is restored before the checks, so later tests in the same process load the plugin
  // as before. An unset and an empty variable look alike to qgetenv and both end up unset.
  if (previous.isEmpty()) qunsetenv("KESTROVA_ENCODER_PLUGIN"); else qputenv("KESTROVA_ENCODER_PLUGIN", previous);
  EXPECT_TRUE(error.contains(QStringLiteral("/nonexistent/libaac_encoder_plugin.so"))) << error.toStdString();
  AacEncoderPlatform::setInstance(nullptr);
  AacEncoder encoder;
  EXPECT_THROW(runSync(encoder.start(QStringLiteral("/tmp/x.m4a"))), MissingPluginException);
}

// Records what the client puts on the channel and answers success.
class RecordingMessenger : public brenk::channel::BinaryMessenger {
 public:
  // Replies before returning, so a client call is complete once its message is recorded. Channel
  // and call are pushed together, which lets a test compare both lists by the same index.
  void send(const std::string& channel, std::vector<uint8_t> message, brenk::channel::BinaryReply reply) override {
    channels.push_back(channel);
    calls.push_back(brenk::channel::StandardMethodCodec::decodeMethodCall(message.data(), message.size()));
    // Success with a null value is two bytes: 0 for success and the type tag 0 for null. The
    // vector must live until the reply has run, as only its pointer is passed.
    const auto bytes = brenk::channel::StandardMethodCodec::encodeSuccessEnvelope(EncodableValue());
    reply(bytes.data(), bytes.size());
  }
  void setMessageHandler(const std::string&, brenk::channel::BinaryMessageHandler) override {}
  std::vector<std::string> channels;
  std::vector<brenk::channel::MethodCall> calls;
};

TEST(AacEncoderClientTest, SendsTheRecordersArgumentsAsStandardValues) {
  RecordingMessenger messenger;
  AacEncoderPlatform::setInstance(std::make_shared<MethodChannelAacEncoder>(&messenger));
  AacEncoder encoder;
  runSync(encoder.start(QStringLiteral("/d/recording_1.m4a")));
  // An empty chunk is still sent as a message with an empty byte array.
  runSync(encoder.appendPcm(QByteArray()));
  runSync(encoder.appendPcm(QByteArray("\x01\x02", 2)));
  runSync(encoder.pause());
  runSync(encoder.flush());
  runSync(encoder.resume());
  runSync(encoder.resumePath(QStringLiteral("/d/recording_1.tmp.wav")));
  runSync(encoder.finalizePath(QStringLiteral("/d/recording_1.m4a"), QStringLiteral("/d/recording_1.tmp.wav")));
  runSync(encoder.cancel());
  // The installed instance was given the address of this local messenger, so it is taken out
  // before the messenger goes out of scope.
  AacEncoderPlatform::setInstance(nullptr);

  const EncodableValue audio[] = {int32_t{16000}, int32_t{1}, int32_t{64000}};
  // In the order of the calls above. finalizePath takes the m4a path first and the wav path
  // second, so swapped names in its map would show here.
  const std::vector<std::pair<std::string, EncodableValue>> expected = {
      {"start", EncodableMap{{"outputPath", "/d/recording_1.m4a"},
                             {"sampleRate", audio[0]},
                             {"channels", audio[1]},
                             {"bitRate", audio[2]}}},
      {"append", std::vector<uint8_t>{}},
      {"append", std::vector<uint8_t>{1, 2}},
      {"pause", EncodableValue()},
      {"flush", EncodableValue()},
      {"resume", EncodableValue()},
      {"resumePath", EncodableMap{{"wavPath", "/d/recording_1.tmp.wav"},
                                  {"sampleRate", audio[0]},
                                  {"channels", audio[1]},
                                  {"bitRate", audio[2]}}},
      {"finalizePath", EncodableMap{{"wavPath", "/d/recording_1.tmp.wav"},
                                    {"m4aPath", "/d/recording_1.m4a"},
                                    {"sampleRate", audio[0]},
                                    {"channels", audio[1]},
                                    {"bitRate", audio[2]}}},
      {"cancel", EncodableValue()},
  };
  // Fatal on a mismatch, because the loop below indexes both lists up to the expected size.
  ASSERT_EQ(messenger.calls.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(messenger.channels[i], "com.brenk.aac_encoder");
    EXPECT_EQ(messenger.calls[i].method, expected[i].first);
    EXPECT_EQ(messenger.calls[i].arguments, expected[i].second)
        << expected[i].first << ": " << brenk::channel::describe(messenger.calls[i].arguments);
  }
}

}  // namespace
