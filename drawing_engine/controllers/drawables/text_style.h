#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace drawing {

// The look of a text: family, size in canvas pixels, weight, slant and colour.
struct TextStyle {
  QString fontFamily;
  double fontSize = 14;
  int fontWeight = QFont::Normal;
  bool italic = false;
  QColor color = Qt::black;

  bool operator==(const TextStyle&) const = default;

  // The font of this style at `scale` times its size.
  QFont font(double scale = 1) const;
};

}  // namespace drawing
