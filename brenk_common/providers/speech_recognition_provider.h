#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include "brenk_common/providers/providers.h"
#include "brenk_common/services/speech/speech_listening_source.h"
#include "brenk_common/services/speech/speech_recognition_service.h"

namespace brenk {

class ProviderContainer;

struct SpeechRecognitionState {
  ModelStatus modelStatus = ModelStatus::notReady;
  bool isListening = false;
  QList<TranscriptSegment> segments;
  QString errorMessage;
};

// Gives the service's cloud transcription the signed-in session's token and user id of
// `container` (none once the container is gone).
void configureSpeechTranscription(SpeechRecognitionService& service, ProviderContainer& container);

// The screens' view of the speech service's plain listening: its model status, listening flag,
// segments and last failure. Configures the service's cloud transcription with the session's
// token and user at creation, and starts the model preparation.
class SpeechRecognitionNotifier : public StateController<SpeechRecognitionState> {
  Q_OBJECT

 public:
  SpeechRecognitionNotifier(SpeechRecognitionService& service, ProviderContainer& container);

  // Neither fails: a failure goes to errorMessage.
  QCoro::Task<> startSimpleListening();
  QCoro::Task<QList<TranscriptSegment>> stopListening();

  SpeechRecognitionService& service() const { return *service_; }

 private:
  void update(const std::function<void(SpeechRecognitionState&)>& change);

  QPointer<SpeechRecognitionService> service_;
};

// Kept for the run, over SpeechRecognitionService::instance().
extern const StateControllerProvider<SpeechRecognitionNotifier> speechRecognitionProvider;

// The hold-to-talk button's listening source over the holder of `container`.
std::shared_ptr<SpeechListeningSource> makeSpeechListeningSource(ProviderContainer& container);

}  // namespace brenk
