#pragma once

#include "brenk_common/platform/audio/audio_player.h"

struct mpv_handle;

namespace brenk {

struct MpvLibrary;

// AudioPlayer on libmpv: no video, audio to `audioOutput` (mpv's "ao"; empty for its default),
// streaming from network addresses. Never logs the address (it may carry a signature).
class MpvAudioPlayer final : public AudioPlayer {
  Q_OBJECT

 public:
  explicit MpvAudioPlayer(const QString& audioOutput = QString(), QObject* parent = nullptr);
  ~MpvAudioPlayer() override;

  QCoro::Task<> setUrl(QString url) override;
  void play() override;
  void pause() override;
  void seek(qint64 positionMs) override;

  bool playing() const override { return !paused_ && !eof_; }
  ProcessingState processingState() const override;
  qint64 positionMs() const override { return positionMs_; }
  std::optional<qint64> durationMs() const override { return durationMs_; }

 signals:
  void loadEnded(QString failure);  // empty when the file loaded

 private:
  Q_INVOKABLE void drainEvents();

  const MpvLibrary* calls_ = nullptr;  // libmpv, loaded when the first player starts
  mpv_handle* mpv_ = nullptr;
  bool loading_ = false;
  bool paused_ = true;
  bool eof_ = false;
  bool buffering_ = false;
  bool loaded_ = false;
  qint64 positionMs_ = 0;
  std::optional<qint64> durationMs_;
};

}  // namespace brenk
