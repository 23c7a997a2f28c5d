/*
 * Measures text at its unscaled font size and applies the scale only to the measured size and the
 * canvas, so line breaks don't shift with the scale. The drawable multiplies the available width
 * by its scale and the painter divides it by the same factor before wrapping. Painting reuses the
 * cached size, so a layout has to come first.
 */
#include "drawing_engine/controllers/drawables/text_drawable.h"

#include <QFontMetricsF>
#include <cmath>

namespace drawing {

namespace {
constexpr int kTextFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
}

TextPainter::TextPainter(QString text, TextStyle style, double textScaleFactor)
    : text_(std::move(text)), style_(std::move(style)), factor_(textScaleFactor) {}

// A text scaled by the factor and laid out in a width scaled by the same factor wraps exactly as
// the unscaled text in the unscaled width, so the layout is made unscaled and then scaled.
QSizeF TextPainter::layout(double maxWidth) const {
  const double width = maxWidth / factor_;
  // The initial -1 matches no real width, so the first call measures; a repeated width reuses the
  // size.
  if (width != laidOutWidth_) {
    const QFontMetricsF metrics(style_.font());
    QSizeF size;
    if (std::isinf(width)) {
      size = metrics.size(0, text_);
    } else {
      size = metrics.boundingRect(QRectF(0, 0, width, 1e9), kTextFlags, text_).size();
      // A word too long to wrap can exceed the width, so the reported width is capped.
      size.setWidth(qMin(size.width(), width));
    }
    // Empty text still takes the height of one line.
    size_ = QSizeF(qMax(0.0, size.width()), qMax(metrics.height(), size.height()));
    laidOutWidth_ = width;
  }
  return size_ * factor_;
}

void TextPainter::paint(QPainter& canvas, QPointF topLeft) const {
  canvas.save();
  canvas.translate(topLeft);
  // Scaling follows the translation, so topLeft stays in canvas units while the text is drawn in
  // unscaled ones.
  canvas.scale(factor_, factor_);
  canvas.setFont(style_.font());
  canvas.setPen(style_.color);
  canvas.setRenderHint(QPainter::TextAntialiasing);
  canvas.drawText(QRectF(QPointF(0, 0), size_), kTextFlags, text_);
  canvas.restore();
}

// The painter is declared after the text and style, so it copies the finished members and not the
// moved-from parameters.
TextDrawable::TextDrawable(QPointF position, TextStyle style, QString text, double rotation, double scale,
                           AssistSet assists)
    : ObjectDrawable(position, rotation, scale, std::move(assists)),
      text_(std::move(text)),
      style_(std::move(style)),
      painter_(text_, style_, this->scale()) {}

void TextDrawable::drawObject(QPainter& canvas, const QSizeF& size) const {
  const QSizeF laidOut = painter_.layout(size.width() * scale());
  painter_.paint(canvas, position() - QPointF(laidOut.width() / 2, laidOut.height() / 2));
}

QSizeF TextDrawable::getSize(double maxWidth) const { return painter_.layout(maxWidth * scale()); }

ObjectDrawablePtr TextDrawable::copyWith(const ObjectChanges& c) const {
  return std::make_shared<TextDrawable>(changedPosition(c), c.style.value_or(style_), c.text.value_or(text_),
                                        changedRotation(c), changedScale(c), changedAssists(c));
}

}  // namespace drawing
