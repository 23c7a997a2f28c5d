#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>
#include <functional>
#include <memory>

#include "brenk_common/services/speech/transcript_segment.h"

namespace brenk {

// A speech transcriber of the platform that the recorder's streaming session uses instead of
// the on-device worker whenever it says it is available. Where the platform offers none, the
// program installs no factory and the worker is used.
class NativeSpeechBackend : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Whether the platform's transcriber answers; asked before every streaming session.
  virtual QCoro::Task<bool> isAvailable() = 0;
  // Starts a session; `continueSession` resumes a paused one with its time line.
  virtual QCoro::Task<> start(bool continueSession) = 0;
  // Hands over 16-bit little-endian mono 16 kHz PCM without waiting.
  virtual void pushPcm(const QByteArray& chunk) = 0;
  virtual QCoro::Task<> stop() = 0;

 signals:
  // A recognition result: a partial one is replaced by the next result of the same utterance.
  void segmentRecognised(const brenk::TranscriptSegment& segment);
};

using NativeSpeechBackendFactory = std::function<std::unique_ptr<NativeSpeechBackend>()>;

// The program's factory of its platform transcriber (none until start-up installs one; an
// empty factory removes it). Read when the speech service first needs a backend.
void installNativeSpeechBackendFactory(NativeSpeechBackendFactory factory);
const NativeSpeechBackendFactory& installedNativeSpeechBackendFactory();

}  // namespace brenk
