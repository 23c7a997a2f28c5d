#pragma once

#include <QList>
#include <QTextDocument>
#include <QWidget>

#include "kestrova/services/voice_recording/transcript_groups.h"
#include "kestrova/services/voice_recording/voice_recording_state.h"

namespace kestrova {

// The live transcript: one paragraph per speaker group (the label, the final text, the partial
// text in italics), newest last and kept in view at the bottom; the top and bottom 8 % fade out.
// Without groups it shows what will appear. The wheel scrolls back.
class RecordingTranscriptView : public QWidget {
  Q_OBJECT

 public:
  explicit RecordingTranscriptView(QWidget* parent = nullptr);

  void setTranscript(const QList<brenk::TranscriptSegment>& segments, VoiceRecordingStatus status);
  // The document shown (for tests): its HTML carries the italic partial texts.
  const QTextDocument& document() const { return document_; }
  bool showsEmptyText() const { return groups_.isEmpty() && !emptyText_.isEmpty(); }
  const QString& emptyText() const { return emptyText_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void resizeEvent(QResizeEvent*) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void rebuild();

  QList<SpeakerGroup> groups_;
  QString emptyText_;
  QTextDocument document_;
  double scrollBack_ = 0;  // pixels above the newest text
};

}  // namespace kestrova
