#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <memory>
#include <random>

#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/services/speech/speech_listening_source.h"
#include "brenk_common/widgets/chat/speech_recording_overlay.h"

namespace brenk {

// Hold to talk: pressing and holding starts listening and shows the recording overlay over the
// window; releasing hands the recognised text to `onResult`, unless the pointer was released
// over the overlay's "Cancel" zone. A disabled button is dimmed and takes no press; without a
// configured speech service it reads "Speech unavailable" and takes none either. Removing the
// button while it records stops the listening, so the microphone is never left open.
class SpeechInputButton : public QWidget {
  Q_OBJECT

 public:
  // `source` defaults to the program's listening source (none while no speech service is
  // installed).
  SpeechInputButton(bool enabled, ChatSpeechResult onResult,
                    std::shared_ptr<SpeechListeningSource> source = installedSpeechListeningSource(),
                    QWidget* parent = nullptr);
  ~SpeechInputButton() override;

  bool isConfigured() const;
  bool isRecording() const { return recording_; }
  QString label() const;
  SpeechRecordingOverlay* overlay() const { return overlay_; }
  // The timers (tests).
  QTimer& elapsedTimer() { return elapsedTimer_; }
  QTimer& levelTimer() { return levelTimer_; }

  QSize sizeHint() const override { return QSize(200, 48); }
  QSize minimumSizeHint() const override { return QSize(80, 48); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QCoro::Task<> onLongPressStart(QPoint globalPosition);
  void onLongPressMove(QPoint globalPosition);
  void onLongPressEnd();
  QCoro::Task<> finishRecording(bool cancelled);
  void showOverlay();
  void removeOverlay();
  void updateLevels();
  void tick();
  bool acceptsGestures() const;

  bool enabled_;
  ChatSpeechResult onResult_;
  std::shared_ptr<SpeechListeningSource> source_;
  QTimer holdTimer_;
  QTimer elapsedTimer_;
  QTimer levelTimer_;
  QPoint pressPosition_;
  QPoint startPosition_;
  bool cancelArmed_ = false;
  int elapsedSeconds_ = 0;
  bool recording_ = false;
  bool pressing_ = false;
  std::mt19937 random_;
  QList<double> levels_;
  QPointer<SpeechRecordingOverlay> overlay_;
};

}  // namespace brenk
