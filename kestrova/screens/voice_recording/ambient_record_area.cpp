/*
 * Draws the recorder's backdrop and its round button, both driven by one recording status.
 * AmbientRecordArea passes each new status on to the button, smooths the microphone level and
 * turns status and level into one intensity that sizes and tints the glow, rings and halo.
 * Animations run on their own clocks and just ask for repaints; the paint code reads their current
 * values. Size and position come from baseSize and centre, which the painting and the button's
 * placement share so that they stay aligned.
 */
#include "kestrova/screens/voice_recording/ambient_record_area.h"

#include <QPainter>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_manager.h"

namespace kestrova {

namespace {

using Status = VoiceRecordingStatus;

bool busyStatus(Status s) { return s == Status::preparing || s == Status::transcribing || s == Status::saving; }

QColor withAlpha(QColor color, double alpha) {
  color.setAlphaF(std::clamp(alpha, 0.0, 1.0));
  return color;
}

}  // namespace

RecordButton::RecordButton(QWidget* parent) : QAbstractButton(parent) {
  setObjectName(QStringLiteral("recordButton"));
  setCursor(Qt::PointingHandCursor);
  setAccessibleName(QStringLiteral("Record"));
  // Starts on the target colour, so the first paint shows no fade.
  color_ = targetColor();
  colorAnimation_.setDuration(250);
  connect(&colorAnimation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    color_ = v.value<QColor>();
    update();
  });
  spin_.setStartValue(0.0);
  spin_.setEndValue(360.0);
  spin_.setDuration(1000);
  spin_.setLoopCount(-1);
  connect(&spin_, &QVariantAnimation::valueChanged, this, [this] { update(); });
}

bool RecordButton::isBusy() const { return busyStatus(status_); }

QColor RecordButton::targetColor() const {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  if (isBusy()) return cs.surfaceContainerHighest;
  return status_ == Status::recording ? cs.error : cs.primary;
}

void RecordButton::setStatus(VoiceRecordingStatus status) {
  if (status == status_) return;
  status_ = status;
  const QColor target = targetColor();
  colorAnimation_.stop();
  // Starts from the colour on screen, so a status change in the middle of a fade carries on
  // without a jump.
  colorAnimation_.setStartValue(color_);
  colorAnimation_.setEndValue(target);
  colorAnimation_.start();
  // Names what a press is for, not the current state: while recording it reads "Pause".
  setAccessibleName(status == Status::recording ? QStringLiteral("Pause")
                    : status == Status::paused  ? QStringLiteral("Continue")
                                                : QStringLiteral("Record"));
  if (isBusy()) spin_.start();
  else spin_.stop();
  update();
}

void RecordButton::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The bottom inset is larger to leave room for the shadow: moved down by 3, it still ends 3
  // pixels above the widget's edge.
  const QRectF disc = QRectF(rect()).adjusted(4, 4, -4, -6);
  // A soft shadow under the disc.
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(cs.shadow, 0.18));
  p.drawEllipse(disc.translated(0, 3));
  p.setBrush(color_);
  p.drawEllipse(disc);
  const QColor mark = isBusy() ? cs.onSurfaceVariant : (status_ == Status::recording ? cs.onError : cs.onPrimary);
  const QPointF c = disc.center();
  const double r = disc.width() / 2;
  if (isBusy()) {
    QPen ring(mark, std::max(2.0, r * 0.08));
    ring.setCapStyle(Qt::RoundCap);
    p.setPen(ring);
    p.setBrush(Qt::NoBrush);
    const QRectF arc(c.x() - r * 0.35, c.y() - r * 0.35, r * 0.7, r * 0.7);
    // Qt measures arcs in sixteenths of a degree, counter-clockwise. The minus sign makes the ring
    // turn clockwise, and 270 * 16 draws three quarters of it.
    p.drawArc(arc, int(-spin_.currentValue().toDouble() * 16), 270 * 16);
    return;
  }
  p.setBrush(mark);
  if (status_ == Status::recording) {
    const double w = r * 0.14;
    const double h = r * 0.62;
    // The bars span -1.6w to -0.6w and 0.6w to 1.6w around the centre, so they are symmetric with
    // a gap of 1.2w.
    p.drawRoundedRect(QRectF(c.x() - w * 1.6, c.y() - h / 2, w, h), w / 3, w / 3);
    p.drawRoundedRect(QRectF(c.x() + w * 0.6, c.y() - h / 2, w, h), w / 3, w / 3);
  } else if (status_ == Status::paused) {
    const double s = r * 0.36;
    // The tip reaches further right than the back edge reaches left, which brings the triangle's
    // centre of mass close to the disc's centre; centred by its bounds it would look shifted to
    // the left.
    const QPointF points[] = {{c.x() - s * 0.7, c.y() - s}, {c.x() - s * 0.7, c.y() + s}, {c.x() + s * 1.05, c.y()}};
    p.drawPolygon(points, 3);
  } else {
    QFont icons(brenk::iconFontFamily());
    icons.setPixelSize(int(r * 0.9));
    p.setFont(icons);
    p.setPen(mark);
    p.drawText(disc, Qt::AlignCenter, QString(QChar(brenk::IconGlyph::mic)));
  }
}

AmbientRecordArea::AmbientRecordArea(QWidget* parent) : QWidget(parent), button_(new RecordButton(this)) {
  setObjectName(QStringLiteral("ambientRecordArea"));
  breath_.setStartValue(0.0);
  // Rising to 1 at half time and back to 0 makes the loop's end meet its start without a jump.
  breath_.setKeyValueAt(0.5, 1.0);
  breath_.setEndValue(0.0);
  breath_.setDuration(4800);  // 2.4 s each way
  breath_.setLoopCount(-1);
  ripple_.setStartValue(0.0);
  ripple_.setEndValue(1.0);
  ripple_.setDuration(2800);
  ripple_.setLoopCount(-1);
  connect(&breath_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  connect(&ripple_, &QVariantAnimation::valueChanged, this, [this] { update(); });
  move_.setDuration(300);
  move_.setEasingCurve(QEasingCurve::OutCubic);
  connect(&move_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    alignment_ = v.toDouble();
    placeButton();
    update();
  });
  breath_.start();
  ripple_.start();
}

void AmbientRecordArea::setStatus(VoiceRecordingStatus status) {
  if (status == status_) return;
  status_ = status;
  // Leaving recording, pausing included, clears the level, so the next stretch builds up from zero
  // instead of from an old peak.
  if (status != Status::recording) smoothed_ = 0.0;
  button_->setStatus(status);
  update();
}

void AmbientRecordArea::setLevelDb(double levelDb) {
  levelDb_ = levelDb;
  if (status_ == Status::recording) {
    // Maps -45 dB and below to 0 and 0 dB to 1. A steady -9 dB gives 0.8, and from zero the
    // smoothed value goes 0.24, 0.408 and on towards 0.8. The smoothing works per call, so its
    // speed depends on how often levels arrive.
    const double level = std::clamp((levelDb + 45.0) / 45.0, 0.0, 1.0);
    smoothed_ = smoothed_ * 0.7 + level * 0.3;
  }
  update();
}

void AmbientRecordArea::setLowered(bool lowered) {
  const double target = lowered ? 0.55 : 0.0;
  // The two checks cover a move already heading for the target and an area already resting there;
  // without them, repeated calls would restart the 300 ms move.
  if (move_.state() == QAbstractAnimation::Running && move_.endValue().toDouble() == target) return;
  if (move_.state() != QAbstractAnimation::Running && alignment_ == target) return;
  move_.stop();
  move_.setStartValue(alignment_);
  move_.setEndValue(target);
  move_.start();
}

// Recording follows the smoothed level, paused is a constant, and the other statuses swing between
// 0.04 and 0.10 with the breath animation.
double AmbientRecordArea::intensity() const {
  if (status_ == Status::recording) return smoothed_;
  if (status_ == Status::paused) return 0.12;
  return breath_.currentValue().toDouble() * 0.06 + 0.04;
}

double AmbientRecordArea::baseSize() const {
  const double shorter = std::min(width(), height());
  // The button's diameter: a shorter side of 600 gives 132. The clamp keeps it between 70.4 and
  // 198.
  return std::clamp(shorter, 320.0, 900.0) * 0.22;
}

QPointF AmbientRecordArea::centre() const {
  // Alignment -1..1 maps the button's centre between its own half size from the top and bottom.
  const double half = baseSize() / 2;
  // At height 600 and diameter 132 the span is 234, so alignment 0.55 puts the centre at 300 +
  // 128.7 = 428.7. The lower bound of 0 keeps the button in the middle when the area is shorter
  // than the button.
  const double span = std::max(0.0, height() / 2.0 - half);
  return {width() / 2.0, height() / 2.0 + alignment_ * span};
}

void AmbientRecordArea::placeButton() {
  const double size = baseSize();
  const QPointF c = centre();
  QPoint topLeft(int(c.x() - size / 2), int(c.y() - size / 2));
  // The owning screen may host the button above its other layers.
  if (QWidget* host = button_->parentWidget(); host && host != this) topLeft = mapTo(host, topLeft);
  button_->setGeometry(QRect(topLeft, QSize(int(size), int(size))));
}

void AmbientRecordArea::resizeEvent(QResizeEvent*) { placeButton(); }

void AmbientRecordArea::paintEvent(QPaintEvent*) {
  const brenk::ColorScheme& cs = brenk::currentTheme().colorScheme;
  const QColor accent = status_ == Status::recording ? cs.error : cs.primary;
  const double base = baseSize();
  const double reach = std::min(width(), height()) * 1.15;
  const double level = intensity();
  const QPointF c = centre();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (status_ == Status::recording || status_ == Status::paused) {
    QRadialGradient glow(c, reach / 2);
    glow.setColorAt(0.0, withAlpha(accent, 0.18 * level + 0.08));
    glow.setColorAt(1.0, withAlpha(accent, 0.0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(c, reach / 2, reach / 2);
    const double strength = status_ == Status::recording ? 0.7 * level + 0.3 : 0.25;
    const double ripple = ripple_.currentValue().toDouble();
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 6; ++i) {
      // The rings share one animation, a sixth of a cycle apart, and wrap at 1: at 0.5 the fifth
      // ring is at 1.167, so it is drawn at 0.167.
      const double phase = std::fmod(ripple + i / 6.0, 1.0);
      // Fades in over the first 15 percent and out over the rest. Opacity is 0 at both ends, so a
      // ring wrapping from the outer edge to the button does not pop.
      const double envelope = phase < 0.15 ? phase / 0.15 : (1.0 - phase) / 0.85;
      const double diameter = base + (reach - base) * phase;
      QPen ring(withAlpha(accent, 0.3 * strength * envelope), 8.0 - 5.0 * phase);
      p.setPen(ring);
      p.drawEllipse(c, diameter / 2, diameter / 2);
    }
  }
  // Drawn in every status, after the glow and rings; its diameter runs from 1.2 to 1.55 times the
  // button's as the level goes from 0 to 1.
  const double halo = (0.35 * level + 1.2) * base;
  p.setPen(Qt::NoPen);
  p.setBrush(withAlpha(accent, 0.2 * level + 0.14));
  p.drawEllipse(c, halo / 2, halo / 2);
}

}  // namespace kestrova
