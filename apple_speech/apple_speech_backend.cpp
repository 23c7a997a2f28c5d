/*
 * Carries speech recognition over a method channel for commands and an event channel for results.
 * start subscribes to the events before it sends its command, pushPcm forwards audio without
 * making the caller wait, and stop drops the subscription after its command has ended. Transcript
 * events come back through handleEvent and leave as segmentRecognised signals. The availability
 * answer is shared by every backend in the process, while the subscription belongs to one backend.
 */
#include "apple_speech/apple_speech_backend.h"

#include "aac_encoder/channel_errors.h"
#include "aac_encoder/encoder_plugin_loader.h"
#include "aac_encoder/method_call_task.h"
#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/utils/spawn.h"

namespace kestrova {

namespace {

using brenk::channel::EncodableMap;
using brenk::channel::EncodableValue;

// Empty means not asked yet, which differs from a kept false: only the empty state lets
// isAvailable ask the channel.
std::optional<bool>& cachedAvailability() {
  static std::optional<bool> answer;
  return answer;
}

// A missing key and a value of another type both give the fallback; an empty string that is
// present is returned as it is.
QString textOr(const EncodableMap& map, std::string_view key, const QString& fallback) {
  const EncodableValue* value = brenk::channel::findKey(map, key);
  const auto* text = value ? value->getIf<std::string>() : nullptr;
  return text ? QString::fromStdString(*text) : fallback;
}

// The channel's values keep integers and doubles apart, so a start time of 3 may arrive as an
// int32_t and still has to give 3.0.
double numberOr(const EncodableMap& map, std::string_view key, double fallback) {
  const EncodableValue* value = brenk::channel::findKey(map, key);
  if (!value) return fallback;
  if (const auto* d = value->getIf<double>()) return *d;
  if (const auto* i = value->getIf<int32_t>()) return *i;
  if (const auto* l = value->getIf<int64_t>()) return static_cast<double>(*l);
  return fallback;
}

bool boolOr(const EncodableMap& map, std::string_view key, bool fallback) {
  const EncodableValue* value = brenk::channel::findKey(map, key);
  const auto* flag = value ? value->getIf<bool>() : nullptr;
  return flag ? *flag : fallback;
}

QString describeStreamError(const brenk::channel::EventStreamError& error) {
  QString text = QString::fromStdString(error.code);
  if (error.message) text += QStringLiteral(": ") + QString::fromStdString(*error.message);
  return text;
}

}  // namespace

AppleSpeechBackend::AppleSpeechBackend(brenk::channel::BinaryMessenger* messenger, QObject* parent)
    : brenk::NativeSpeechBackend(parent), messenger_(messenger) {}

AppleSpeechBackend::~AppleSpeechBackend() = default;

void AppleSpeechBackend::forgetAvailability() { cachedAvailability().reset(); }

brenk::channel::BinaryMessenger& AppleSpeechBackend::messenger() const {
  // A messenger given to the constructor wins; otherwise the host is looked up anew, so one
  // started after construction is found.
  brenk::channel::BinaryMessenger* messenger = messenger_ ? messenger_ : encoderPluginHost();
  if (!messenger) throw brenk::StateError(QStringLiteral("No platform channel host is running"));
  return *messenger;
}

QCoro::Task<bool> AppleSpeechBackend::isAvailable() {
  // Tests whether an answer is kept, not what it is, so a kept false also returns here.
  if (cachedAvailability()) co_return *cachedAvailability();
  // Checked first because messenger() would throw without a host. The false is kept, so a host
  // started later goes unnoticed until forgetAvailability.
  if (!messenger_ && !encoderPluginHost()) {
    cachedAvailability() = false;
    co_return false;
  }
  bool available = false;
  try {
    brenk::channel::MethodChannel channel(messenger(), kAppleSpeechChannel);
    const EncodableValue answer = co_await callMethod(channel, "isAvailable", EncodableValue());
    const auto* flag = answer.getIf<bool>();
    // A null or non-boolean reply counts as unavailable.
    available = flag && *flag;
  } catch (const MissingPluginException&) {
    available = false;
  } catch (const PlatformException& e) {
    brenk::logWarning(QStringLiteral("[AppleSpeech] isAvailable failed: ") + e.message());
    available = false;
  } catch (...) {
    // The caller sees this exception once; later calls get the kept false.
    cachedAvailability() = false;
    throw;
  }
  cachedAvailability() = available;
  co_return available;
}

QCoro::Task<> AppleSpeechBackend::start(bool continueSession) {
  brenk::channel::BinaryMessenger& host = messenger();
  // Assignment alone would build the new channel while the old one still exists, leaving two on
  // the same name for a moment.
  events_.reset();
  events_ = std::make_unique<brenk::channel::EventChannel>(host, kAppleSpeechEventChannel);
  // The pointer turns null when the backend is destroyed, so a late event is dropped.
  QPointer<AppleSpeechBackend> self(this);
  events_->listen(
      [self](const EncodableValue& event) {
        if (self) self->handleEvent(event);
      },
      [](const brenk::channel::EventStreamError& error) {
        brenk::logError(QStringLiteral("[AppleSpeech] event error: ") + describeStreamError(error));
      });
  brenk::channel::MethodChannel channel(host, kAppleSpeechChannel);
  const EncodableMap arguments{{EncodableValue("continueSession"), EncodableValue(continueSession)}};
  // A failure here reaches the caller, and the subscription stays until stop or the next start.
  co_await callMethod(channel, "start", EncodableValue(arguments));
}

void AppleSpeechBackend::pushPcm(const QByteArray& chunk) {
  const std::vector<uint8_t> bytes(chunk.begin(), chunk.end());
  // The lambda captures nothing because a coroutine's captures live in the lambda object, which is
  // gone after this statement; parameters are kept in the coroutine's own frame.
  brenk::spawn([](QPointer<AppleSpeechBackend> self, std::vector<uint8_t> pcm) -> QCoro::Task<> {
    try {
      if (!self) co_return;
      brenk::channel::MethodChannel channel(self->messenger(), kAppleSpeechChannel);
      const EncodableValue argument(std::move(pcm));
      co_await callMethod(channel, "pushPcm", argument);
    } catch (const brenk::Error& e) {
      brenk::logWarning(QStringLiteral("[AppleSpeech] pushPcm failed: ") + e.message());
    }
  }(QPointer<AppleSpeechBackend>(this), bytes));
}

QCoro::Task<> AppleSpeechBackend::stop() {
  try {
    brenk::channel::MethodChannel channel(messenger(), kAppleSpeechChannel);
    co_await callMethod(channel, "stop", EncodableValue());
  } catch (const brenk::Error& e) {
    brenk::logWarning(QStringLiteral("[AppleSpeech] stop failed: ") + e.message());
  }
  // Also reached after a logged failure, so events end either way.
  events_.reset();
}

void AppleSpeechBackend::handleEvent(const EncodableValue& event) {
  const auto* map = event.getIf<EncodableMap>();
  if (!map) return;
  const QString type = textOr(*map, "type", QString());
  if (type == QLatin1String("transcript")) {
    // Without an isPartial flag the segment counts as partial, so it is not taken for final text
    // by mistake.
    emit segmentRecognised(brenk::TranscriptSegment(textOr(*map, "text", QString()),
                                                    textOr(*map, "speaker", QStringLiteral("Speaker 1")),
                                                    numberOr(*map, "startTime", 0), boolOr(*map, "isPartial", true)));
  } else if (type == QLatin1String("error")) {
    brenk::logError(QStringLiteral("[AppleSpeech] native error: ") + textOr(*map, "message", QString()));
  }
}

}  // namespace kestrova
