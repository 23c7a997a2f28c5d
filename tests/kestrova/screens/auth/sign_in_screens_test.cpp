/*
 * Drives the sign-in and sign-up pages as a user would, typing into fields and clicking buttons,
 * against a test identity service that records its calls and hands out the codes it would mail.
 * The flow's step decides which form the login page shows, so tests wait for a step, a message or
 * a navigation before they fetch the next form. Once the session holds a loaded user, the page
 * asks to go to the dashboard, and the fixture records that path instead of changing page. Checks
 * cover both what the page shows and what was sent.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "brenk_common/services/sign_in_flow.h"
#include "brenk_common/widgets/auth/shared_login_screen.h"
#include "brenk_common/widgets/auth/sign_in_forms.h"
#include "brenk_common/widgets/theme_manager.h"
#include "build_settings.h"
#include "kestrova/screens/auth/custom_confirm_sign_up_form.h"
#include "kestrova/screens/auth/custom_sign_up_form.h"
#include "kestrova/screens/auth/login_screen.h"
#include "kestrova/screens/auth/signup_screen.h"
#include "kestrova/screens/auth/verification_form.h"
#include "kestrova/theme/app_theme.h"
#include "kestrova/widgets/shared/phone_number_field.h"
#include "kestrova/widgets/toast.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/brenk_common/providers/session_test_support.h"

using namespace kestrova;
using brenk::AuthStep;
using testsupport::waitUntil;

namespace {

// Finds the form of the current step, whether it is the step view itself or sits somewhere inside
// it. It gives null when there is no view or the view holds no such form. The pointer is good only
// while that step is shown, so fetch it again after a step change.
template <typename W>
W* current(LoginScreen& screen) {
  QWidget* view = screen.frame()->stepView();
  if (!view) return nullptr;
  if (auto* w = qobject_cast<W*>(view)) return w;
  return view->findChild<W*>();
}

// Clears first because key clicks add to the text already there. The text goes in as key events,
// so the field's input handling runs as it does for a person.
void type(brenk::FormTextField* field, const QString& text) {
  field->lineEdit()->clear();
  QTest::keyClicks(field->lineEdit(), text);
}

// Puts a shown LoginScreen on top of the test session. Navigation is replaced by two callbacks:
// one collects the requested paths, the other reports location_ as the current page.
class SignInScreensTest : public testsupport::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    container();
    screen_ = std::make_unique<LoginScreen>(auth_.get());
    // Both callbacks read the fixture when they are called, so a later change to location_ is seen
    // by the page.
    screen_->setNavigation({[this](const QString& path) { navigations_.append(path); },
                            [this] { return location_; }});
    screen_->resize(1200, 900);
    screen_->show();
  }
  void TearDown() override {
    // The screen was given a raw pointer from auth_, so it has to go before the base class takes
    // the session down.
    screen_.reset();
    SessionTest::TearDown();
  }

  // Signs in through the sign-in form and gives the message it shows (empty when it signed in).
  void submitSignIn(const QString& email, const QString& password) {
    auto* form = current<brenk::SignInForm>(*screen_);
    // A failed assertion leaves only this helper, and the calling test carries on with its next
    // line.
    ASSERT_TRUE(form);
    type(form->emailField(), email);
    type(form->passwordField(), password);
    form->signInButton()->click();
    // The form goes with its step once signed in.
    const QPointer<brenk::SignInForm> shown(form);
    // The attempt is over when the flow is signed in, when the form has been deleted, or when its
    // button is no longer busy, which is how a refusal ends. The QPointer turns null on deletion,
    // so the button is not read through a dead form.
    ASSERT_TRUE(waitUntil([&] {
      return screen_->flow().step() == AuthStep::signedIn || !shown || !shown->signInButton()->isBusy();
    }));
  }

  std::unique_ptr<LoginScreen> screen_;
  QStringList navigations_;
  // Stays on the login page unless a test changes it, so the page believes that no navigation has
  // taken effect.
  QString location_ = QStringLiteral("/login");
};

}  // namespace

TEST_F(SignInScreensTest, SignUpConfirmWithTheMailedCodeThenSignInAndGoOn) {
  // The frame's "Sign up" link shows the program's own sign-up form, without the frame.
  auto* signUpLink = screen_->frame()->stepView()->findChild<QPushButton*>(QStringLiteral("switchStepLink"));
  ASSERT_TRUE(signUpLink);
  signUpLink->click();
  ASSERT_EQ(screen_->flow().step(), AuthStep::signUp);
  auto* form = qobject_cast<CustomSignUpForm*>(screen_->frame()->stepView());
  ASSERT_TRUE(form);

  type(form->firstNameField(), QStringLiteral("Nora"));
  type(form->lastNameField(), QStringLiteral("Quill"));
  type(form->emailField(), QStringLiteral("Nora.Quill@Example.test"));
  QTest::keyClicks(form->phoneField()->numberEdit(), QStringLiteral("41a2345678"));  // the letter is dropped
  EXPECT_EQ(form->phoneField()->number(), QStringLiteral("412345678"));
  QComboBox* country = form->countrySelector();
  const int au = country->findText(QStringLiteral("Australia"));
  // findText gives -1 when the entry is missing, and the test stops here instead of selecting
  // nothing.
  ASSERT_GE(au, 0);
  country->setCurrentIndex(au);
  // Setting the index from code does not send activated, which Qt keeps for a choice made by the
  // user, so the test sends it itself. The calling code is then expected to follow the country.
  emit country->activated(au);
  EXPECT_EQ(form->phoneField()->callingCode(), brenk::CountryCallingCode::au);
  type(form->postcodeField(), QStringLiteral("2000"));
  type(form->passwordField(), QString::fromLatin1(kPassword));
  type(form->confirmPasswordField(), QString::fromLatin1(kPassword));
  form->createButton()->click();

  // The verification form appears once the pool has answered the sign-up, so the recorded call can
  // be read after this wait.
  ASSERT_TRUE(waitUntil([&] { return form->verificationForm() != nullptr; }));
  const auto signUps = poolCalls("SignUp");
  ASSERT_EQ(signUps.size(), 1u);
  const brenk::Json body = signUps[0].jsonBody();
  EXPECT_EQ(body["Username"], "nora.quill@example.test");
  EXPECT_EQ(body["Password"], kPassword);
  std::vector<std::string> names;
  for (const auto& attribute : body["UserAttributes"]) names.push_back(attribute["Name"].get<std::string>());
  // Address and tax number were never typed and are not sent. The order matters to the next check,
  // which reads the phone number at index 3.
  EXPECT_EQ(names, (std::vector<std::string>{"email", "given_name", "family_name", "phone_number", "custom:country",
                                             "custom:postCode"}));
  EXPECT_EQ(body["UserAttributes"][3]["Value"], "+61412345678");

  // A wrong code keeps the form with the pool's message; the mailed code confirms.
  VerificationForm* verify = form->verificationForm();
  EXPECT_EQ(verify->email(), QStringLiteral("nora.quill@example.test"));
  // Six digits pass the form's own length check, so the refusal has to come from the pool.
  type(verify->codeField(), QStringLiteral("000000"));
  verify->verifyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return verify->errorBanner()->message().has_value(); }));
  // Codes are looked up by the lower-case user name that was sent, not by the address as typed.
  const std::string code = standin().identity().lastCode("nora.quill@example.test");
  ASSERT_FALSE(code.empty());
  type(verify->codeField(), QString::fromStdString(code));
  verify->verifyButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen_->flow().step() == AuthStep::signIn; }));
  EXPECT_EQ(session().currentUser(), nullptr);  // confirming signs nobody in

  submitSignIn(QStringLiteral("nora.quill@example.test"), QStringLiteral("Wrong-password-1"));
  auto* signIn = current<brenk::SignInForm>(*screen_);
  ASSERT_TRUE(signIn);
  EXPECT_EQ(signIn->errorBanner()->message(), QStringLiteral("Incorrect username or password."));
  // A wrong password must not offer the confirm link, which is meant for accounts not yet
  // confirmed. isVisibleTo asks whether the link itself is hidden within the form, whatever the
  // state of the window.
  EXPECT_FALSE(signIn->confirmLink()->isVisibleTo(signIn));

  // The different capitals still reach the account, which is stored under the lower-case name.
  submitSignIn(QStringLiteral("Nora.Quill@example.test"), QString::fromLatin1(kPassword));
  ASSERT_TRUE(waitUntil([&] { return !navigations_.isEmpty(); }));
  EXPECT_EQ(navigations_, QStringList{QStringLiteral("/dashboard")});
  ASSERT_TRUE(session().currentUser());
  EXPECT_EQ(session().currentUser()->firstName, QStringLiteral("Nora"));
  // The stored number is the au code joined to the digits left after the dropped letter: +61 and
  // 412345678.
  EXPECT_EQ(session().currentUser()->telephone, QStringLiteral("+61412345678"));
  EXPECT_EQ(session().currentUser()->postCode, QStringLiteral("2000"));
  auto* waiting = screen_->frame()->stepView()->findChild<QLabel*>(QStringLiteral("waitingText"));
  ASSERT_TRUE(waiting);
  EXPECT_EQ(waiting->text(), QStringLiteral("Welcome! Taking you to dashboard..."));

  // Still on "/login" two seconds later: the fallback goes on once more; once left, it does not.
  EXPECT_TRUE(screen_->fallbackPending());
  // The first path is already in the list, so a size of two means the fallback has fired. The
  // four-second limit leaves room for its two-second delay.
  ASSERT_TRUE(waitUntil([&] { return navigations_.size() == 2; }, std::chrono::seconds(4)));
  location_ = QStringLiteral("/dashboard");
}

namespace {

// The waiting text the page shows, if any (a replaced view is hidden until it is deleted).
QString shownWaitingText(LoginScreen& screen) {
  for (QLabel* label : screen.findChildren<QLabel*>(QStringLiteral("waitingText"))) {
    if (label->isVisibleTo(&screen)) return label->text();
  }
  // A null string stands for no visible waiting label, which keeps that case apart from any real
  // text.
  return {};
}

}  // namespace

TEST_F(SignInScreensTest, APageHiddenOnSignInBuildsNoWaitingViewUntilItShowsAgain) {
  addPoolUser("hidden@example.test", {{"given_name", "Ida"}});
  addServiceUser("u-hidden", "hidden@example.test");
  // As the router does: once the user is signed in the next page takes this one's place, before
  // the page itself hears of the change.
  const brenk::ProviderSubscription router =
      container().listen(brenk::authControllerProvider, screen_.get(), [this](const auto& state) {
        // Loading states and a signed-out result are passed over. Only a finished state that holds
        // a user hides the page.
        if (!state.isLoading() && state.valueOrNull() && *state.valueOrNull()) screen_->hide();
      });
  submitSignIn(QStringLiteral("hidden@example.test"), QString::fromLatin1(kPassword));
  // Waits on the session and not on a navigation, because the hidden page is expected to ask for
  // none.
  ASSERT_TRUE(waitUntil([&] { return session().currentUser() && !session().state().isLoading(); }));
  ASSERT_TRUE(screen_->isHidden());
  // Whatever the change queued has run by the time this turn comes.
  bool turned = false;
  QTimer::singleShot(0, [&] { turned = true; });
  ASSERT_TRUE(waitUntil([&] { return turned; }));
  // The label can be read although the whole page is hidden, since visibility is asked relative to
  // the page. The old text shows that the view was not rebuilt for the signed-in user.
  EXPECT_EQ(shownWaitingText(*screen_), QStringLiteral("Loading your account..."));
  EXPECT_TRUE(navigations_.isEmpty());
  EXPECT_FALSE(screen_->fallbackPending());

  // Shown again (the router came back to it), the page shows the signed-in user's view and goes on.
  screen_->show();
  // Checked straight after show() with no wait, so the view must be brought up to date while the
  // page is being shown.
  EXPECT_EQ(shownWaitingText(*screen_), QStringLiteral("Welcome! Taking you to dashboard..."));
  ASSERT_TRUE(waitUntil([&] { return !navigations_.isEmpty(); }));
  EXPECT_EQ(navigations_, QStringList{QStringLiteral("/dashboard")});
}

TEST_F(SignInScreensTest, TheWaitingViewChangesItsTextInPlaceAsTheAccountLoads) {
  addPoolUser("waiting@example.test", {{"given_name", "Wes"}});
  addServiceUser("u-waiting", "waiting@example.test");
  // The label the page shows as the user record arrives (the page hears of it after this).
  QPointer<QLabel> loadingLabel;
  // The text is copied on arrival because the same label will read differently by the time the
  // test checks it.
  QString loadingText;
  const brenk::ProviderSubscription arrival =
      container().listen(brenk::authControllerProvider, screen_.get(), [&](const auto& state) {
        // Only the first moments with a loaded user matter here. Earlier states, still loading or
        // without a user, would record a label too soon.
        if (state.isLoading() || !state.valueOrNull() || !*state.valueOrNull()) return;
        for (QLabel* label : screen_->findChildren<QLabel*>(QStringLiteral("waitingText"))) {
          if (label->isVisibleTo(screen_.get())) loadingLabel = label;
        }
        if (loadingLabel) loadingText = loadingLabel->text();
      });
  submitSignIn(QStringLiteral("waiting@example.test"), QString::fromLatin1(kPassword));
  ASSERT_TRUE(waitUntil([&] { return !navigations_.isEmpty(); }));
  EXPECT_EQ(loadingText, QStringLiteral("Loading your account..."));
  ASSERT_TRUE(loadingLabel);
  EXPECT_EQ(loadingLabel->text(), QStringLiteral("Welcome! Taking you to dashboard..."));
  EXPECT_TRUE(loadingLabel->isVisibleTo(screen_.get()));
  EXPECT_EQ(shownWaitingText(*screen_), loadingLabel->text());
}

TEST_F(SignInScreensTest, TheSignUpPageCountsAFinishedSignUpThroughTheAnalyticsService) {
  // Created before the page, so whatever the sign-up logs from here on is in the buffer.
  testsupport::ScopedLogBuffer log;
  SignupScreen page(auth_.get());
  page.resize(1200, 900);
  page.show();
  CustomSignUpForm* form = page.form();
  type(form->firstNameField(), QStringLiteral("Nora"));
  type(form->lastNameField(), QStringLiteral("Quill"));
  type(form->emailField(), QStringLiteral("nora.quill@example.test"));
  QTest::keyClicks(form->phoneField()->numberEdit(), QStringLiteral("412345678"));
  QComboBox* country = form->countrySelector();
  const int au = country->findText(QStringLiteral("Australia"));
  ASSERT_GE(au, 0);
  country->setCurrentIndex(au);
  emit country->activated(au);
  type(form->postcodeField(), QStringLiteral("2000"));
  type(form->passwordField(), QString::fromLatin1(kPassword));
  type(form->confirmPasswordField(), QString::fromLatin1(kPassword));
  form->createButton()->click();
  ASSERT_TRUE(waitUntil([&] { return form->verificationForm() != nullptr; }));
  // Reads the buffer afresh on each call and keeps the records whose message starts with the
  // prefix. rfind with position 0 can match only at the start, and the default text lets a record
  // without a message be skipped instead of throwing.
  const auto analytics = [&] {
    std::vector<brenk::Json> out;
    for (const auto& r : log->bufferedRecords()) {
      if (r.value("message", std::string()).rfind("Analytics: ", 0) == 0) out.push_back(r);
    }
    return out;
  };
  EXPECT_TRUE(analytics().empty());  // nothing is counted before the account is confirmed

  VerificationForm* verify = form->verificationForm();
  type(verify->codeField(), QString::fromStdString(standin().identity().lastCode("nora.quill@example.test")));
  verify->verifyButton()->click();
  // One confirmed sign-up gives two records, first the sign-up and then the conversion, so the
  // wait is for both before either is read.
  ASSERT_TRUE(waitUntil([&] { return analytics().size() == 2u; }));
  const auto records = analytics();
  EXPECT_EQ(records[0].at("message"), "Analytics: sign_up tracked");
  EXPECT_EQ(records[0].at("event"), "sign_up");
  EXPECT_EQ(records[0].at("method"), "cognito");
  EXPECT_EQ(records[0].at("prop_user_id"), "nora.quill@example.test");
  EXPECT_EQ(records[1].at("message"), "Analytics: conversion tracked");
  EXPECT_EQ(records[1].at("event"), "conversion");
  EXPECT_EQ(records[1].at("conversion_type"), "sign_up");
  EXPECT_EQ(records[1].at("send_to"), brenk::build_settings::kAdsConversionTarget);
}

TEST_F(SignInScreensTest, UnconfirmedAccountIsToldSoAndConfirmsWithANewCode) {
  // The last argument leaves the account unconfirmed, so the right password is still refused.
  standin().identity().addUser("late@example.test", kPassword, brenk::Json::object(), false);
  submitSignIn(QStringLiteral("late@example.test"), QString::fromLatin1(kPassword));
  auto* signIn = current<brenk::SignInForm>(*screen_);
  ASSERT_TRUE(signIn);
  EXPECT_EQ(signIn->errorBanner()->message(), QStringLiteral("User is not confirmed."));
  ASSERT_TRUE(signIn->confirmLink()->isVisibleTo(signIn));
  signIn->confirmLink()->click();
  ASSERT_TRUE(waitUntil([&] { return screen_->flow().step() == AuthStep::confirmSignUp; }));

  auto* confirm = qobject_cast<CustomConfirmSignUpForm*>(screen_->frame()->stepView());
  ASSERT_TRUE(confirm);
  // The address comes over from the sign-in attempt and is read-only, so the code is confirmed for
  // the account that was just refused.
  EXPECT_EQ(confirm->emailField()->text(), QStringLiteral("late@example.test"));
  EXPECT_TRUE(confirm->emailField()->lineEdit()->isReadOnly());
  // A 5-character code is refused before any request.
  const size_t before = poolCalls("ConfirmSignUp").size();
  type(confirm->codeField(), QStringLiteral("12345"));
  confirm->confirmButton()->click();
  EXPECT_EQ(confirm->codeField()->error(), QStringLiteral("Code must be 6 digits"));
  EXPECT_EQ(poolCalls("ConfirmSignUp").size(), before);

  type(confirm->codeField(), QString::fromStdString(standin().identity().lastCode("late@example.test")));
  confirm->confirmButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen_->flow().step() == AuthStep::signIn; }));
  submitSignIn(QStringLiteral("late@example.test"), QString::fromLatin1(kPassword));
  EXPECT_TRUE(waitUntil([&] { return !navigations_.isEmpty(); }));
}

TEST_F(SignInScreensTest, ConfirmFormSendsTheUserNameInLowerCaseAndGoesBackToSignUp) {
  standin().identity().addUser("caps@example.test", kPassword, brenk::Json::object(), false);
  screen_->flow().setUsername(QStringLiteral("  Caps@Example.TEST"));
  screen_->flow().setStep(AuthStep::confirmSignUp);
  auto* confirm = qobject_cast<CustomConfirmSignUpForm*>(screen_->frame()->stepView());
  ASSERT_TRUE(confirm);
  // The spy has to exist before the click, or the toast could be missed. In each recorded signal,
  // argument 0 is the kind and argument 1 the text.
  QSignalSpy toasts(&ToastCenter::instance(), &ToastCenter::toastShown);
  confirm->resendButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toasts.size() == 1; }));
  EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("Verification code resent successfully"));
  EXPECT_EQ(toasts[0][0].value<ToastKind>(), ToastKind::success);
  const auto resends = poolCalls("ResendConfirmationCode");
  ASSERT_EQ(resends.size(), 1u);
  EXPECT_EQ(resends[0].jsonBody()["Username"], "caps@example.test");

  // The e-mail field holds the name as given; its blanks fail the pattern check.
  confirm->confirmButton()->click();
  EXPECT_EQ(confirm->emailField()->error(), QStringLiteral("Enter a valid email address"));
  confirm->backLink()->click();
  EXPECT_EQ(screen_->flow().step(), AuthStep::signUp);
}

TEST_F(SignInScreensTest, SignUpFormShowsEveryFieldProblemAndSendsNothing) {
  screen_->flow().setStep(AuthStep::signUp);
  auto* form = qobject_cast<CustomSignUpForm*>(screen_->frame()->stepView());
  ASSERT_TRUE(form);
  // Seven digits and seven password characters are each one short of the minimum of eight. The
  // other fields stay empty, so one click brings up every kind of refusal.
  QTest::keyClicks(form->phoneField()->numberEdit(), QStringLiteral("1234567"));
  type(form->passwordField(), QStringLiteral("1234567"));
  form->createButton()->click();
  EXPECT_EQ(form->emailField()->error(), QStringLiteral("Email is required"));
  EXPECT_EQ(form->phoneField()->error(), QStringLiteral("Enter a valid phone number"));
  EXPECT_EQ(form->countryError(), QStringLiteral("Country is required"));
  EXPECT_EQ(form->postcodeField()->error(), QStringLiteral("Postcode is required"));
  EXPECT_EQ(form->passwordField()->error(), QStringLiteral("Password must be at least 8 characters"));
  EXPECT_EQ(form->confirmPasswordField()->error(), QStringLiteral("Please confirm your password"));
  // An empty first name is accepted, in line with the attributes, which leave blank names out.
  EXPECT_EQ(form->firstNameField()->error(), std::nullopt);
  // Lets the event loop run for a while, so a request that had been queued by mistake would be
  // recorded before the check for none.
  testsupport::processEventsFor(std::chrono::milliseconds(50));
  EXPECT_TRUE(poolCalls("SignUp").empty());

  // A calling code chosen by hand after the country is the one sent; a later country replaces it.
  form->selectCountry(brenk::Country::nz);
  EXPECT_EQ(form->selectedCallingCode(), brenk::CountryCallingCode::nz);
  QComboBox* codes = form->phoneField()->codeSelector();
  const int uk = codes->findText(QStringLiteral("+44"));
  codes->setCurrentIndex(uk);
  // As with the country, the choice made by hand is signalled explicitly, because setting the
  // index alone does not count as one.
  emit codes->activated(uk);
  EXPECT_EQ(form->selectedCallingCode(), brenk::CountryCallingCode::uk);
  form->selectCountry(brenk::Country::us);
  EXPECT_EQ(form->selectedCallingCode(), brenk::CountryCallingCode::us);

  // A pool refusal is shown as its text in the error box, with everything typed kept.
  addPoolUser(kAnn, brenk::Json::object());
  type(form->emailField(), QString::fromLatin1(kAnn));
  // Removing the seven digits is enough to clear the phone problem, since an empty number is
  // allowed. The two blanks in the postcode likewise pass its required check.
  form->phoneField()->numberEdit()->clear();
  type(form->postcodeField(), QStringLiteral("  "));
  type(form->passwordField(), QString::fromLatin1(kPassword));
  type(form->confirmPasswordField(), QString::fromLatin1(kPassword));
  form->createButton()->click();
  ASSERT_TRUE(waitUntil([&] { return form->errorBanner()->message().has_value(); }));
  EXPECT_EQ(form->errorBanner()->message(), QStringLiteral("An account with the given email already exists."));
  EXPECT_EQ(form->emailField()->text(), QString::fromLatin1(kAnn));
  // A refused sign-up must not move on to asking for a code.
  EXPECT_FALSE(form->verificationForm());
}

TEST_F(SignInScreensTest, ForgottenPasswordIsResetWithTheMailedCode) {
  addPoolUser(kAnn, brenk::Json::object());
  auto* signIn = current<brenk::SignInForm>(*screen_);
  ASSERT_TRUE(signIn);
  type(signIn->emailField(), QString::fromLatin1(kAnn));
  signIn->forgotButton()->click();
  ASSERT_EQ(screen_->flow().step(), AuthStep::resetPassword);
  auto* reset = current<brenk::ResetPasswordForm>(*screen_);
  ASSERT_TRUE(reset);
  // The address typed on the sign-in form is carried into the reset form, so it need not be typed
  // again.
  EXPECT_EQ(reset->emailField()->text(), QString::fromLatin1(kAnn));
  reset->sendButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen_->flow().step() == AuthStep::confirmResetPassword; }));

  auto* confirm = current<brenk::ConfirmResetPasswordForm>(*screen_);
  ASSERT_TRUE(confirm);
  type(confirm->codeField(), QString::fromStdString(standin().identity().lastCode(kAnn)));
  type(confirm->passwordField(), QStringLiteral("Another-horse-7"));
  // Differs from the new password in the last character only, so the form has to refuse it and
  // stay open. Correcting this one field is then enough, as the code and password already typed
  // are kept.
  type(confirm->confirmField(), QStringLiteral("Another-horse-8"));
  confirm->submitButton()->click();
  EXPECT_EQ(confirm->confirmField()->error(), QStringLiteral("Passwords do not match"));
  type(confirm->confirmField(), QStringLiteral("Another-horse-7"));
  confirm->submitButton()->click();
  ASSERT_TRUE(waitUntil([&] { return screen_->flow().step() == AuthStep::signIn; }));

  // Signing in with the new password shows that the pool really took the change, not just that the
  // form went back to its first step.
  submitSignIn(QString::fromLatin1(kAnn), QStringLiteral("Another-horse-7"));
  EXPECT_TRUE(waitUntil([&] { return !navigations_.isEmpty(); }));
}
