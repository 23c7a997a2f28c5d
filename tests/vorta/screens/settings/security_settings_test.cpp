/*
 * Tests the change password form in two stages: the checks made before anything is sent, and the
 * handling of the service's answers. Each test signs in and mounts the tab through open, sets the
 * three fields with fill and calls changePassword. The outcome is read from the error message, the
 * busy state, the toast and the fields.
 */
#include <gtest/gtest.h>

#include "tests/vorta/screens/settings/settings_test_support.h"
#include "vorta/screens/settings/tabs/security_settings.h"

namespace {

using vorta::SecuritySettings;

class VortaSecurityTest : public testsupport::SettingsViewTest {
 protected:
  SecuritySettings* open() {
    signIn(kAnn);
    return mount(new SecuritySettings(container()), 1200);
  }
  // Sets all three fields every time, so no case inherits text from the one before.
  static void fill(SecuritySettings* tab, const QString& current, const QString& proposed, const QString& confirmation) {
    tab->currentPasswordField()->setText(current);
    tab->newPasswordField()->setText(proposed);
    tab->confirmationField()->setText(confirmation);
  }
};

TEST_F(VortaSecurityTest, RefusesInOrderBeforeSendingAndMasksWithBullets) {
  SecuritySettings* tab = open();
  EXPECT_EQ(tab->newPasswordField()->echoMode(), QLineEdit::Password);
  // 8226 is the decimal code point of the bullet, U+2022.
  EXPECT_TRUE(tab->newPasswordField()->styleSheet().contains(QStringLiteral("lineedit-password-character: 8226")));
  struct Case {
    const char *current, *proposed, *confirmation, *message;
  };
  // Each row satisfies the checks of the rows above it and fails the next one, which pins their
  // order. "Abcdef1" has 7 characters, one short of the minimum, and matches its confirmation. The
  // fourth row differs only in the case of its first letter. The last is long enough and
  // confirmed, so only its equality with the current password is left to refuse.
  const Case cases[] = {
      {"", "Abcdefg1!", "Abcdefg1!", "Please enter your current password"},
      {"Old-pass-1", "", "", "Please enter a new password"},
      {"Old-pass-1", "Abcdef1", "Abcdef1", "Password must be at least 8 characters"},
      {"Old-pass-1", "Abcdefg1!", "abcdefg1!", "Passwords do not match"},
      {"Same-pass-1", "Same-pass-1", "Same-pass-1", "New password must be different from current password"},
  };
  for (const Case& c : cases) {
    fill(tab, QString::fromLatin1(c.current), QString::fromLatin1(c.proposed), QString::fromLatin1(c.confirmation));
    tab->changePassword();
    EXPECT_EQ(tab->errorMessage().toStdString(), c.message);
  }
  // Checked once after the loop, so it covers all five refusals.
  EXPECT_TRUE(poolCalls("ChangePassword").empty());
  // Seven characters score "Good" yet are refused.
  fill(tab, QStringLiteral("Old-pass-1"), QStringLiteral("Abcdef1"), QStringLiteral("Abcdef1"));
  // Filling the fields is enough to update the strength and match texts; changePassword is not
  // called here. The rating and the length rule are separate, so a good rating doesn't mean the
  // password will be accepted.
  EXPECT_EQ(tab->strengthPercentText(), QStringLiteral("50%"));
  EXPECT_EQ(tab->strengthLabelText(), QStringLiteral("Good"));
  EXPECT_EQ(tab->matchText(), QStringLiteral("Passwords match"));
}

TEST_F(VortaSecurityTest, FailuresMapToTheirMessagesAndSuccessClearsTheFields) {
  SecuritySettings* tab = open();
  // A wrong current password, then the service's limit.
  fill(tab, QStringLiteral("Wrong-pass-1"), QStringLiteral("Brand-new-2!"), QStringLiteral("Brand-new-2!"));
  tab->changePassword();
  // Read straight after the call, before the test waits on anything, so the form must lock its
  // fields as it sends rather than when the answer comes.
  EXPECT_TRUE(tab->isBusy());
  EXPECT_FALSE(tab->newPasswordField()->isEnabled());
  ASSERT_TRUE(testsupport::waitUntil([&] { return !tab->isBusy(); }));
  EXPECT_EQ(tab->errorMessage(), QStringLiteral("Current password is incorrect"));
  // The new password is kept after a failure, so only the wrong current one has to be typed again.
  EXPECT_EQ(tab->newPasswordField()->text(), QStringLiteral("Brand-new-2!"));

  standin().injectStatus("POST", "/cognito-idp", 400,
                         R"({"__type":"LimitExceededException","message":"Attempt limit exceeded"})");
  fill(tab, QString::fromLatin1(kPassword), QStringLiteral("Brand-new-2!"), QStringLiteral("Brand-new-2!"));
  tab->changePassword();
  ASSERT_TRUE(testsupport::waitUntil([&] { return !tab->isBusy(); }));
  // The text differs from the message in the injected answer, so the form shows its own wording
  // for this error.
  EXPECT_EQ(tab->errorMessage(), QStringLiteral("Too many attempts. Please try again later."));

  tab->changePassword();
  ASSERT_TRUE(waitForToast(QStringLiteral("Password changed successfully")));
  EXPECT_TRUE(tab->currentPasswordField()->text().isEmpty());
  EXPECT_TRUE(tab->newPasswordField()->text().isEmpty());
  // Success must also remove the message left by the failed attempt.
  EXPECT_TRUE(tab->errorMessage().isEmpty());
}

}  // namespace
