/*
 * Takes changelog text through the parser into the what's-new dialog, then reads the entries it
 * shows and closes it, once by its button and once from within its modal form. A second test asks
 * the icon font itself whether it holds the category glyphs. Both load the program's fonts before
 * they touch anything that uses them.
 */
#include "kestrova/widgets/shared/whats_new_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRawFont>
#include <QScrollArea>
#include <QTimer>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/markdown_view.h"
#include "brenk_common/widgets/theme_manager.h"
#include "screenshot_support.h"

namespace {

TEST(WhatsNewDialogTest, ListsVersionsWithFormattedEntries) {
  brenk::loadProgramFonts();
  brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brenk::Brightness::light, brenk::AppStyle::material));
  // Two versions with three entries and one make the four entries counted below, one for each of
  // the four categories.
  const auto log = kestrova::parseChangelog(
      "## 2.4.0\n- [added] **Bulk export** of reports\n- [improved] Faster uploads, see the [guide](https://kestrova.app/guide)\n"
      "- [fixed] Crash when a photo had no *date*\n## 2.3.0\n- [update] New rate tables\n");
  kestrova::WhatsNewDialog dialog(log);
  dialog.resize(560, 560);
  dialog.show();
  QApplication::processEvents();
  EXPECT_EQ(dialog.entryCount(), 4);
  const auto views = dialog.findChildren<brenk::MarkdownView*>("entry");
  ASSERT_EQ(views.size(), 4);
  // Emphasis and links render formatted, not as marks.
  EXPECT_EQ(views[0]->toPlainText(), "Bulk export of reports");
  // The link's address survives only in the HTML; the plain text would show just the word "guide".
  EXPECT_TRUE(views[1]->toHtml().contains("https://kestrova.app/guide"));
  EXPECT_LE(dialog.findChild<QScrollArea*>("changes")->height(), 360);
  widgettest::grab(dialog, "whats_new_dialog");

  auto* gotIt = dialog.findChild<QPushButton*>("gotIt");
  ASSERT_NE(gotIt, nullptr);
  EXPECT_EQ(gotIt->text(), "Got it");
  gotIt->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(dialog.isVisible());

  // The modal form returns once closed.
  QTimer::singleShot(50, [] {
    // The timer is set before the modal call, because nothing after that call runs until the
    // dialog closes. The first dialog still exists at this point but is hidden, so the visibility
    // test passes over it.
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (auto* d = qobject_cast<kestrova::WhatsNewDialog*>(w); d && d->isVisible()) d->accept();
    }
  });
  kestrova::WhatsNewDialog::show(nullptr, log);
}

}  // namespace

// The dialog and the About tab draw the category glyphs from the program's icon font: a code
// point the font lacks would draw as some other font's character.
TEST(WhatsNewDialogTest, EveryCategoryGlyphIsInTheIconFont) {
  brenk::loadProgramFonts();
  const QString family = brenk::iconFontFamily();
  if (family.isEmpty()) GTEST_SKIP() << "no icon font installed";
  // A raw font stands for one physical font, without the fallback to other fonts that normal text
  // drawing has, so a missing glyph really shows up as missing.
  const QRawFont font = QRawFont::fromFont(QFont(family, 16));
  ASSERT_TRUE(font.isValid());
  for (const auto category : {kestrova::ChangeCategory::added, kestrova::ChangeCategory::improved,
                              kestrova::ChangeCategory::fixed, kestrova::ChangeCategory::update}) {
    const char16_t glyph = kestrova::changeCategoryGlyph(category);
    // Cast to a number so that a failure prints the code point in hex.
    EXPECT_TRUE(font.supportsCharacter(QChar(glyph))) << std::hex << static_cast<int>(glyph);
  }
}
