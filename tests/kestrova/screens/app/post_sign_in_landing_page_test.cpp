// The page between a sign-in and the page it lands on: a spinner while the sign-in goes through,
// the failure and its text when it does not.
#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>

#include "brenk_common/error/errors.h"
#include "kestrova/screens/app/router_pages.h"
#include "tests/kestrova/shell/shell_test_support.h"

namespace {

using testsupport::runSync;
using testsupport::waitUntil;

class PostSignInLandingPageTest : public testsupport::ShellTest {};

TEST_F(PostSignInLandingPageTest, ShowsTheSpinnerAloneUntilTheSignInFails) {
  // Made before the user is signed in, the page waits with its spinner.
  kestrova::PostSignInLandingPage page(container(), router());
  page.resize(800, 600);
  page.show();
  auto* spinner = page.findChild<QProgressBar*>();
  ASSERT_NE(spinner, nullptr);
  EXPECT_TRUE(spinner->isVisibleTo(&page));
  signIn(kAnn);
  EXPECT_TRUE(spinner->isVisibleTo(&page));
  EXPECT_TRUE(page.findChildren<QLabel*>().isEmpty()) << "the failure's view was made for a sign-in that went through";

  // A failed request of the session leaves it in error: the page shows the failure in place of the spinner.
  standin().injectStatus("DELETE", "/go-api/account", 500, "{\"error\":\"down\"}", 3);
  EXPECT_THROW(runSync(session().deleteOwnAccount()), brenk::Error);
  ASSERT_TRUE(session().state().hasError());
  auto* text = page.findChild<QLabel*>(QStringLiteral("signInErrorText"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->isVisibleTo(&page));
  EXPECT_EQ(text->text(), session().state().errorText());
  EXPECT_FALSE(spinner->isVisibleTo(&page));
}

// A page made once the user is signed in lands on the next turn, before any frame shows it: it
// makes no spinner.
TEST_F(PostSignInLandingPageTest, APageThatFindsTheUserSignedInLandsWithoutASpinner) {
  signIn(kAnn);
  router().go(QStringLiteral("/settings"));
  settle();
  ASSERT_EQ(router().currentLocation(), QStringLiteral("/settings"));
  kestrova::PostSignInLandingPage page(container(), router());
  page.resize(800, 600);
  page.show();
  EXPECT_EQ(page.findChild<QProgressBar*>(), nullptr);
  EXPECT_TRUE(page.findChildren<QLabel*>().isEmpty());
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/dashboard"); }));
}

}  // namespace
