/*
 * Shows the login, account and profile pages as live widgets, saves a picture of each and checks
 * what is on it. The fixture applies the theme and settles the output folder before a test body
 * builds a page. A test then puts a page into a state, passes it to shoot, which sizes, shows and
 * grabs it, and afterwards reads texts, visibility and positions from the same widget. That order
 * matters, because positions are meaningful once the page has been laid out at the wanted width.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "brenk_common/widgets/auth/shared_login_screen.h"
#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/auth/custom_confirm_sign_up_form.h"
#include "kestrova/screens/auth/custom_sign_up_form.h"
#include "kestrova/screens/auth/login_screen.h"
#include "kestrova/screens/auth/verification_form.h"
#include "kestrova/theme/app_theme.h"
#include "kestrova/widgets/profile_dialog.h"
#include "tests/brenk_common/providers/session_test_support.h"

using namespace kestrova;

namespace {

// Grabs the sign-in pages and the profile dialog to PNG files. With KESTROVA_SCREENSHOT_DIR
// set they are kept there for a look; otherwise they go to a temporary folder.
class SignInScreenshotsTest : public testsupport::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    brenk::ThemeManager::instance().apply(AppTheme::getTheme(std::nullopt, std::nullopt, false));
    dir_ = qEnvironmentVariableIsSet("KESTROVA_SCREENSHOT_DIR") ? qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR")
                                                                : temp_.path();
    // QImage::save does not create folders, so a missing one, parents included, has to be made
    // here or the first picture would fail to save.
    QDir().mkpath(dir_);
    container();
  }
  // A failed ASSERT leaves this method alone, not the test that called it, so the checks after a
  // bad picture still run.
  void shoot(QWidget& widget, int width, int height, const QString& name) {
    widget.resize(width, height);
    widget.show();
    // Gives layouts, posted events and repaints a short time to run; a grab right after show could
    // catch a half-arranged page.
    testsupport::processEventsFor(std::chrono::milliseconds(30));
    const QImage image = widget.grab().toImage();
    // A widget cannot be resized below its minimum width, so a page that needs 400 pixels but is
    // asked for 360 fails here. The image counts device pixels, so the comparison expects a scale
    // factor of 1.
    ASSERT_EQ(image.width(), width);
    ASSERT_TRUE(image.save(dir_ + QLatin1Char('/') + name)) << name.toStdString();
  }

  // What a picture of the page must hold: the named buttons shown, and every shown field and
  // button inside the page's width (nothing cut off at either side).
  static void expectShows(QWidget& page, const QStringList& buttons, const char* what) {
    QStringList shown;
    for (QAbstractButton* button : page.findChildren<QAbstractButton*>()) {
      // Visibility is judged relative to the page, so buttons inside a hidden part of it do not
      // count as shown.
      if (button->isVisibleTo(&page)) shown << button->text();
    }
    for (const QString& text : buttons) {
      EXPECT_TRUE(shown.contains(text)) << what << ": no " << text.toStdString() << " among "
                                        << shown.join(" | ").toStdString();
    }
    int fields = 0;
    for (QWidget* w : page.findChildren<QWidget*>()) {
      const bool field = qobject_cast<brenk::FormTextField*>(w) || qobject_cast<QAbstractButton*>(w);
      if (!field || !w->isVisibleTo(&page)) continue;
      fields += qobject_cast<brenk::FormTextField*>(w) ? 1 : 0;
      // Maps the widget's left edge through its parents into page coordinates, so nesting does not
      // matter. In a 720 pixel page, a field at 24 that is 672 wide ends at 696 and passes.
      const int left = w->mapTo(&page, QPoint()).x();
      EXPECT_GE(left, 0) << what << ": " << w->objectName().toStdString();
      EXPECT_LE(left + w->width(), page.width()) << what << ": " << w->objectName().toStdString();
    }
    // Without this, a page with no shown text field would pass the loop above having proved
    // little; buttons are not counted.
    EXPECT_GT(fields, 0) << what << " shows no field";
  }

  // Removes its folder when the fixture is destroyed, so pictures saved there last no longer than
  // the test.
  QTemporaryDir temp_;
  QString dir_;
};

}  // namespace

// Checks both sides of the width limit on one screen: no brand panel at 899 pixels, one at 900.
// Since the same widget is resized, the panel has to appear on widening, not just at construction.
TEST_F(SignInScreenshotsTest, SignInFrameAtEightNinetyNineAndNineHundred) {
  LoginScreen screen(auth_.get());
  shoot(screen, 899, 820, QStringLiteral("login_899.png"));
  EXPECT_EQ(screen.frame()->brandPanel(), nullptr);
  shoot(screen, 900, 820, QStringLiteral("login_900.png"));
  ASSERT_NE(screen.frame()->brandPanel(), nullptr);
  EXPECT_EQ(screen.frame()->brandPanel()->currentTagline(), LoginScreen::taglines().first());
  shoot(screen, 1280, 820, QStringLiteral("login_1280.png"));
}

TEST_F(SignInScreenshotsTest, SignUpConfirmationAndVerification) {
  LoginScreen screen(auth_.get());
  screen.flow().setStep(brenk::AuthStep::signUp);
  shoot(screen, 1280, 1000, QStringLiteral("signup_wide.png"));
  expectShows(screen, {QStringLiteral("Create Account")}, "sign-up, wide");
  shoot(screen, 720, 1000, QStringLiteral("signup_narrow.png"));
  expectShows(screen, {QStringLiteral("Create Account")}, "sign-up, narrow");
  // The username is set before the step changes, so it is already in the flow when the
  // confirmation form comes up and is the address checked further down.
  screen.flow().setUsername(QStringLiteral("nora@example.test"));
  screen.flow().setStep(brenk::AuthStep::confirmSignUp);
  for (const int width : {1280, 720}) {
    shoot(screen, width, 820, QStringLiteral("confirm_%1.png").arg(width == 1280 ? "wide" : "narrow"));
    expectShows(screen, {QStringLiteral("Confirm Account"), QStringLiteral("Resend Code")}, "confirmation");
  }
  // The confirmation names the address the code went to, in a field the user cannot change.
  auto* confirm = screen.findChild<CustomConfirmSignUpForm*>();
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->emailField()->text(), QStringLiteral("nora@example.test"));
  EXPECT_TRUE(confirm->emailField()->lineEdit()->isReadOnly());
  // This page is built on its own instead of being reached through the login screen's flow, so it
  // receives the address directly.
  VerificationForm verification(auth_.get(), QStringLiteral("nora@example.test"), {}, {});
  shoot(verification, 1280, 820, QStringLiteral("verification_wide.png"));
  expectShows(verification, {QStringLiteral("Verify")}, "verification");
  bool namesTheAddress = false;
  for (QLabel* label : verification.findChildren<QLabel*>()) {
    // One shown label with exactly this sentence is enough; a hidden label with the same text does
    // not count.
    namesTheAddress |= label->isVisibleTo(&verification) &&
                       label->text() == QStringLiteral("Enter the verification code sent to nora@example.test");
  }
  EXPECT_TRUE(namesTheAddress) << "the verification page names the address the code went to";
}

TEST_F(SignInScreenshotsTest, ProfileDialog) {
  // The account has to exist in the user pool and in the service before signIn, and the dialog is
  // built after it from the signed-in controller.
  addPoolUser(kAnn, brenk::Json::object());
  addServiceUser("u-ann", kAnn,
                 {{"firstName", "Ann"}, {"lastName", "Lee"}, {"telephone", "+61412345678"}, {"country", "AU"},
                  {"postCode", "2000"}, {"address", "1 Main St, Sydney"}, {"taxName", "GST"}, {"description", "Roof and storm damage"}});
  signIn(kAnn);
  ProfileDialog dialog(container(), container().read(brenk::authControllerProvider));
  shoot(dialog, 600, 720, QStringLiteral("profile_dialog.png"));
  // The picture holds the stored profile, readable and whole.
  EXPECT_EQ(dialog.initialsLabel()->text(), QStringLiteral("AL"));
  EXPECT_EQ(dialog.firstNameField()->text(), QStringLiteral("Ann"));
  EXPECT_EQ(dialog.addressField()->text(), QStringLiteral("1 Main St, Sydney"));
  EXPECT_EQ(dialog.postcodeField()->text(), QStringLiteral("2000"));
  EXPECT_EQ(dialog.descriptionField()->toPlainText(), QStringLiteral("Roof and storm damage"));
  EXPECT_EQ(dialog.userIdLabel()->text(), QStringLiteral("u-ann"));
  EXPECT_TRUE(dialog.saveButton()->isVisibleTo(&dialog));
  // With an empty button list the name check has nothing to do, but the width checks and the need
  // for at least one shown field still apply.
  expectShows(dialog, {}, "profile dialog");
}

// On a phone-sized window every account page fits its width (nothing reaches under the scroll
// bar or past the window's right edge) and its fields stand as far in from the right
// as from the left, about 24 pixels.
TEST_F(SignInScreenshotsTest, NarrowAccountPagesFitTheirWidth) {
  LoginScreen screen(auth_.get());
  const struct {
    brenk::AuthStep step;
    const char* name;
  } steps[] = {{brenk::AuthStep::signUp, "signup"}, {brenk::AuthStep::confirmSignUp, "confirm"}};
  for (const auto& s : steps) {
    screen.flow().setUsername(QStringLiteral("nora@example.test"));
    screen.flow().setStep(s.step);
    for (int width : {360, 420}) {
      shoot(screen, width, 820, QStringLiteral("%1_%2.png").arg(QString::fromLatin1(s.name)).arg(width));
      QWidget* surface = nullptr;
      for (QWidget* w : screen.findChildren<QWidget*>(QStringLiteral("accountSurface"))) {
        // More than one widget may carry this object name, so the one really on screen is taken.
        if (w->isVisible()) surface = w;
      }
      ASSERT_NE(surface, nullptr) << s.name;
      const QWidget* viewport = surface->parentWidget();
      EXPECT_LE(surface->width(), viewport->width()) << s.name << " at " << width;
      brenk::FormTextField* field = nullptr;
      for (brenk::FormTextField* edit : surface->findChildren<brenk::FormTextField*>()) {
        // A field that shares its row with another ends well before the page's right margin, so
        // the widest one is used to measure both margins.
        if (edit->isVisible() && (!field || edit->width() > field->width())) field = edit;  // a full-width one
      }
      ASSERT_NE(field, nullptr) << s.name;
      const int left = field->mapTo(surface, QPoint()).x();
      // Assumes the surface starts at the viewport's left edge. With a 360 pixel viewport, a field
      // at 24 that is 312 wide leaves 360 - 24 - 312 = 24 on the right.
      const int right = viewport->width() - left - field->width();
      EXPECT_NEAR(left, right, 1) << s.name << " at " << width;
      EXPECT_LE(left, 28) << s.name << " at " << width;
    }
  }
}
