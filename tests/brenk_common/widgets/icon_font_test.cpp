#include "brenk_common/widgets/icon_font.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>
#include <vector>

using namespace brenk;

namespace {

struct IconAsk {
  const char* what;
  char16_t glyph;
  QColor colour;
  int size;
};

QImage iconPicture(const IconAsk& ask) { return iconFontIcon(ask.glyph, ask.colour, ask.size).pixmap(ask.size, ask.size).toImage(); }

}  // namespace

// Icons are kept once drawn: each glyph, colour (alpha included) and size must still get a
// picture of its own, and asking again must give the same picture.
TEST(IconFontIcon, EachGlyphColourAndSizeKeepsItsOwnPicture) {
  if (iconFontFamily().isEmpty()) GTEST_SKIP() << "the icon font is not installed";
  const IconAsk base{"base", IconGlyph::add, QColor(200, 30, 30), 20};
  const std::vector<IconAsk> others{
      {"another glyph", IconGlyph::check, base.colour, base.size},
      {"another colour", base.glyph, QColor(30, 30, 200), base.size},
      {"another alpha", base.glyph, QColor(200, 30, 30, 90), base.size},
      {"another size", base.glyph, base.colour, 24},
  };
  const QImage first = iconPicture(base);
  ASSERT_FALSE(first.isNull());
  std::vector<QImage> pictures;
  for (const IconAsk& ask : others) pictures.push_back(iconPicture(ask));
  for (size_t i = 0; i < others.size(); ++i) {
    EXPECT_NE(pictures[i], first) << others[i].what;
    EXPECT_EQ(iconPicture(others[i]), pictures[i]) << others[i].what;
  }
  EXPECT_EQ(iconPicture(base), first);
}
