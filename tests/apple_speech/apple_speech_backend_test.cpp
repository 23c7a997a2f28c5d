/*
 * Drives the speech backend against a fake messenger that plays the platform side of two channels,
 * one for method calls and one for events. Calls from the backend are decoded, recorded and
 * answered by a function each test supplies; events travel the other way, through the handler the
 * backend installed. The tests then compare the recorded calls, the emitted segments and the log
 * lines. The availability answer outlives a single backend object, so the fixture clears it around
 * each test.
 */
#include "apple_speech/apple_speech_backend.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <map>

#include "method_channel/standard_codec.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"

using brenk::channel::BinaryMessageHandler;
using brenk::channel::BinaryReply;
using brenk::channel::EncodableMap;
using brenk::channel::EncodableValue;
using brenk::channel::MethodCall;
using brenk::channel::StandardMethodCodec;
using kestrova::AppleSpeechBackend;

namespace {

// Both ends of the channels: what the program sends reaches the native side's answer function
// (none: nothing handles the channel); what the native side sends reaches the handlers the
// program installed.
class FakeNativeSide : public brenk::channel::BinaryMessenger {
 public:
  // Answers one call: a success value, or an error code when `errorCode` is set.
  struct Answer {
    EncodableValue value;
    std::string errorCode;
  };
  // Left empty, or returning no value, it makes send reply with a null pointer and zero length,
  // the form of an unhandled channel.
  std::function<std::optional<Answer>(const std::string& channel, const MethodCall& call)> answer;
  // Holds the calls of both channels in order of arrival, so a test can check the sequence across
  // channels by index.
  std::vector<std::pair<std::string, MethodCall>> calls;

  void send(const std::string& channel, std::vector<uint8_t> message, BinaryReply reply) override {
    // The call is decoded and recorded before an answer is chosen, so refused and unhandled calls
    // are counted too.
    const MethodCall call = StandardMethodCodec::decodeMethodCall(message.data(), message.size());
    calls.emplace_back(channel, call);
    const std::optional<Answer> given = answer ? answer(channel, call) : std::nullopt;
    if (!reply) return;
    if (!given) {
      reply(nullptr, 0);
      return;
    }
    // An empty error code selects the success envelope. Error replies carry a fixed message, which
    // the log checks below look for.
    const auto bytes = given->errorCode.empty()
                           ? StandardMethodCodec::encodeSuccessEnvelope(given->value)
                           : StandardMethodCodec::encodeErrorEnvelope(given->errorCode, "refused by the platform",
                                                                      EncodableValue());
    reply(bytes.data(), bytes.size());
  }
  // An empty handler unregisters the channel, which is how deliver can tell that the program has
  // stopped listening.
  void setMessageHandler(const std::string& channel, BinaryMessageHandler handler) override {
    if (handler) {
      programHandlers[channel] = std::move(handler);
    } else {
      programHandlers.erase(channel);
    }
  }
  // The native side emits one event (or a stream error) on the event channel.
  bool sendEvent(const EncodableValue& event) { return deliver(StandardMethodCodec::encodeSuccessEnvelope(event)); }
  bool sendStreamError(const std::string& code) {
    return deliver(StandardMethodCodec::encodeErrorEnvelope(code, "stream broke", EncodableValue()));
  }
  std::vector<std::string> methods(const std::string& channel) const {
    std::vector<std::string> names;
    for (const auto& [on, call] : calls) {
      if (on == channel) names.push_back(call.method);
    }
    return names;
  }

 private:
  // Returns false when no handler is installed on the event channel, so a test can prove that
  // listening has ended.
  bool deliver(const std::vector<uint8_t>& bytes) {
    const auto it = programHandlers.find(kestrova::kAppleSpeechEventChannel);
    if (it == programHandlers.end()) return false;
    // The handler gets a callable reply that drops its bytes, so it may answer the event without
    // harm.
    it->second(bytes.data(), bytes.size(), [](const uint8_t*, size_t) {});
    return true;
  }
  std::map<std::string, BinaryMessageHandler> programHandlers;
};

FakeNativeSide::Answer ok(EncodableValue value = EncodableValue()) { return {std::move(value), {}}; }

// An available native side: every method answers, "isAvailable" with true.
void answerEverything(FakeNativeSide& native) {
  // One function serves both channels, so listen and cancel on the event channel succeed with null
  // as well.
  native.answer = [](const std::string&, const MethodCall& call) -> std::optional<FakeNativeSide::Answer> {
    if (call.method == "isAvailable") return ok(true);
    return ok();
  };
}

int countLines(const testsupport::ScopedLogBuffer& logs, const std::string& prefix) {
  int lines = 0;
  for (const auto& record : logs->bufferedRecords()) {
    // With position 0, rfind tries only the start of the text, so this is a prefix test. A record
    // without a message counts as empty text.
    if (record.value("message", std::string()).rfind(prefix, 0) == 0) ++lines;
  }
  return lines;
}

// Clearing before and after keeps an answer from leaking in from an earlier test or out to a later
// one.
class AppleSpeechBackendTest : public ::testing::Test {
 protected:
  void SetUp() override { AppleSpeechBackend::forgetAvailability(); }
  void TearDown() override { AppleSpeechBackend::forgetAvailability(); }
};

}  // namespace

TEST_F(AppleSpeechBackendTest, WithNothingOnTheChannelItIsUnavailableAndTheAnswerIsKept) {
  FakeNativeSide native;
  AppleSpeechBackend backend(&native);
  EXPECT_FALSE(testsupport::runSync(backend.isAvailable()));
  answerEverything(native);  // a native side that turns up later is not asked again
  AppleSpeechBackend another(&native);
  EXPECT_FALSE(testsupport::runSync(another.isAvailable()));
  // One recorded question for two backends shows that the second used the kept answer.
  EXPECT_EQ(native.methods(kestrova::kAppleSpeechChannel), std::vector<std::string>{"isAvailable"});
}

TEST_F(AppleSpeechBackendTest, AnswersOtherThanTrueCountAsUnavailable) {
  struct Case {
    const char* name;
    FakeNativeSide::Answer answer;
    int warnings;
  };
  // Null and false are ordinary answers and log nothing. A refusal also counts as unavailable, but
  // leaves one log line.
  const Case cases[] = {{"null", ok(), 0}, {"false", ok(false), 0}, {"refused", {EncodableValue(), "no-speech"}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this, the answer kept from the first case would serve the later ones, and the
    // refusal would be neither asked for nor logged.
    AppleSpeechBackend::forgetAvailability();
    testsupport::ScopedLogBuffer logs;
    FakeNativeSide native;
    native.answer = [&c](const std::string&, const MethodCall&) { return std::optional(c.answer); };
    AppleSpeechBackend backend(&native);
    EXPECT_FALSE(testsupport::runSync(backend.isAvailable()));
    EXPECT_EQ(countLines(logs, "[AppleSpeech] isAvailable failed: refused by the platform"), c.warnings);
  }
}

TEST_F(AppleSpeechBackendTest, ASessionListensThenStartsAndTurnsEventsIntoSegments) {
  testsupport::ScopedLogBuffer logs;
  FakeNativeSide native;
  answerEverything(native);
  AppleSpeechBackend backend(&native);
  ASSERT_TRUE(testsupport::runSync(backend.isAvailable()));
  QSignalSpy segments(&backend, &brenk::NativeSpeechBackend::segmentRecognised);
  testsupport::runSync(backend.start(true));
  // Guards the indexing below: call 0 is isAvailable, call 1 is listen and call 2 is start.
  // Listening before starting means that events sent right after the start already have a
  // receiver.
  ASSERT_GE(native.calls.size(), 3u);
  EXPECT_EQ(native.calls[1].first, kestrova::kAppleSpeechEventChannel);
  EXPECT_EQ(native.calls[1].second.method, "listen");
  EXPECT_EQ(native.calls[2].first, kestrova::kAppleSpeechChannel);
  EXPECT_EQ(native.calls[2].second.method, "start");
  EXPECT_EQ(native.calls[2].second.arguments, EncodableValue(EncodableMap{{"continueSession", true}}));

  // The start time is sent as an int32 and must still arrive as the double 3.0.
  EXPECT_TRUE(native.sendEvent(EncodableMap{{"type", "transcript"},
                                        {"text", "hello world"},
                                        {"speaker", "Speaker 2"},
                                        {"startTime", int32_t{3}},
                                        {"isPartial", false}}));
  native.sendEvent(EncodableMap{{"type", "transcript"}});  // every field missing: the defaults
  // From here on nothing becomes a segment: an error event and a broken stream are logged, while
  // an unknown type and a value that isn't a map are passed over.
  native.sendEvent(EncodableMap{{"type", "error"}, {"message", "recogniser gone"}});
  native.sendEvent(EncodableMap{{"type", "volume"}, {"level", 0.5}});
  native.sendEvent(EncodableValue("not a map"));
  native.sendStreamError("interrupted");

  // Six deliveries give two segments, the full transcript and the one made of defaults.
  ASSERT_EQ(segments.count(), 2);
  const auto first = segments[0][0].value<brenk::TranscriptSegment>();
  EXPECT_EQ(first.text(), QStringLiteral("hello world"));
  EXPECT_EQ(first.speaker(), QStringLiteral("Speaker 2"));
  EXPECT_DOUBLE_EQ(first.startTime(), 3.0);
  EXPECT_FALSE(first.isPartial());
  const auto defaults = segments[1][0].value<brenk::TranscriptSegment>();
  EXPECT_EQ(defaults.text(), QString());
  EXPECT_EQ(defaults.speaker(), QStringLiteral("Speaker 1"));
  EXPECT_DOUBLE_EQ(defaults.startTime(), 0.0);
  EXPECT_TRUE(defaults.isPartial());
  EXPECT_EQ(countLines(logs, "[AppleSpeech] native error: recogniser gone"), 1);
  EXPECT_EQ(countLines(logs, "[AppleSpeech] event error: interrupted: stream broke"), 1);

  // The explicit length is needed because the samples contain zero bytes, and without it the text
  // would end at the first one.
  const QByteArray pcm("\x01\x00\x02\x00", 4);
  backend.pushPcm(pcm);
  // pushPcm gives nothing to await, so the test waits for the third call on this channel, after
  // isAvailable and start.
  ASSERT_TRUE(testsupport::waitUntil([&] { return native.methods(kestrova::kAppleSpeechChannel).size() == 3; }));
  EXPECT_EQ(native.calls.back().second.arguments, EncodableValue(std::vector<uint8_t>{1, 0, 2, 0}));

  testsupport::runSync(backend.stop());
  EXPECT_EQ(native.methods(kestrova::kAppleSpeechChannel),
            (std::vector<std::string>{"isAvailable", "start", "pushPcm", "stop"}));
  EXPECT_EQ(native.methods(kestrova::kAppleSpeechEventChannel), (std::vector<std::string>{"listen", "cancel"}));
  EXPECT_FALSE(native.sendEvent(EncodableMap{{"type", "transcript"}, {"text", "late"}}));  // nobody listens now
  EXPECT_EQ(segments.count(), 2);
}

TEST_F(AppleSpeechBackendTest, RefusedPcmAndStopAreLoggedAndTheStopStillEndsTheStream) {
  testsupport::ScopedLogBuffer logs;
  FakeNativeSide native;
  // Only pushPcm and stop on the method channel are refused; start, listen and cancel still
  // succeed.
  native.answer = [](const std::string& channel, const MethodCall& call) -> std::optional<FakeNativeSide::Answer> {
    if (channel == kestrova::kAppleSpeechChannel && (call.method == "pushPcm" || call.method == "stop")) {
      return FakeNativeSide::Answer{EncodableValue(), "busy"};
    }
    return ok();
  };
  AppleSpeechBackend backend(&native);
  testsupport::runSync(backend.start(false));
  backend.pushPcm(QByteArray(4, '\0'));
  // The refusal comes back after pushPcm has returned, so its log line has to be waited for.
  ASSERT_TRUE(testsupport::waitUntil([&] { return countLines(logs, "[AppleSpeech] pushPcm failed: ") == 1; }));
  testsupport::runSync(backend.stop());
  EXPECT_EQ(countLines(logs, "[AppleSpeech] stop failed: refused by the platform"), 1);
  // The cancel must be sent even though stop was refused, or the event stream would stay open.
  EXPECT_EQ(native.methods(kestrova::kAppleSpeechEventChannel), (std::vector<std::string>{"listen", "cancel"}));
}
