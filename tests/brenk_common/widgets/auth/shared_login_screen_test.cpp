/*
 * Tests the sign-in screen as a whole: its brand panel with rotating taglines, the view it shows
 * for each step of the flow, and the callback after signing in. The fixture builds options whose
 * callbacks record into its own fields, and a flow that the tests move from step to step while
 * they watch the screen follow. Many effects come on a later turn of the event loop, so the tests
 * turn it before they check. The last part compares pictures of the brand panel alone.
 */
#include "brenk_common/widgets/auth/shared_login_screen.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>

#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/auth/sign_in_forms.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/brenk_common/providers/session_test_support.h"
#include "tests/brenk_common/widgets/theme_restorer.h"
#include "tests/support/timer_turns.h"

using namespace brenk;
using testsupport::runSync;
using testsupport::waitUntil;

namespace {

class SharedLoginScreenTest : public testsupport::SessionTest {
 protected:
  // The callbacks write to the fixture's fields, so all screens of one test share the same
  // records. The 20 ms interval keeps the tagline tests short.
  SharedLoginOptions options(QStringList taglines = {}) {
    SharedLoginOptions o;
    o.taglines = std::move(taglines);
    o.taglineInterval = std::chrono::milliseconds(20);
    o.signInSubtitle = QStringLiteral("Sign in to go on");
    o.privacyPolicyUrl = QStringLiteral("https://example.test/privacy");
    // Records the address and reports success, so no browser is opened.
    o.openUrl = [this](const QUrl& url) {
      opened_.append(url);
      return true;
    };
    o.appVersion = [] { return QStringLiteral("1.4.2"); };
    o.onAuthenticated = [this] { ++authenticated_; };
    return o;
  }
  // Each call puts a new flow in flow_, so the tests steer the flow of the screen made last. The
  // size is set before the screen is shown; the default width of 1200 is enough for the brand
  // panel.
  std::unique_ptr<SharedLoginScreen> make(SharedLoginOptions o, int width = 1200) {
    flow_ = std::make_unique<SignInFlow>(auth_.get());
    auto screen = std::make_unique<SharedLoginScreen>(std::move(o), *flow_);
    screen->resize(width, 800);
    screen->show();
    testsupport::nextTurn();
    return screen;
  }

  std::unique_ptr<SignInFlow> flow_;
  QList<QUrl> opened_;
  int authenticated_ = 0;
};

}  // namespace

TEST_F(SharedLoginScreenTest, BrandPanelFromNineHundredPixelsAndNarrowBelow) {
  auto screen = make(options({QStringLiteral("Only one")}), 899);
  EXPECT_EQ(screen->brandPanel(), nullptr);
  screen->resize(900, 800);
  testsupport::nextTurn();
  ASSERT_NE(screen->brandPanel(), nullptr);
  EXPECT_EQ(screen->brandPanel()->currentTagline(), QStringLiteral("Only one"));
  // One tagline stays; the index wraps to 0 on every tick.
  ASSERT_TRUE(screen->taglineTimerActive());
  testsupport::runPastTimersOf(std::chrono::milliseconds(20));
  EXPECT_EQ(screen->taglineIndex(), 0);
  screen->resize(899, 800);
  testsupport::nextTurn();
  EXPECT_EQ(screen->brandPanel(), nullptr);

  // Footer: the privacy link and the version line.
  auto* version = screen->stepView()->findChild<QLabel*>(QStringLiteral("versionLabel"));
  ASSERT_TRUE(version);
  EXPECT_EQ(version->text(), QStringLiteral("Version 1.4.2"));
  auto* privacy = screen->stepView()->findChild<QPushButton*>(QStringLiteral("privacyLink"));
  ASSERT_TRUE(privacy);
  privacy->click();
  EXPECT_EQ(opened_, QList<QUrl>{QUrl(QStringLiteral("https://example.test/privacy"))});
}

TEST_F(SharedLoginScreenTest, TaglinesRotateAndWrapAndNoneRunNoTimer) {
  auto screen = make(options({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
  EXPECT_TRUE(screen->taglineTimerActive());
  // Waiting for index 2 first matters, since the index starts at 0 and the next wait would
  // otherwise pass without a single tick. From 2, the last of three, the following tick wraps to
  // 0.
  ASSERT_TRUE(waitUntil([&] { return screen->taglineIndex() == 2; }));
  ASSERT_TRUE(waitUntil([&] { return screen->taglineIndex() == 0; }));
  EXPECT_EQ(screen->brandPanel()->index(), 0);

  SharedLoginOptions bare = options();
  // An empty version keeps the label in the footer but hides it, so the label is still found below
  // and only its visibility is checked.
  bare.appVersion = [] { return QString(); };
  auto plain = make(bare);
  EXPECT_FALSE(plain->taglineTimerActive());
  ASSERT_NE(plain->brandPanel(), nullptr);
  EXPECT_EQ(plain->brandPanel()->gradient(), GradientPresets::sunsetGlow().toLinearGradient());
  EXPECT_EQ(plain->brandPanel()->currentTagline(), QString());
  auto* version = plain->stepView()->findChild<QLabel*>(QStringLiteral("versionLabel"));
  ASSERT_TRUE(version);
  EXPECT_FALSE(version->isVisibleTo(plain.get()));
}

TEST_F(SharedLoginScreenTest, StepsShowTheirViewsAndDisabledSignUpReturnsToSignIn) {
  SharedLoginOptions o = options();
  o.signUpEnabled = false;
  auto screen = make(o);
  EXPECT_TRUE(screen->stepView()->findChild<SignInForm*>());
  EXPECT_FALSE(screen->stepView()->findChild<QPushButton*>(QStringLiteral("switchStepLink")));
  flow_->setStep(AuthStep::signUp);
  // The form must be absent even before the flow has gone back to signing in, which is checked
  // only after a turn of the event loop.
  EXPECT_FALSE(screen->stepView()->findChild<SignUpForm*>());
  testsupport::nextTurn();
  EXPECT_EQ(flow_->step(), AuthStep::signIn);

  // A host's sign-up view replaces the whole step; the frame's own forms serve the rest.
  SharedLoginOptions hosted = options();
  // A QPointer becomes null when its widget is deleted, which is how the test later sees that the
  // host's view has gone.
  QPointer<QWidget> hostView;
  hosted.signUpViewBuilder = [&hostView](SignInFlow&, QWidget* parent) {
    hostView = new QLabel(QStringLiteral("host sign-up"), parent);
    return hostView.data();
  };
  auto second = make(hosted);
  flow_->setStep(AuthStep::signUp);
  EXPECT_EQ(second->stepView(), hostView.data());
  flow_->setStep(AuthStep::confirmSignUp);
  EXPECT_TRUE(second->stepView()->findChild<ConfirmSignUpForm*>());
  flow_->setStep(AuthStep::resetPassword);
  EXPECT_TRUE(second->stepView()->findChild<ResetPasswordForm*>());
  flow_->setStep(AuthStep::confirmResetPassword);
  EXPECT_TRUE(second->stepView()->findChild<ConfirmResetPasswordForm*>());
  // The step just left stays, hidden, until the next change; those before it go.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(hostView.isNull());
  EXPECT_EQ(second->findChildren<ConfirmSignUpForm*>().size(), 0);
  const QList<ResetPasswordForm*> left = second->findChildren<ResetPasswordForm*>();
  ASSERT_EQ(left.size(), 1);
  EXPECT_FALSE(left[0]->isVisibleTo(second.get()));
}

TEST_F(SharedLoginScreenTest, SignedInCallsOnAuthenticatedOnceUnlessTheHostShowsItsOwnView) {
  addPoolUser(kAnn, {{"given_name", "Ann"}});
  auto screen = make(options());
  signIn(kAnn);
  ASSERT_EQ(flow_->step(), AuthStep::signedIn);
  ASSERT_TRUE(waitUntil([&] { return authenticated_ == 1; }));
  // Later changes of the user state do not call it again.
  runSync(session().updateProfile(ProfileUpdate{QStringLiteral("Annie"), QStringLiteral("Lee"), QString()}));
  testsupport::nextTurn();  // the call is made on the turn after the change it follows
  EXPECT_EQ(authenticated_, 1);
  // The first screen goes before the second sign-in. Both screens' options count in
  // authenticated_, so the final 1 shows that the second screen added nothing.
  screen.reset();
  signOut();

  SharedLoginOptions own = options();
  own.signedInViewBuilder = [](QWidget* parent) { return new QLabel(QStringLiteral("mine"), parent); };
  auto hosted = make(own);
  signIn(kAnn);
  ASSERT_TRUE(waitUntil([&] {
    // The cast gives null while the step view is still another kind of widget, so the wait goes on
    // until the host's label is in place.
    auto* shown = qobject_cast<QLabel*>(hosted->stepView());
    return shown && shown->text() == QStringLiteral("mine");
  }));
  testsupport::nextTurn();
  EXPECT_EQ(authenticated_, 1);
}

namespace {

// A change to a brand panel that has painted its tagline, and the same change made to a panel
// before it first paints.
struct TaglineChange {
  // Becomes part of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<void(BrandPanel&)> apply;
};

class KeptTaglineTest : public ::testing::TestWithParam<TaglineChange> {};

// A picture taken during a fade would depend on the moment, so the fade has to end first. The
// check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
QImage paintedLook(BrandPanel& panel) {
  EXPECT_TRUE(waitUntil([&] { return !panel.fading(); }));
  return panel.grab().toImage();
}

// Both panels of a test are made here with the same gradient, taglines and size, so a difference
// between their pictures can come only from when the change was made.
std::unique_ptr<BrandPanel> shownPanel() {
  auto panel = std::make_unique<BrandPanel>(GradientPresets::sunsetGlow().toLinearGradient(),
                                            QStringList{QStringLiteral("Measure every room before lunch"),
                                                        QStringLiteral("Quotes that write themselves, nearly")});
  panel->resize(600, 400);
  panel->show();
  return panel;
}

}  // namespace

TEST_P(KeptTaglineTest, APaintedPanelLooksAsOneMadeAfterTheChange) {
  // The Theme case changes the theme of the shared manager, which would otherwise carry over into
  // later tests.
  testsupport::ThemeRestorer restorer;
  auto painted = shownPanel();
  const QImage before = paintedLook(*painted);
  GetParam().apply(*painted);
  const QImage after = paintedLook(*painted);
  // If the change had no visible effect, a panel that wrongly kept its old look would still pass
  // the comparison below.
  EXPECT_NE(after, before) << "the change shows nothing: the case tests nothing";

  // In the Theme case the new theme is already in force when this panel is made. The other changes
  // act on a single panel and have to be repeated on this one.
  auto fresh = shownPanel();
  GetParam().apply(*fresh);
  EXPECT_EQ(after, paintedLook(*fresh));
}

INSTANTIATE_TEST_SUITE_P(
    Changes, KeptTaglineTest,
    ::testing::Values(TaglineChange{"Width", [](BrandPanel& p) { p.resize(420, 400); }},
                      TaglineChange{"Text", [](BrandPanel& p) { p.setIndex(1); }},
                      TaglineChange{"Font",
                                    [](BrandPanel& p) {
                                      // The tagline keeps its theme's size and weight.
                                      QFont font = p.font();
                                      font.setItalic(true);
                                      p.setFont(font);
                                    }},
                      TaglineChange{"Theme",
                                    [](BrandPanel&) {
                                      ThemeManager::instance().apply(
                                          AppTheme::build(QColor(0xB0, 0x30, 0x60), Brightness::dark, AppStyle::material));
                                    }}),
    [](const ::testing::TestParamInfo<TaglineChange>& info) { return std::string(info.param.name); });
