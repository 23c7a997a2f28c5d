/*
 * Turns a held left mouse button into a speech recording and hands the final transcript to a
 * callback. A press starts a hold timer, whose timeout runs a coroutine that starts the listening
 * source and, once it listens, shows the overlay and starts two display timers. Pointer moves
 * decide whether the cancel zone is armed, and release reads that decision when it ends the
 * recording. Two flags carry the state across the asynchronous steps: pressing_ is set before
 * listening is requested, recording_ only after it has begun. Code that resumes after an await
 * checks that the button still exists before touching its members.
 */
#include "brenk_common/widgets/chat/speech_input_button.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>

#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {

namespace {
// A listening that was started for a button that is gone, stopped and its words dropped.
QCoro::Task<> stopOrphanedListening(std::shared_ptr<SpeechListeningSource> source) {
  co_await source->stopListening();
}
}  // namespace

SpeechInputButton::SpeechInputButton(bool enabled, ChatSpeechResult onResult,
                                     std::shared_ptr<SpeechListeningSource> source, QWidget* parent)
    : QWidget(parent), enabled_(enabled), onResult_(std::move(onResult)), source_(std::move(source)),
      random_(std::random_device{}()) {
  setObjectName(QStringLiteral("speechInputButton"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(48);
  // One level for each overlay bar; updateLevels later changes the values in place, so the count
  // stays equal to kBarCount.
  for (int i = 0; i < SpeechRecordingOverlay::kBarCount; ++i) levels_.append(0.3);
  holdTimer_.setSingleShot(true);
  holdTimer_.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(&holdTimer_, &QTimer::timeout, this, [this] { spawn(onLongPressStart(pressPosition_)); });
  elapsedTimer_.setInterval(1000);
  connect(&elapsedTimer_, &QTimer::timeout, this, &SpeechInputButton::tick);
  levelTimer_.setInterval(150);
  connect(&levelTimer_, &QTimer::timeout, this, &SpeechInputButton::updateLevels);
  // The label and icon depend on isConfigured(), so a state change of the source needs a repaint.
  if (source_) connect(source_.get(), &SpeechListeningSource::stateChanged, this, qOverload<>(&QWidget::update));
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
  setCursor(acceptsGestures() ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // Warm the service up once the button is on screen.
  QPointer<SpeechInputButton> self(this);
  QTimer::singleShot(0, this, [self] {
    if (self && self->enabled_ && self->source_) self->source_->warmUp();
  });
}

SpeechInputButton::~SpeechInputButton() {
  removeOverlay();
  // pressing_ counts too, because a start may still be awaiting its answer. The coroutine holds
  // its own shared pointer, which keeps the source alive after this button is gone.
  if ((recording_ || pressing_) && source_) spawn(stopOrphanedListening(source_));
}

bool SpeechInputButton::isConfigured() const { return source_ && source_->isConfigured(); }

bool SpeechInputButton::acceptsGestures() const { return enabled_ && isConfigured(); }

QString SpeechInputButton::label() const {
  return isConfigured() ? QStringLiteral("Hold to talk") : QStringLiteral("Speech unavailable");
}

void SpeechInputButton::paintEvent(QPaintEvent*) {
  const ColorScheme& colors = currentTheme().colorScheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const bool configured = isConfigured();
  if (configured && !enabled_) painter.setOpacity(0.5);
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, AppShape::sm, AppShape::sm);
  painter.fillPath(path, colors.surface);
  painter.setPen(QPen(colors.outline, 1));
  painter.drawPath(path);

  QFont text = font();
  text.setPixelSize(14);
  const QFontMetrics metrics(text);
  // The text gets what remains after 16 px of margins, the 18 px icon and an 8 px gap: a 200 px
  // wide button leaves 158 px, and a longer label is elided.
  const int room = width() - 16 - 18 - 8;
  const QString shown = metrics.elidedText(label(), Qt::ElideRight, std::max(0, room));
  const int contentWidth = 18 + 8 + metrics.horizontalAdvance(shown);
  const double left = (width() - contentWidth) / 2.0;
  const QString family = iconFontFamily();
  if (!family.isEmpty()) {
    QFont icon(family);
    icon.setPixelSize(18);
    painter.setFont(icon);
    painter.setPen(colors.onSurfaceVariant);
    painter.drawText(QRectF(left, 0, 18, height()), Qt::AlignCenter,
                     QString(QChar(configured ? IconGlyph::mic : IconGlyph::micOff)));
  }
  painter.setFont(text);
  painter.setPen(colors.onSurfaceVariant);
  painter.drawText(QRectF(left + 26, 0, width() - left - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, shown);
}

void SpeechInputButton::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton || !acceptsGestures()) {
    event->ignore();
    return;
  }
  pressPosition_ = event->globalPosition().toPoint();
  holdTimer_.start();
  // An accepted press makes Qt send the following moves and the release here, even when the
  // pointer is over the overlay or outside the button.
  event->accept();
}

void SpeechInputButton::mouseMoveEvent(QMouseEvent* event) {
  if (!acceptsGestures()) return;
  // Until the hold fires, the stored position follows the pointer, so the recording starts from
  // where the pointer is then.
  if (holdTimer_.isActive()) pressPosition_ = event->globalPosition().toPoint();
  onLongPressMove(event->globalPosition().toPoint());
}

void SpeechInputButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  if (holdTimer_.isActive()) {
    // Released before the hold began: a plain click records nothing.
    holdTimer_.stop();
    return;
  }
  // A recording or pending start must still be ended on release, even if the source has stopped
  // being configured meanwhile.
  if (!acceptsGestures() && !recording_ && !pressing_) return;
  // Re-evaluates the cancel zone at the release point, since onLongPressEnd acts on cancelArmed_.
  onLongPressMove(event->globalPosition().toPoint());
  onLongPressEnd();
}

QCoro::Task<> SpeechInputButton::onLongPressStart(QPoint globalPosition) {
  if (!acceptsGestures() || pressing_ || recording_) co_return;
  QPointer<SpeechInputButton> self(this);
  const std::shared_ptr<SpeechListeningSource> source = source_;
  // Set before the await, so a release during the start can clear it and the check below can
  // notice.
  pressing_ = true;
  co_await source->startSimpleListening();
  if (!self) co_return;
  if (!pressing_) {
    // Released while listening was being started.
    co_await source->stopListening();
    co_return;
  }
  if (source->isListening()) {
    startPosition_ = globalPosition;
    cancelArmed_ = false;
    elapsedSeconds_ = 0;
    recording_ = true;
    levelTimer_.start();
    elapsedTimer_.start();
    showOverlay();
    // Arms cancelling at once if the pointer already lies in the zone; recording_ must be true by
    // now or the call does nothing.
    onLongPressMove(globalPosition);
    co_return;
  }
  pressing_ = false;
  const QString message = source->errorMessage();
  if (!message.isEmpty()) showChatNotification(this, ChatNotifyLevel::error, QStringLiteral("Mic error: ") + message);
}

void SpeechInputButton::onLongPressMove(QPoint globalPosition) {
  if (!recording_) return;
  startPosition_ = globalPosition;
  // The zone is measured in the overlay's own coordinates, with the window standing in when there
  // is no overlay.
  QWidget* area = overlay_ ? static_cast<QWidget*>(overlay_.data()) : window();
  const bool armed = isInSpeechCancelZone(area->mapFromGlobal(QPointF(globalPosition)), QSizeF(area->size()));
  if (armed == cancelArmed_) return;
  cancelArmed_ = armed;
  if (overlay_) overlay_->setCancelArmed(armed);
}

void SpeechInputButton::onLongPressEnd() {
  pressing_ = false;
  if (recording_) spawn(finishRecording(cancelArmed_));
}

QCoro::Task<> SpeechInputButton::finishRecording(bool cancelled) {
  // Cleared before the await, so a mouse release that follows a cancel from the overlay finds
  // nothing left to finish.
  recording_ = false;
  pressing_ = false;
  levelTimer_.stop();
  elapsedTimer_.stop();
  removeOverlay();
  QPointer<SpeechInputButton> self(this);
  const std::shared_ptr<SpeechListeningSource> source = source_;
  const QList<TranscriptSegment> segments = co_await source->stopListening();
  // Listening is stopped on cancel as well; only the transcript is dropped.
  if (cancelled || !self) co_return;
  const QString text = joinFinalTranscript(segments);
  if (!text.isEmpty() && onResult_) onResult_(text);
}

void SpeechInputButton::showOverlay() {
  removeOverlay();
  QPointer<SpeechInputButton> self(this);
  overlay_ = new SpeechRecordingOverlay(window(), [self] {
    if (self && self->recording_) spawn(self->finishRecording(true));
  });
  overlay_->setLevels(levels_);
  overlay_->setElapsedSeconds(elapsedSeconds_);
  overlay_->show();
  overlay_->raise();
}

void SpeechInputButton::removeOverlay() {
  if (overlay_) {
    overlay_->hide();
    // Deferred deletion matters because the overlay's own cancel callback can lead here, and it
    // must not be destroyed while that callback runs.
    overlay_->deleteLater();
    overlay_ = nullptr;
  }
}

void SpeechInputButton::updateLevels() {
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  // The levels are random values from 0.2 up to 1.0, not measured loudness: a draw of 0.5 gives
  // 0.6.
  for (double& level : levels_) level = 0.2 + 0.8 * unit(random_);
  if (overlay_) overlay_->setLevels(levels_);
}

void SpeechInputButton::tick() {
  if (!recording_) {
    elapsedTimer_.stop();
    return;
  }
  ++elapsedSeconds_;
  if (overlay_) overlay_->setElapsedSeconds(elapsedSeconds_);
}

}  // namespace brenk
