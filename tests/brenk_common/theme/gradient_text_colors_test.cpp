// Text on the appearance gradients (sidebars, drawer headers): the colour chosen keeps body-text
// contrast along the whole gradient wherever one of the two text colours can, whatever the mode.
#include "brenk_common/theme/gradient_text_colors.h"

#include <gtest/gtest.h>

#include "brenk_common/theme/color_utils.h"

namespace {

using brenk::LinearGradient;
using brenk::theme::kMinimumTextContrast;
using brenk::theme::lowestContrastOn;
using brenk::theme::readableTextOn;
using brenk::theme::secondaryTextOn;

const QColor kWhite(Qt::white);
const QColor kNearBlack(0x12, 0x12, 0x12);

LinearGradient vertical(QList<QColor> colors) { return LinearGradient{{0, -1}, {0, 1}, std::move(colors), std::nullopt}; }

TEST(GradientTextColors, TheLowestContrastIsFoundBetweenTheColoursToo) {
  // Black to white passes through the grey of the ink itself.
  EXPECT_NEAR(lowestContrastOn(QColor(0x80, 0x80, 0x80), vertical({Qt::black, Qt::white})), 1.0, 0.02);
  EXPECT_NEAR(lowestContrastOn(kWhite, vertical({Qt::black, Qt::white})), 1.0, 1e-9);
  // Opacity counts: white at half over black reads less than white.
  const LinearGradient black = vertical({Qt::black, Qt::black});
  EXPECT_NEAR(lowestContrastOn(kWhite, black), 21.0, 1e-6);
  EXPECT_LT(lowestContrastOn(brenk::theme::withAlpha(kWhite, 0.5), black), 6.0);
}

TEST(GradientTextColors, TheAppearanceGradientsGetTheTextColourThatReadsOnAllOfThem) {
  struct Case {
    const char* name;
    const brenk::GradientConfig& gradient;
    QColor text;
  };
  const Case cases[] = {
      {"Sunset Glow", brenk::GradientPresets::sunsetGlow(), kNearBlack},
      {"Ocean Breeze", brenk::GradientPresets::oceanBreeze(), kNearBlack},
      {"Cotton Candy", brenk::GradientPresets::cottonCandy(), kNearBlack},
      {"Amethyst", brenk::GradientPresets::amethyst(), kWhite},
      {"Cherry Blossom", brenk::GradientPresets::cherryBlossom(), kNearBlack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LinearGradient gradient = c.gradient.toLinearGradient();
    const QColor text = readableTextOn(gradient);
    EXPECT_EQ(text, c.text);
    EXPECT_GE(lowestContrastOn(text, gradient), kMinimumTextContrast);
    for (const double alpha : {0.6, 0.75, 0.85}) {
      const QColor secondary = secondaryTextOn(gradient, alpha);
      EXPECT_EQ(secondary.rgb(), text.rgb());
      EXPECT_GE(secondary.alphaF(), alpha - 1e-3);
      EXPECT_GE(lowestContrastOn(secondary, gradient), kMinimumTextContrast) << alpha;
    }
  }
}

TEST(GradientTextColors, SecondaryTextIsDimmedOnlyAsFarAsItStillReads) {
  // Plenty of room on a pale gradient: the wanted opacity stays.
  const LinearGradient pale = vertical({QColor(0xFFFFFF), QColor(0xF0F0F0)});
  EXPECT_NEAR(secondaryTextOn(pale, 0.6).alphaF(), 0.6, 0.01);
  // Amethyst leaves white little room: dimmed less, still readable.
  const LinearGradient amethyst = brenk::GradientPresets::amethyst().toLinearGradient();
  const QColor dimmed = secondaryTextOn(amethyst, 0.6);
  EXPECT_GT(dimmed.alphaF(), 0.6);
  EXPECT_GE(lowestContrastOn(dimmed, amethyst), kMinimumTextContrast);
  // Where even the opaque colour falls short, the secondary text is that opaque colour.
  const LinearGradient indigoToBlue = vertical({QColor(0x3949AB), QColor(0x1E88E5)});
  EXPECT_EQ(secondaryTextOn(indigoToBlue, 0.6), readableTextOn(indigoToBlue));
  EXPECT_EQ(readableTextOn(indigoToBlue), kWhite);
}

}  // namespace
