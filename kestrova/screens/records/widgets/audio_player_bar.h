#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

#include "brenk_common/platform/audio/audio_player.h"
#include "brenk_common/widgets/app_card.h"

namespace brenk {
class ProgressRing;
}

class QLabel;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace kestrova {

// "mm:ss" with whole minutes not wrapped at 60 ("75:03"); "--:--" for none.
QString formatPlayerDuration(std::optional<qint64> durationMs);

// The card in place of the controls while audio loads: a progress circle beside "Loading audio...".
QWidget* makeAudioLoadingCard(QWidget* parent);

// The card in place of the controls when audio cannot be played: an error icon beside the text.
class AudioErrorCard final : public brenk::AppCard {
  Q_OBJECT

 public:
  explicit AudioErrorCard(QWidget* parent);
  void setText(const QString& text);

 private:
  QLabel* text_;
};

// Plays one audio address inside a card: play/pause, position, seek slider and length. It owns
// its player from creation to its end; a load failure shows in place of the controls.
class AudioPlayerBar final : public QWidget {
  Q_OBJECT

 public:
  explicit AudioPlayerBar(QString url, QWidget* parent = nullptr);
  ~AudioPlayerBar() override;

  bool isLoading() const { return loading_; }
  std::optional<QString> errorText() const { return error_; }
  brenk::AudioPlayer* player() const { return player_.get(); }
  QToolButton* playButton() const { return play_; }
  // Whether the progress circle stands in place of the play control (loading or buffering).
  bool showsBusy() const;
  QSlider* seekSlider() const { return slider_; }
  QString positionText() const;
  QString durationText() const;

 signals:
  void loadFinished();

 private:
  QCoro::Task<> initPlayer();
  void refresh();
  void pressPlay();

  QString url_;
  std::unique_ptr<brenk::AudioPlayer> player_;
  bool loading_ = true;
  std::optional<QString> error_;

  QStackedWidget* stack_;
  QWidget* loadingCard_;
  AudioErrorCard* errorCard_;
  QWidget* controls_;
  QStackedWidget* playSlot_;
  QToolButton* play_;
  brenk::ProgressRing* busy_;
  QLabel* position_;
  QSlider* slider_;
  QLabel* duration_;
};

}  // namespace kestrova
