/*
 * Paints a recording screen over a whole window and turns a press on its cancel area into a
 * callback. The setters store state, then start a short fade or ask for a repaint; painting reads
 * the levels, time and armed flag back and blends them by the progress of two animations. An
 * animation that isn't running counts as finished, so its resting value is used in place of its
 * current one. Card and zone positions are worked out from the widget's size on each call.
 */
#include "brenk_common/widgets/chat/speech_recording_overlay.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "brenk_common/theme/color_utils.h"
#include "brenk_common/theme/tokens/app_shape.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace brenk {

namespace {
const QColor kRecordingGreen(0x07, 0xC1, 0x60);
constexpr double kActionRowHeight = 100.0;

// Texts over the scrim read light in both brightnesses: the lighter of the inverse pair.
QColor overScrimColor(const ColorScheme& colors) {
  return colors.onInverseSurface.lightnessF() >= colors.inverseSurface.lightnessF() ? colors.onInverseSurface
                                                                                    : colors.inverseSurface;
}

// Dark text on a light highlight, light text on a dark one.
QColor onHighlightColor(const QColor& highlight, const ColorScheme& colors) {
  // The recording green has a grey value of 113, under the limit of 170, so it gets the light
  // text.
  return qGray(highlight.rgb()) > 170 ? QColor(0x1C, 0x1B, 0x1F) : overScrimColor(colors);
}

void drawSpeechGlyph(QPainter& painter, const QRectF& box, char16_t glyph, const QColor& color, int size) {
  const QString family = iconFontFamily();
  // Without an icon font the glyph is left out, and the text label alone names the zone.
  if (family.isEmpty()) return;
  QFont font(family);
  font.setPixelSize(size);
  painter.setFont(font);
  painter.setPen(color);
  painter.drawText(box, Qt::AlignCenter, QString(QChar(glyph)));
}
}  // namespace

QString speechTimerLabel(int elapsedSeconds) {
  const int minutes = elapsedSeconds / 60;
  const int seconds = elapsedSeconds % 60;
  return QStringLiteral("%1:%2").arg(minutes, 2, 10, QLatin1Char('0')).arg(seconds, 2, 10, QLatin1Char('0'));
}

// In an area of 400 × 800 this holds from y = 700 down and up to x = 200, both limits included.
// Points past the left or bottom edge count too, as only two sides are tested.
bool isInSpeechCancelZone(const QPointF& position, const QSizeF& area) {
  return position.y() >= area.height() - kActionRowHeight && position.x() <= area.width() / 2.0;
}

SpeechRecordingOverlay::SpeechRecordingOverlay(QWidget* window, std::function<void()> onCancel)
    : QWidget(window), onCancel_(std::move(onCancel)) {
  setObjectName(QStringLiteral("speechRecordingOverlay"));
  // Both lists start equal, so until the first levels arrive the bars rest at 0.3, which paints as
  // 18.8 px high.
  for (int i = 0; i < kBarCount; ++i) {
    fromLevels_.append(0.3);
    toLevels_.append(0.3);
  }
  levelAnimation_.setDuration(120);
  levelAnimation_.setStartValue(0.0);
  levelAnimation_.setEndValue(1.0);
  connect(&levelAnimation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  zoneAnimation_.setDuration(150);
  zoneAnimation_.setStartValue(0.0);
  zoneAnimation_.setEndValue(0.0);
  connect(&zoneAnimation_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  // A child widget isn't resized along with its parent, so the filter is needed to keep the window
  // covered. With a null window there is nothing to follow, and the size stays as it is.
  if (window) {
    setGeometry(window->rect());
    window->installEventFilter(this);
  }
  raise();
}

bool SpeechRecordingOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
  // The base class lets the event through, so the window still handles its own resize.
  return QWidget::eventFilter(watched, event);
}

void SpeechRecordingOverlay::setLevels(const QList<double>& levels) {
  // Start the transition from where the bars are now.
  const double t = levelAnimation_.state() == QAbstractAnimation::Running ? levelAnimation_.currentValue().toDouble() : 1.0;
  QList<double> now;
  // This has to run before either list is overwritten: halfway from 0.2 to 0.8 a bar stands at
  // 0.5, which becomes its new start. A list shorter than kBarCount gives 0 for the missing bars,
  // and extra entries are ignored.
  for (int i = 0; i < kBarCount; ++i) now.append(fromLevels_.value(i) + (toLevels_.value(i) - fromLevels_.value(i)) * t);
  fromLevels_ = now;
  toLevels_ = levels;
  // start() does nothing on a running animation, so without the stop the new levels would be
  // joined midway and the bars would jump.
  levelAnimation_.stop();
  levelAnimation_.start();
}

bool SpeechRecordingOverlay::isSettled() const {
  return levelAnimation_.state() != QAbstractAnimation::Running && zoneAnimation_.state() != QAbstractAnimation::Running;
}

void SpeechRecordingOverlay::setCancelArmed(bool armed) {
  if (armed == cancelArmed_) return;
  cancelArmed_ = armed;
  // A change of mind during a fade turns back from the value reached: disarmed at 0.4, it runs
  // from 0.4 to 0 rather than from 1.
  const double from = zoneAnimation_.state() == QAbstractAnimation::Running ? zoneAnimation_.currentValue().toDouble()
                                                                             : (armed ? 0.0 : 1.0);
  zoneAnimation_.stop();
  zoneAnimation_.setStartValue(from);
  zoneAnimation_.setEndValue(armed ? 1.0 : 0.0);
  zoneAnimation_.start();
  // The hint text follows the flag at once, without waiting for the fade.
  update();
}

void SpeechRecordingOverlay::setElapsedSeconds(int seconds) {
  elapsedSeconds_ = seconds;
  update();
}

QRectF SpeechRecordingOverlay::cardRect() const {
  // The card's centre lies 40 px above the middle: in a 400 × 800 window its top-left corner is at
  // (90, 300).
  const QSizeF card(220, 120);
  return QRectF(QPointF((width() - card.width()) / 2.0, height() / 2.0 - 40 - card.height() / 2.0), card);
}

QRectF SpeechRecordingOverlay::zoneRect(bool cancelZone) const {
  const double half = width() / 2.0;
  // The 12 px margins are for painting only; at 400 × 800 the cancel box starts at (12, 712) and
  // measures 176 × 76.
  const QRectF row(cancelZone ? 0 : half, height() - kActionRowHeight, half, kActionRowHeight);
  return row.adjusted(12, 12, -12, -12);
}

void SpeechRecordingOverlay::paintZone(QPainter& painter, bool cancelZone, double activeShare) {
  const ColorScheme& colors = currentTheme().colorScheme;
  const QColor highlight = cancelZone ? colors.error : kRecordingGreen;
  const QColor active = theme::withAlpha(highlight, 0.85);
  const QColor inactive = theme::withAlpha(overScrimColor(colors), 0.15);
  const QRectF box = zoneRect(cancelZone);
  QPainterPath path;
  path.addRoundedRect(box, AppShape::md, AppShape::md);
  painter.fillPath(path, theme::lerpColor(inactive, active, activeShare));
  // Icon (26), gap (4) and label (18) add up to 48 px, so starting 24 px above the centre puts the
  // group in the middle of the box.
  const QRectF icon(box.left(), box.center().y() - 24, box.width(), 26);
  // The ink can't suit both backgrounds, so it switches once the highlight makes up more than half
  // of the blend.
  const QColor ink = activeShare > 0.5 ? onHighlightColor(highlight, colors) : overScrimColor(colors);
  drawSpeechGlyph(painter, icon, cancelZone ? IconGlyph::close : IconGlyph::send, ink, 22);
  QFont label = font();
  label.setPixelSize(12);
  painter.setFont(label);
  painter.setPen(ink);
  painter.drawText(QRectF(box.left(), icon.bottom() + 4, box.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   cancelZone ? QStringLiteral("Cancel") : QStringLiteral("Send"));
}

void SpeechRecordingOverlay::paintEvent(QPaintEvent*) {
  const ColorScheme& colors = currentTheme().colorScheme;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor scrim = colors.scrim.isValid() ? colors.scrim : QColor(Qt::black);
  painter.fillRect(rect(), theme::withAlpha(scrim, 0.45));

  // The card with the level bars and the time.
  const QRectF card = cardRect();
  QPainterPath cardPath;
  cardPath.addRoundedRect(card, AppShape::lg, AppShape::lg);
  painter.fillPath(cardPath, kRecordingGreen);
  const double t = levelAnimation_.state() == QAbstractAnimation::Running ? levelAnimation_.currentValue().toDouble() : 1.0;
  const double barsWidth = kBarCount * 8.0;
  // The bar row (48), gap (8) and time (18) take 74 of the card's 120 px, leaving 23 px above and
  // below.
  const double barsTop = card.top() + (card.height() - (48 + 8 + 18)) / 2.0;
  const double rowCentre = barsTop + 24;
  for (int i = 0; i < kBarCount; ++i) {
    const double level = fromLevels_.value(i) + (toLevels_.value(i) - fromLevels_.value(i)) * t;
    // Levels from 0 to 1 give 8 to 44 px, which fits the 48 px row; a silent bar stays visible as
    // a short stub.
    const double barHeight = level * 36 + 8;
    const QRectF bar(card.center().x() - barsWidth / 2.0 + i * 8.0 + 2, rowCentre - barHeight / 2.0, 4, barHeight);
    QPainterPath barPath;
    barPath.addRoundedRect(bar, 2, 2);
    painter.fillPath(barPath, colors.onPrimary);
  }
  QFont timer = font();
  timer.setPixelSize(13);
  timer.setWeight(QFont::Medium);
  painter.setFont(timer);
  painter.setPen(colors.onPrimary);
  painter.drawText(QRectF(card.left(), barsTop + 48 + 8, card.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   speechTimerLabel(elapsedSeconds_));

  // The hint above the zones.
  QFont hint = font();
  hint.setPixelSize(14);
  hint.setWeight(QFont::Medium);
  painter.setFont(hint);
  painter.setPen(overScrimColor(colors));
  painter.drawText(QRectF(0, height() - 108 - 20, width(), 20), Qt::AlignHCenter | Qt::AlignBottom,
                   cancelArmed_ ? QStringLiteral("Release to cancel") : QStringLiteral("Release to send"));

  // One value drives both zones in opposite directions, so their shares add up to 1 and one fades
  // in as the other fades out.
  const double cancelShare =
      zoneAnimation_.state() == QAbstractAnimation::Running ? zoneAnimation_.currentValue().toDouble() : (cancelArmed_ ? 1.0 : 0.0);
  paintZone(painter, true, cancelShare);
  paintZone(painter, false, 1.0 - cancelShare);
}

void SpeechRecordingOverlay::mousePressEvent(QMouseEvent* event) {
  // Undoing the margins makes the whole left half of the action row react, not just the painted
  // box. Without a callback the press takes the default path.
  if (zoneRect(true).adjusted(-12, -12, 12, 12).contains(event->position()) && onCancel_) {
    onCancel_();
    return;
  }
  QWidget::mousePressEvent(event);
}

}  // namespace brenk
