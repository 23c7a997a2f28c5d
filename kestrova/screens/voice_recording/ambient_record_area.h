#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QVariantAnimation>
#include <QWidget>

#include "kestrova/services/voice_recording/voice_recording_state.h"

namespace kestrova {

// The large round record button: a progress ring while busy, a pause mark while recording, a
// play mark while paused, else a microphone. Its colour moves over 250 ms.
class RecordButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit RecordButton(QWidget* parent = nullptr);
  void setStatus(VoiceRecordingStatus status);
  VoiceRecordingStatus status() const { return status_; }
  bool isBusy() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor targetColor() const;

  VoiceRecordingStatus status_ = VoiceRecordingStatus::idle;
  QColor color_;
  QVariantAnimation colorAnimation_;
  QVariantAnimation spin_;
};

// The recorder's backdrop: a glow, six ripple rings and a halo around the record button that
// follow the microphone level while recording, rest at a low level while paused and breathe
// softly otherwise. Painted by itself; it repaints only on level changes and animation ticks.
// The button sits at the horizontal centre, vertically at the middle or lower (0.55) while the
// transcript shows, moving over 300 ms.
class AmbientRecordArea : public QWidget {
  Q_OBJECT

 public:
  explicit AmbientRecordArea(QWidget* parent = nullptr);

  void setStatus(VoiceRecordingStatus status);
  void setLevelDb(double levelDb);
  void setLowered(bool lowered);
  RecordButton* button() const { return button_; }
  // The halo's strength, 0..1 (for tests and the painting).
  double intensity() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;

 private:
  double baseSize() const;
  QPointF centre() const;
  void placeButton();

  VoiceRecordingStatus status_ = VoiceRecordingStatus::idle;
  double levelDb_ = -60.0;
  double smoothed_ = 0.0;
  double alignment_ = 0.0;  // 0 centre, 0.55 lower
  QVariantAnimation breath_;
  QVariantAnimation ripple_;
  QVariantAnimation move_;
  RecordButton* button_;
};

}  // namespace kestrova
