/*
 * Turns text styles into fonts and derives changed copies of a whole text theme, reaching its
 * styles through all().
 */
#include "brenk_common/theme/text_theme.h"

#include <cmath>

namespace brenk {

QFont TextStyle::toFont(const QFont& base) const {
  QFont font = base;
  if (!family.isEmpty()) {
    QStringList families{family};
    families += fallbackFamilies;
    font.setFamilies(families);
  }
  // Qt needs a pixel size above zero, so tiny sizes become 1; 13.5 rounds to 14.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(fontSize))));
  font.setWeight(static_cast<QFont::Weight>(fontWeight));
  if (letterSpacing) font.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
  return font;
}

// The pointers lead into this object and are valid only while it lives. A style missing here would
// be skipped by scaled() and withFallbackFamilies().
QList<TextStyle*> TextTheme::all() {
  return {&displayLarge, &displayMedium, &displaySmall, &headlineLarge, &headlineMedium,
          &headlineSmall, &titleLarge, &titleMedium, &titleSmall, &bodyLarge,
          &bodyMedium, &bodySmall, &labelLarge, &labelMedium, &labelSmall};
}

TextTheme TextTheme::scaled(double factor) const {
  TextTheme out = *this;
  for (TextStyle* s : out.all()) s->fontSize *= factor;
  return out;
}

TextTheme TextTheme::withFallbackFamilies(const QStringList& families) const {
  TextTheme out = *this;
  for (TextStyle* s : out.all()) s->fallbackFamilies = families;
  return out;
}

}  // namespace brenk
