/*
 * Connects the speech service to the provider container in both directions. The service gets
 * callbacks that fetch the session's token and user id, and its signals are folded into a
 * SpeechRecognitionState that observers read. The button's source holds no state of its own beyond
 * a connection flag: it looks the notifier up in the container and forwards calls and change
 * signals. Weak QPointers link these objects, because the coroutines here can resume after a
 * holder is gone.
 */
#include "brenk_common/providers/speech_recognition_provider.h"

#include "brenk_common/error/errors.h"
#include "brenk_common/logging/logging.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/utils/spawn.h"

namespace brenk {

void configureSpeechTranscription(SpeechRecognitionService& service, ProviderContainer& container) {
  // The service keeps these callbacks and may outlive the container, so they hold it weakly and
  // answer none once it is destroyed.
  QPointer<ProviderContainer> holders(&container);
  service.configure(
      [holders]() -> QCoro::Task<std::optional<QString>> {
        if (!holders) co_return std::nullopt;
        // Asked of the auth controller on every call and not captured once, so a later sign-in or
        // renewed token is picked up.
        const QString token = co_await holders->notifier(authControllerProvider).getAccessToken();
        co_return std::optional<QString>(token);
      },
      [holders]() -> QCoro::Task<std::optional<QString>> {
        if (!holders) co_return std::nullopt;
        const auto user = holders->notifier(authControllerProvider).currentUser();
        // Without a signed-in user the id is none, not an empty text.
        co_return user ? std::optional<QString>(user->id) : std::nullopt;
      });
}

SpeechRecognitionNotifier::SpeechRecognitionNotifier(SpeechRecognitionService& service, ProviderContainer& container)
    : StateController<SpeechRecognitionState>(SpeechRecognitionState{}), service_(&service) {
  configureSpeechTranscription(service, container);
  connect(&service, &SpeechRecognitionService::modelStatusChanged, this, [this](ModelStatus status) {
    // Any status other than error empties errorMessage, so a failure text left by an earlier start
    // or stop also disappears on the next status change.
    update([&](SpeechRecognitionState& s) {
      s.modelStatus = status;
      s.errorMessage = status == ModelStatus::error ? service_->lastError() : QString();
    });
  });
  connect(&service, &SpeechRecognitionService::listeningChanged, this,
          [this](bool listening) { update([&](SpeechRecognitionState& s) { s.isListening = listening; }); });
  connect(&service, &SpeechRecognitionService::segmentsChanged, this,
          [this](const QList<TranscriptSegment>& segments) {
            update([&](SpeechRecognitionState& s) { s.segments = segments; });
          });
  // Started after the connections above, so status changes signalled during the check reach this
  // state.
  spawn(service.checkModelStatus());
}

// Changes a copy and hands it to setState as a whole, so several fields changed in one call arrive
// together as one new state.
void SpeechRecognitionNotifier::update(const std::function<void(SpeechRecognitionState&)>& change) {
  SpeechRecognitionState next = state();
  change(next);
  setState(std::move(next));
}

// Clears the previous segments and error before asking the service, so observers do not see old
// text during the start. A failure is logged, kept as errorMessage and not rethrown.
QCoro::Task<> SpeechRecognitionNotifier::startSimpleListening() {
  // The notifier can be destroyed while the service call is awaited; self turns null then, and the
  // state updates after the wait are skipped.
  QPointer<SpeechRecognitionNotifier> self(this);
  update([](SpeechRecognitionState& s) {
    s.segments.clear();
    s.errorMessage.clear();
  });
  try {
    co_await service_->startSimpleListening();
    if (self) update([](SpeechRecognitionState& s) { s.isListening = true; });
  } catch (const std::exception& e) {
    const QString text = errorText(e);
    logError(QStringLiteral("[Speech] startSimpleListening error: ") + text);
    if (self) {
      update([&](SpeechRecognitionState& s) {
        s.isListening = false;
        s.errorMessage = text;
      });
    }
  }
}

// Answers the service's final segments, or an empty list on failure. It does not touch isListening
// itself; that flag follows the service's listeningChanged signal.
QCoro::Task<QList<TranscriptSegment>> SpeechRecognitionNotifier::stopListening() {
  QPointer<SpeechRecognitionNotifier> self(this);
  try {
    QList<TranscriptSegment> segments = co_await service_->stopListening();
    co_return segments;
  } catch (const std::exception& e) {
    const QString text = errorText(e);
    if (self) update([&](SpeechRecognitionState& s) { s.errorMessage = text; });
    co_return QList<TranscriptSegment>{};
  }
}

// KeepAlive keeps the notifier, and with it the segments and model status, when no screen is
// watching.
const StateControllerProvider<SpeechRecognitionNotifier> speechRecognitionProvider(
    QStringLiteral("speechRecognitionProvider"),
    [](Ref& ref) { return std::make_unique<SpeechRecognitionNotifier>(SpeechRecognitionService::instance(), ref.container()); },
    Lifetime::KeepAlive);

namespace {

// The hold-to-talk button's side of the holder.
class HolderListeningSource : public SpeechListeningSource {
 public:
  explicit HolderListeningSource(ProviderContainer& container) : container_(&container) {}
  bool isConfigured() const override {
    SpeechRecognitionNotifier* n = notifier();
    return n && n->service().isConfigured();
  }
  void warmUp() override {
    if (SpeechRecognitionNotifier* n = notifier()) n->service().warmUp();
  }
  QCoro::Task<> startSimpleListening() override {
    // With the container gone this finishes at once without an error, and isListening stays false.
    if (SpeechRecognitionNotifier* n = notifier()) co_await n->startSimpleListening();
  }
  QCoro::Task<QList<TranscriptSegment>> stopListening() override {
    SpeechRecognitionNotifier* n = notifier();
    if (!n) co_return QList<TranscriptSegment>{};
    QList<TranscriptSegment> segments = co_await n->stopListening();
    co_return segments;
  }
  bool isListening() const override {
    SpeechRecognitionNotifier* n = notifier();
    return n && n->state().isListening;
  }
  QString errorMessage() const override {
    SpeechRecognitionNotifier* n = notifier();
    return n ? n->state().errorMessage : QString();
  }

 private:
  // The holder (and with it the speech service's preparation) is made when the button first
  // asks; none once the run's holders are gone.
  SpeechRecognitionNotifier* notifier() const {
    if (!container_) return nullptr;
    SpeechRecognitionNotifier& made = container_->notifier(speechRecognitionProvider);
    // Connects once, on the first successful lookup; connecting on each call would repeat
    // stateChanged for every earlier call. The flag is mutable because const getters also come
    // through here.
    if (!connected_) {
      connected_ = true;
      connect(&made, &ControllerObject::stateChanged, this, &SpeechListeningSource::stateChanged);
    }
    return &made;
  }
  QPointer<ProviderContainer> container_;
  mutable bool connected_ = false;
};

}  // namespace

std::shared_ptr<SpeechListeningSource> makeSpeechListeningSource(ProviderContainer& container) {
  return std::make_shared<HolderListeningSource>(container);
}

}  // namespace brenk
