/*
 * Checks how a file dialog's size is held to the screen, first as plain arithmetic and then on a
 * real dialog. The first test feeds wished sizes and a screen rectangle to the size function and
 * needs no window. The second puts the program's theme in force, light then dark, fits a dialog,
 * shows it, and maps its inner parts to screen coordinates.
 */
#include "brenk_common/widgets/file_dialog_fit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QScreen>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"

#include "tests/brenk_common/widgets/theme_restorer.h"

using brenk::fileDialogSizeWithin;

TEST(FileDialogFit, TheWishHoldsWithinNineTenthsWideAndFourFifthsHigh) {
  const QRect screen(0, 0, 1280, 800);
  EXPECT_EQ(fileDialogSizeWithin({600, 400}, screen), QSize(600, 400));
  // Each side is capped on its own: 1280 * 0.9 = 1152 wide and 800 * 0.8 = 640 high. Here 731 is
  // under its cap and stays, while 1206 is cut to 640.
  EXPECT_EQ(fileDialogSizeWithin({731, 1206}, screen), QSize(731, 640));
  EXPECT_EQ(fileDialogSizeWithin({1400, 700}, screen), QSize(1152, 640));
  EXPECT_EQ(fileDialogSizeWithin({731, 1206}, QRect()), QSize(731, 1206)) << "no screen: left alone";
}

// In the program's theme the toolkit's dialog asks for more height than the screen has; fitted,
// its file name field and buttons lie on the screen.
TEST(FileDialogFit, TheDialogsNameFieldAndButtonsAreOnTheScreen) {
  const testsupport::ThemeRestorer restoreTheme;
  for (const auto brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    QFileDialog dialog(nullptr, QString(), QString(), QStringLiteral("All files (*)"));
    // Without this option a platform may show its own dialog, which has none of the child widgets
    // looked up below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    brenk::fitFileDialogToScreen(dialog, nullptr);
    dialog.show();
    QApplication::processEvents();
    const QRect available = dialog.screen()->availableGeometry();
    EXPECT_LE(dialog.height(), available.height()) << dialog.height();
    EXPECT_LE(dialog.width(), available.width()) << dialog.width();
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto* buttons = dialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(buttons, nullptr);
    for (QWidget* part : {static_cast<QWidget*>(name), static_cast<QWidget*>(buttons)}) {
      const QRect onScreen(part->mapToGlobal(QPoint(0, 0)), part->size());
      EXPECT_TRUE(available.contains(onScreen)) << part->objectName().toStdString() << " at " << onScreen.y() << "+"
                                                 << onScreen.height() << " of " << available.height();
    }
    dialog.hide();
  }
}
