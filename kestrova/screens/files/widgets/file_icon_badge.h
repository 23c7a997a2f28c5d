#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <QWidget>

namespace kestrova {

// A square badge of one icon-font glyph: corners of a quarter of its size, filled with the
// colour at 10 % opacity, the glyph in the colour at half the size. Lists paint it through
// `paint`; a row built of widgets uses the widget.
class FileIconBadge : public QWidget {
 public:
  FileIconBadge(char16_t glyph, QColor color, int size, QWidget* parent = nullptr);

  char16_t glyph() const { return glyph_; }
  const QColor& color() const { return color_; }

  // Paints a badge into `rect` (its width is the size).
  static void paint(QPainter& painter, const QRect& rect, char16_t glyph, const QColor& color);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  char16_t glyph_;
  QColor color_;
};

}  // namespace kestrova
