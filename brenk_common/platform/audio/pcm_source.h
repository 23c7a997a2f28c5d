#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QObject>

namespace brenk {

// How a PCM stream is opened: 16-bit signed little-endian samples; the processing switches are
// asked for and honoured where the platform offers them.
struct PcmConfig {
  int sampleRate = 16000;
  int channels = 1;
  bool autoGain = false;
  bool echoCancel = false;
  bool noiseSuppress = false;
};

// A source of microphone-like audio: the recorder and the speech service read it as a stream of
// chunks of 16-bit little-endian PCM in the configured format.
class PcmSource : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  // Whether audio may be recorded.
  virtual QCoro::Task<bool> hasPermission() = 0;
  // Starts the stream; raises brenk::Error when it cannot (no input device, for one).
  virtual void start(const PcmConfig& config) = 0;
  // Stops the stream; no chunk arrives afterwards. Stopping a stopped source does nothing.
  virtual void stop() = 0;
  virtual bool isRunning() const = 0;

 signals:
  void chunk(const QByteArray& pcm);
};

}  // namespace brenk
