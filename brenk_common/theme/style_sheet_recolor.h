#pragma once

#include <QColor>
#include <QString>
#include <vector>

#include "brenk_common/theme/theme_data.h"

namespace brenk {

// The colours of one theme paired with the same roles of another, so that a style sheet written
// in the first theme's colours can be read in the second's. Text properties ("color") look the
// pair up among the text roles first, every other property among the surfaces and fills first:
// where two roles of a theme share a value, the one a property most likely meant wins.
class ThemeColorTranslation {
 public:
  ThemeColorTranslation(const ThemeData& from, const ThemeData& to);

  // The colour of `to` for a colour of `from` (alpha ignored for the match, kept in the result),
  // or an invalid colour when `color` is none of the first theme's colours.
  QColor translate(const QColor& color, bool textProperty) const;

  // `sheet` with each colour of the first theme (#rgb, #rrggbb, #aarrggbb, rgb(), rgba()) replaced
  // by the second theme's colour of the same role, written the same way; other colours and the
  // rest of the text untouched.
  QString recolor(const QString& sheet) const;

  bool isIdentity() const { return pairs_.empty(); }

 private:
  struct Pair {
    QRgb from;
    QColor to;
  };
  std::vector<Pair> textFirst_;
  std::vector<Pair> fillFirst_;
  std::vector<Pair> pairs_;
};

}  // namespace brenk
