/*
 * Draws a tinted rounded square with a centred icon-font glyph, the widget's own paint event going
 * through the same static routine that other painters can call directly.
 */
#include "kestrova/screens/files/widgets/file_icon_badge.h"

#include <QPainterPath>

#include "brenk_common/widgets/icon_font.h"

namespace kestrova {

FileIconBadge::FileIconBadge(char16_t glyph, QColor color, int size, QWidget* parent)
    : QWidget(parent), glyph_(glyph), color_(std::move(color)) {
  setFixedSize(size, size);
}

void FileIconBadge::paint(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color) {
  // The caller's painter gets its render hints back at the restore below.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal radius = rect.width() / 4.0;
  QColor fill = color;
  fill.setAlphaF(0.10);
  QPainterPath path;
  path.addRoundedRect(QRectF(rect), radius, radius);
  painter.fillPath(path, fill);
  // Halves round down: a 41 px wide square gets a 20 px glyph, offset by (41 - 20) / 2 = 10.
  const int glyphSize = rect.width() / 2;
  const QPixmap icon = brenk::iconFontIcon(glyph, color, glyphSize).pixmap(glyphSize, glyphSize);
  const QRect target(rect.x() + (rect.width() - glyphSize) / 2, rect.y() + (rect.height() - glyphSize) / 2, glyphSize,
                    glyphSize);
  painter.drawPixmap(target, icon);
  painter.restore();
}

void FileIconBadge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paint(painter, rect(), glyph_, color_);
}

}  // namespace kestrova
