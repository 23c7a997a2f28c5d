/*
 * Runs the notice about sign-ins that are not kept against a real shell window, and counts the
 * toasts it raises. The fixture records toast texts from the shared ToastCenter; the tests build
 * the notice first, then sign in, and check both the toast count and the preference that marks the
 * notice as shown.
 */
#include <gtest/gtest.h>

#include <QFrame>
#include <QLabel>

#include "brenk_common/providers/auth_controller.h"
#include "kestrova/core/session_keeping_notice.h"
#include "kestrova/widgets/toast.h"
#include "tests/kestrova/shell/shell_test_support.h"

namespace {

using kestrova::SessionKeepingNotice;

class SessionKeepingNoticeTest : public testsupport::ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    QObject::connect(&kestrova::ToastCenter::instance(), &kestrova::ToastCenter::toastShown, &watch_,
                     [this](kestrova::ToastKind, const QString& text) { toasts_ << text; });
  }
  // Compares whole texts, so other toasts raised by the sign-in or the dashboard do not disturb
  // the count.
  int noticesShown() const { return int(toasts_.count(SessionKeepingNotice::text())); }

  // Context of the connection to ToastCenter: the connection ends when this is destroyed with the
  // fixture.
  QObject watch_;
  QStringList toasts_;
};

TEST_F(SessionKeepingNoticeTest, WithoutACredentialStoreTheFirstSignInIsToldOnceWhyTheNextStartAsksAgain) {
  {
    SessionKeepingNotice notice(container(), &window(), /*persistentStore=*/false);
    EXPECT_EQ(noticesShown(), 0) << "nobody is signed in yet";
    signInToDashboard();
    ASSERT_TRUE(testsupport::waitUntil([&] { return noticesShown() == 1; }));
  }
  EXPECT_EQ(prefs_->getBool(QString::fromLatin1(SessionKeepingNotice::kShownKey)), std::optional<bool>(true));
  // The next start on the same desktop, signed in again: nothing more.
  SessionKeepingNotice again(container(), &window(), false);
  // Gives a second toast time to appear; without it the unchanged count would prove nothing.
  settle();
  EXPECT_EQ(noticesShown(), 1);
}

// The toast shows up to two lines: the notice must be read whole in it.
TEST_F(SessionKeepingNoticeTest, TheNoticeFitsItsToast) {
  SessionKeepingNotice notice(container(), &window(), /*persistentStore=*/false);
  signInToDashboard();
  QLabel* shown = nullptr;
  ASSERT_TRUE(testsupport::waitUntil([&] {
    for (QFrame* toast : window().findChildren<QFrame*>(QStringLiteral("toast"))) {
      for (QLabel* label : toast->findChildren<QLabel*>()) {
        if (label->text() == SessionKeepingNotice::text() && label->isVisible() && label->width() > 0) shown = label;
      }
    }
    return shown != nullptr;
  }));
  // Wrapped at the label's real width, the text may need no more height than the label was given.
  EXPECT_LE(shown->heightForWidth(shown->width()), shown->height()) << "the toast cuts the notice's text";
}

TEST_F(SessionKeepingNoticeTest, AKeptSignInNeedsNoNotice) {
  SessionKeepingNotice notice(container(), &window(), /*persistentStore=*/true);
  signInToDashboard();
  settle();
  EXPECT_EQ(noticesShown(), 0);
  // The mark stays unset, so a later start without a store can still tell the user.
  EXPECT_FALSE(prefs_->getBool(QString::fromLatin1(SessionKeepingNotice::kShownKey)));
}

}  // namespace
