#pragma once

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <memory>

#include "brenk_common/services/speech/transcript_segment.h"

namespace brenk {

// Plain listening as the hold-to-talk button uses it: start, then stop for the final segments.
// The speech service provides it once it is installed; a program without one has no source and
// offers no speech input.
class SpeechListeningSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // The service has its transcription client.
  virtual bool isConfigured() const = 0;
  // Prepares the microphone and models ahead of use; failures are only logged.
  virtual void warmUp() = 0;
  // Clears the segments and the error and starts listening; afterwards `isListening` tells
  // whether it started and `errorMessage` why not. Never fails.
  virtual QCoro::Task<> startSimpleListening() = 0;
  // Stops and gives the final segments; on failure none (the error is kept).
  virtual QCoro::Task<QList<TranscriptSegment>> stopListening() = 0;
  virtual bool isListening() const = 0;
  virtual QString errorMessage() const = 0;

 signals:
  // The listening flag, the error or the configuration changed.
  void stateChanged();
};

// The program's listening source, or none while no speech service is installed.
std::shared_ptr<SpeechListeningSource> installedSpeechListeningSource();
void installSpeechListeningSource(std::shared_ptr<SpeechListeningSource> source);

// The text of a finished recording: the final, non-empty segment texts joined by single spaces.
QString joinFinalTranscript(const QList<TranscriptSegment>& segments);

}  // namespace brenk
