#pragma once

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace kestrova {

// What the bar needs of the voice recorder: its status and the elapsed seconds.
enum class RecorderBarStatus { idle, preparing, recording, paused, transcribing, saving, saved, error };

struct RecorderBarState {
  RecorderBarStatus status = RecorderBarStatus::idle;
  int durationSec = 0;
  // True when the status is recording, paused or idle and some seconds were recorded.
  bool hasAudio() const;
  friend bool operator==(const RecorderBarState&, const RecorderBarState&) = default;
};

// "MM:SS" with at least two digits each (125 → "02:05", 6000 → "100:00").
QString formatRecorderElapsed(int seconds);

// What the bar shows for a state on a location.
struct MiniRecorderBarView {
  enum class Mark { blinkingDot, save, pause };
  bool visible = false;
  Mark mark = Mark::blinkingDot;
  QString text;     // "Recording", "Ready to save", "Paused"
  QString elapsed;  // formatRecorderElapsed
};
MiniRecorderBarView miniRecorderBarView(const RecorderBarState& state, const QString& location);

// An 8 × 8 dot whose opacity moves between 0.3 and 1.0, 900 ms each way, while it is shown.
class BlinkingDot : public QWidget {
  Q_OBJECT

 public:
  explicit BlinkingDot(QColor color, QWidget* parent = nullptr);
  double opacity() const { return opacity_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor color_;
  double opacity_ = 1.0;
  QVariantAnimation animation_;
};

// The thin bar at the top of the shell's body while a recording runs, is paused or waits to
// be saved; a click asks to go to "/voice-recording". It never shows on that page itself and
// takes no space while hidden. The recorder feeds it through setState; it redraws only when
// one of status, elapsed seconds or the has-audio flag changes.
class MiniRecorderBar : public QWidget {
  Q_OBJECT

 public:
  explicit MiniRecorderBar(QWidget* parent = nullptr);

  void setState(const RecorderBarState& state);
  void setLocation(const QString& location);
  const MiniRecorderBarView& view() const { return view_; }
  int rebuildCount() const { return rebuilds_; }

 signals:
  void openRecordingRequested(const QString& path);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void rebuild();

  RecorderBarState state_;
  QString location_;
  MiniRecorderBarView view_;
  int rebuilds_ = 0;
};

}  // namespace kestrova
