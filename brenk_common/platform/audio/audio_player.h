#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "brenk_common/error/errors.h"

namespace brenk {

// Raised when this system has no audio back end.
class AudioUnavailableError : public Error {
 public:
  using Error::Error;
};

// A player of one audio address at a time, on the UI thread.
class AudioPlayer : public QObject {
  Q_OBJECT

 public:
  enum class ProcessingState { idle, loading, buffering, ready, completed };

  using QObject::QObject;
  ~AudioPlayer() override = default;

  // Loads the address and completes once it can play; fails with the back end's reason.
  virtual QCoro::Task<> setUrl(QString url) = 0;
  virtual void play() = 0;
  virtual void pause() = 0;
  virtual void seek(qint64 positionMs) = 0;

  virtual bool playing() const = 0;
  virtual ProcessingState processingState() const = 0;
  virtual qint64 positionMs() const = 0;
  virtual std::optional<qint64> durationMs() const = 0;

  // Creates the program's player; throws AudioUnavailableError without a back end.
  static std::unique_ptr<AudioPlayer> create();
  // Tests replace how players are made (an empty function restores the default).
  using Factory = std::function<std::unique_ptr<AudioPlayer>()>;
  static void setFactory(Factory factory);

 signals:
  void stateChanged();
  void positionChanged(qint64 positionMs);
  void durationChanged();
};

}  // namespace brenk
