/*
 * Turns transcript segments into an HTML document and paints it with the newest text at the bottom
 * edge. setTranscript() groups the segments, picks a placeholder and calls rebuild(), which writes
 * the document. Painting and the wheel both measure that document's height against the widget's,
 * and scrollBack_ carries the wheel's position to the painting. A resize only wraps the existing
 * document anew, without writing new HTML.
 */
#include "kestrova/screens/voice_recording/recording_transcript_view.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

QString rgba(QColor color, double alpha) {
  return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

}  // namespace

RecordingTranscriptView::RecordingTranscriptView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("recordingTranscript"));
  document_.setDocumentMargin(8);
}

void RecordingTranscriptView::setTranscript(const QList<brenk::TranscriptSegment>& segments,
                                            VoiceRecordingStatus status) {
  groups_ = groupTranscriptBySpeaker(segments);
  emptyText_.clear();
  // While transcribing, an empty transcript gets no placeholder, so the view stays blank and
  // showsEmptyText() is false.
  if (groups_.isEmpty() && status != VoiceRecordingStatus::transcribing) {
    emptyText_ = status == VoiceRecordingStatus::recording || status == VoiceRecordingStatus::paused
                     ? QStringLiteral("Listening… transcript will appear as you speak.")
                     : QStringLiteral("Tap record to start — your transcript will appear here.");
  }
  // Each new transcript jumps back to the newest text, wherever the wheel had left the view.
  scrollBack_ = 0;
  rebuild();
}

void RecordingTranscriptView::rebuild() {
  const brenk::ThemeData& theme = brenk::currentTheme();
  const QColor text = theme.colorScheme.onSurface;
  QFont font = theme.textTheme.bodyLarge.toFont(this->font());
  document_.setDefaultFont(font);
  // The label is one point smaller than the text but never under 6: 14 gives 13. A font sized in
  // pixels reports -1 points, so 12 stands in and gives 11.
  const int labelPoints = std::max(6, (font.pointSize() > 0 ? font.pointSize() : 12) - 1);
  QString html;
  if (groups_.isEmpty()) {
    html = QStringLiteral("<p align=\"center\" style=\"color:%1\">%2</p>")
               .arg(rgba(theme.colorScheme.onSurfaceVariant, 1.0), emptyText_.toHtmlEscaped());
  }
  for (const SpeakerGroup& group : groups_) {
    // The speaker goes in with the last arg() call, together with the colour, so a name containing
    // "%1" is not taken for a placeholder.
    html += QStringLiteral("<p style=\"margin-bottom:10px; color:%1\"><span style=\"font-weight:600; font-size:%2pt; color:%3\">%4</span>&nbsp;&nbsp;")
                .arg(rgba(text, 1.0))
                .arg(labelPoints)
                .arg(rgba(text, 0.8), group.speaker.toHtmlEscaped());
    html += group.finalText.toHtmlEscaped();
    if (!group.partialText.isEmpty()) {
      if (!group.finalText.isEmpty()) html += QLatin1Char(' ');
      html += QStringLiteral("<i style=\"color:%1\">%2</i>").arg(rgba(text, 0.6), group.partialText.toHtmlEscaped());
    }
    html += QStringLiteral("</p>");
  }
  document_.setHtml(html);
  document_.setTextWidth(width());
  update();
}

void RecordingTranscriptView::resizeEvent(QResizeEvent*) {
  document_.setTextWidth(width());
}

void RecordingTranscriptView::wheelEvent(QWheelEvent* event) {
  const double overflow = std::max(0.0, document_.size().height() - height());
  // A usual wheel notch of 120 moves the text 60 pixels. With a document of 900 and a view of 500,
  // scrollBack_ stays within 0 to 400.
  scrollBack_ = std::clamp(scrollBack_ + event->angleDelta().y() / 2.0, 0.0, overflow);
  update();
  event->accept();
}

void RecordingTranscriptView::paintEvent(QPaintEvent*) {
  if (width() <= 0 || height() <= 0) return;
  const qreal ratio = devicePixelRatioF();
  // The text gets its own transparent layer because the fade multiplies alpha; painted straight
  // onto the widget it would also cut into the background.
  QImage layer(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(ratio);
  layer.fill(Qt::transparent);
  {
    QPainter p(&layer);
    p.setRenderHint(QPainter::Antialiasing);
    const double docHeight = document_.size().height();
    // Anchored at the bottom: the newest text sits at the bottom edge; a short transcript starts
    // at the top.
    const double top = docHeight > height() ? height() - docHeight + scrollBack_ : 0.0;
    p.translate(0, top);
    document_.drawContents(&p);
    // The fade belongs to the widget and not to the scrolled text, so the translation has to go
    // first.
    p.resetTransform();
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    QLinearGradient fade(0, 0, 0, height());
    fade.setColorAt(0.0, QColor(0, 0, 0, 0));
    fade.setColorAt(0.08, QColor(0, 0, 0, 255));
    fade.setColorAt(0.92, QColor(0, 0, 0, 255));
    fade.setColorAt(1.0, QColor(0, 0, 0, 0));
    p.fillRect(rect(), fade);
  }
  QPainter out(this);
  out.drawImage(0, 0, layer);
}

}  // namespace kestrova
