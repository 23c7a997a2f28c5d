#include "brenk_common/services/speech/audio_transcription_api.h"

#include <gtest/gtest.h>

#include <QtEndian>
#include <cmath>
#include <limits>
#include <map>

#include "brenk_common/error/errors.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using brenk::AudioTranscriptionApi;

namespace {

// The captured value lives in the lambda and not in the coroutine's frame, so the getter has to
// stay alive until its task has run.
AudioTranscriptionApi::TextGetter fixed(std::optional<QString> value) {
  return [value]() -> QCoro::Task<std::optional<QString>> { co_return value; };
}

class AudioTranscriptionApiTest : public testsupport::StandinTest {
 protected:
  // The default user id has blanks around it so that the header check can show the trimming.
  AudioTranscriptionApi client(std::optional<QString> user = QStringLiteral(" user-1 "),
                               std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    // Made once and kept for the test, so the header is compared with the very token the client
    // was given.
    if (token_.isEmpty()) token_ = signedToken();
    return AudioTranscriptionApi(fixed(token_), fixed(std::move(user)), limit, baseUrl());
  }
  QString token_;
  std::vector<standin::RecordedRequest> calls() {
    return standin().requests("POST", "/v1/audio/transcriptions");
  }
};

}  // namespace

TEST(AudioTranscriptionWav, HeaderSizesAndSampleScaling) {
  // 8000 samples of 2 bytes are 16000 bytes of data, and the 44-byte header makes 16044. The RIFF
  // size at offset 4 leaves out its first 8 bytes, hence 16036. Offset 40 holds the data length
  // and offset 24 the sample rate; both happen to be 16000 here.
  const QByteArray wav = AudioTranscriptionApi::buildWavBytes(std::vector<float>(8000, 0.0F));
  EXPECT_EQ(wav.size(), 16044);
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 4), 16036U);
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 40), 16000U);
  EXPECT_EQ(wav.left(4), "RIFF");
  EXPECT_EQ(wav.mid(8, 8), "WAVEfmt ");
  EXPECT_EQ(qFromLittleEndian<quint32>(wav.constData() + 24), 16000U);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The scale is 32767 on both sides, so -1.0 gives -32767 and not -32768. 0.5 gives 16383.5,
  // which rounds to 16384. Values above 1 are clamped, and NaN ends at the upper limit too.
  const QByteArray scaled = AudioTranscriptionApi::buildWavBytes({1.5F, -1.0F, nan, 0.5F, -0.5F, 0.0F});
  const qint16 expected[] = {32767, -32767, 32767, 16384, -16384, 0};  // halves away from zero
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    // Samples start after the 44-byte header, two bytes each: sample 3 is at offset 50.
    EXPECT_EQ(qFromLittleEndian<qint16>(scaled.constData() + 44 + 2 * i), expected[i]);
  }
}

TEST_F(AudioTranscriptionApiTest, SendsTheFormWithItsHeadersAndReadsTheText) {
  standin().gateway().enqueue(standin::GatewayReply::withContent("  the roof leaks  "));
  const QString text = testsupport::runSync(client().transcribe(std::vector<float>(8000, 0.25F)));
  EXPECT_EQ(text, QStringLiteral("the roof leaks"));
  const auto sent = calls();
  ASSERT_EQ(sent.size(), 1U);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token_.toStdString());
  EXPECT_EQ(sent[0].header("X-Kestrova-User-UID"), "user-1");  // trimmed
  EXPECT_EQ(sent[0].header("X-Kestrova-Task-Type"), "AUDIO_TRANSCRIPTION");
  const auto& parts = sent[0].formParts;
  ASSERT_EQ(parts.size(), 4U);
  // Keyed by name because the order of the parts does not matter here. A missing part would show
  // up as an empty one in the checks below.
  std::map<std::string, standin::RecordedRequest::FormPart> byName;
  for (const auto& part : parts) byName[part.name] = part;
  EXPECT_EQ(byName["model"].content, "whisper_groq_turbo");
  EXPECT_EQ(byName["response_format"].content, "verbose_json");
  EXPECT_EQ(byName["language"].content, "en");
  EXPECT_EQ(byName["file"].filename, "segment.wav");
  EXPECT_EQ(byName["file"].contentType, "application/octet-stream");
  EXPECT_EQ(QByteArray::fromStdString(byName["file"].content),
            AudioTranscriptionApi::buildWavBytes(std::vector<float>(8000, 0.25F)));

  // Without a script the stand-in names the clip's length.
  EXPECT_EQ(testsupport::runSync(client().transcribe(std::vector<float>(24000, 0.1F))),
            QStringLiteral("Transcribed 1.50 seconds of audio."));
}

TEST_F(AudioTranscriptionApiTest, FailedAnswersGiveAnEmptyTextAndABlankUserSendsNothing) {
  testsupport::ScopedLogBuffer logs;
  // A success status alone is not enough: this body has no text in it.
  standin().gateway().enqueue(standin::GatewayReply::raw(200, R"({"duration": 1.0})"));
  EXPECT_EQ(testsupport::runSync(client().transcribe(std::vector<float>(100, 0.1F))), QString());
  standin().gateway().enqueue(standin::GatewayReply::raw(500, R"({"error":"busy"})"));
  EXPECT_EQ(testsupport::runSync(client().transcribe(std::vector<float>(100, 0.1F))), QString());
  int errorLines = 0;
  for (const auto& record : logs->bufferedRecords()) {
    // The default keeps a record without a message from throwing here.
    const std::string message = record.value("message", std::string());
    if (message.rfind("[TranscriptionApi] Error 500: ", 0) == 0) {
      ++errorLines;
      EXPECT_NE(message.find("busy"), std::string::npos);
    }
    EXPECT_EQ(message.find("Bearer"), std::string::npos);  // the token is never logged
  }
  // Only the 500 writes this line; the 200 without text does not.
  EXPECT_EQ(errorLines, 1);

  EXPECT_EQ(testsupport::runSync(client().transcribe({})), QString());  // no samples, no request
  // An unusable user id is the caller's mistake and throws, unlike a failed answer, which gives an
  // empty text.
  try {
    testsupport::runSync(client(QStringLiteral("   ")).transcribe(std::vector<float>(100, 0.1F)));
    FAIL() << "a blank user id was taken";
  } catch (const brenk::Error& e) {
    EXPECT_EQ(e.message(), QStringLiteral("User UID is required for audio transcription usage attribution"));
  }
  EXPECT_THROW(testsupport::runSync(client(std::nullopt).transcribe(std::vector<float>(100, 0.1F))), brenk::Error);
  // Just the two scripted answers were asked for: neither failure was retried, and the empty clip
  // and the two unusable user ids sent nothing.
  EXPECT_EQ(calls().size(), 2U);
}

TEST_F(AudioTranscriptionApiTest, AReplyThatNeverBeginsEndsEmptyAfterTheLimit) {
  // The stall is paired with a limit of 200 ms, as the fixture's default would hold the test for
  // 30 seconds.
  standin().injectFault(standin::FaultKind::Stall, "POST", "/v1/audio/transcriptions");
  EXPECT_EQ(testsupport::runSync(client(QStringLiteral("user-1"), std::chrono::milliseconds(200))
                                     .transcribe(std::vector<float>(100, 0.1F))),
            QString());
}
