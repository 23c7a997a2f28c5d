/*
 * Checks that the sign-in form can be used from the keyboard in the light and the dark theme. Tab
 * from the password field must reach a button that visibly gains focus, and Return must then open
 * the password reset form. The focus ring is judged by counting theme-coloured pixels before and
 * after, so no reference image is needed.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/kestrova/shell/shell_test_support.h"

using testsupport::waitUntil;

namespace {

class KeyboardFocusTest : public testsupport::ShellTest {
 protected:
  // How many pixels of the control are close to the theme's primary colour.
  static int primaryPixels(QWidget& control) {
    const QColor primary = brenk::currentTheme().colorScheme.primary;
    const QImage image = control.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        // The three channel differences are added up: 10 off in each gives 30 and counts, 15 off
        // in each gives 45 and does not.
        if (std::abs(c.red() - primary.red()) + std::abs(c.green() - primary.green()) + std::abs(c.blue() - primary.blue()) < 40) {
          ++count;
        }
      }
    }
    return count;
  }
};

}  // namespace

// After Tab leaves the password field the next control shows its focus, and Enter presses it;
// in both themes.
TEST_F(KeyboardFocusTest, TabFromThePasswordShowsFocusAndEnterPressesTheControl) {
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    // The old window goes first, so that the window() call below builds a new one under the theme
    // just applied.
    window_.reset();
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
    window();
    // A widget reports hasFocus() only in the active window, so the waits below depend on this.
    QApplication::setActiveWindow(&window());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/login"); }));
    settle();
    QWidget* form = find(QStringLiteral("signInForm"));
    ASSERT_TRUE(form);
    QLineEdit* password = nullptr;
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
      if (edit->echoMode() == QLineEdit::Password) password = edit;
    }
    ASSERT_TRUE(password);
    password->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(waitUntil([&] { return password->hasFocus(); }));
    QWidget* following = password->nextInFocusChain();
    // The focus chain is a ring that also holds widgets Tab skips. Coming back to the password
    // field ends the search, and the cast below then gives null.
    while (following && following != password &&
           !((following->focusPolicy() & Qt::TabFocus) && following->isVisible() && following->isEnabled())) {
      following = following->nextInFocusChain();
    }
    auto* next = qobject_cast<QAbstractButton*>(following);
    ASSERT_TRUE(next) << "the next control after the password is a button";
    // Taken before Tab, since the button may already contain primary-coloured pixels; only a gain
    // of more than 20 counts as a ring.
    const int unfocused = primaryPixels(*next);
    QTest::keyClick(password, Qt::Key_Tab);
    ASSERT_TRUE(waitUntil([&] { return next->hasFocus(); }));
    EXPECT_EQ(next->text(), QStringLiteral("Forgot password?")) << "the order follows the layout";
    EXPECT_GT(primaryPixels(*next), unfocused + 20) << "a focus ring is drawn";
    screenshot(QStringLiteral("sign_in_focus_%1").arg(brightness == brenk::Brightness::dark ? "dark" : "light"));
    QTest::keyClick(next, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return find(QStringLiteral("resetPasswordForm")) != nullptr; })) << "Enter pressed it";
  }
}
