#include "brenk_common/platform/cognito/cognito_auth.h"

#include <gtest/gtest.h>

#include <set>

#include <QSignalSpy>

#include "brenk_common/platform/cognito/auth_error.h"
#include "brenk_common/platform/secure_store/in_memory_secure_store.h"
#include "brenk_common/utils/json.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/demo_seed.h"

namespace {

using brenk::AuthError;
using brenk::AuthErrorKind;
using brenk::CognitoAuth;
using testsupport::runSync;

const QString kEmail = QStringLiteral("ada@example.test");
const QString kPassword = QStringLiteral("Correct-horse-9");

class NoBrowser final : public brenk::BrowserLauncher {
 public:
  // False tells the client that no browser could be opened; the tests here sign in with a password
  // and do not need one.
  bool openUrl(const QUrl&) override { return false; }
};

// Turns a thrown AuthError into its kind so that a refusal can be compared in one line. A call
// that succeeds fails the test through ADD_FAILURE, and the Service returned after it only
// completes the function. Exceptions of other types pass through to the test.
AuthErrorKind kindOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const AuthError& e) {
    return e.kind();
  }
  ADD_FAILURE() << "no AuthError";
  return AuthErrorKind::Service;
}

// Holds what a client borrows by plain pointer: the store, the browser and the clock. They are
// members, so they outlive the clients that the tests keep as locals.
class CognitoAuthTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    // Starts at the real time and then stands still until a test moves it, so a slow run cannot
    // bring tokens closer to their expiry.
    clock_ = std::make_shared<testsupport::FakeClock>(brenk::DateTime::now().toUtc());
    standin().identity().addUser(kEmail.toStdString(), kPassword.toStdString(),
                                 {{"given_name", "Ada"}, {"family_name", "Lovelace"}}, true, {"brenk_admin"});
  }

  // Takes the built-in configuration and replaces just the three addresses, so the pool and client
  // values stay the ones the program is built with.
  CognitoAuth::Settings settings() const {
    brenk::ConfigValues config = brenk::Config::buildSettings();
    config.userPoolEndpoint = url(QStringLiteral("/cognito-idp"));
    config.identityEndpoint = url(QStringLiteral("/cognito-identity"));
    config.hostedUiDomain = url(QStringLiteral("/hosted-ui"));
    return CognitoAuth::settingsFromConfig(config);
  }

  // Without an argument, clients share store_, which is how a second one can restore the first
  // one's session. A test that needs an independent client passes a store of its own, which must
  // outlive that client.
  std::unique_ptr<CognitoAuth> makeAuth(brenk::InMemorySecureStore* store = nullptr) {
    return std::make_unique<CognitoAuth>(settings(), store ? store : &store_, &browser_, nullptr, clock_.get());
  }

  // Requests to the user-pool API with the given operation.
  std::vector<standin::RecordedRequest> calls(const std::string& operation) {
    std::vector<standin::RecordedRequest> out;
    for (const auto& r : standin().requests("POST", "/cognito-idp")) {
      // All user-pool operations are posted to one path and differ in this header, so the path
      // alone could not separate InitiateAuth from RespondToAuthChallenge.
      if (r.header("X-Amz-Target") == "AWSCognitoIdentityProviderService." + operation) out.push_back(r);
    }
    return out;
  }

  std::shared_ptr<testsupport::FakeClock> clock_;
  brenk::InMemorySecureStore store_;
  NoBrowser browser_;
};

TEST_F(CognitoAuthTest, SignInKeepsTheSessionRefreshesAndSignsOut) {
  auto auth = makeAuth();
  QSignalSpy events(auth.get(), &CognitoAuth::authEvent);
  runSync(auth->signIn(kEmail, kPassword));
  // takeFirst also removes the event. The next takeFirst, after the sign-out, therefore finds
  // SIGNED_OUT only if the refresh in between announced nothing.
  EXPECT_EQ(events.takeFirst().at(0).toString(), QStringLiteral("SIGNED_IN"));

  // The password itself never travels during sign-in.
  for (const auto& r : standin().requests()) EXPECT_EQ(r.body.find(kPassword.toStdString()), std::string::npos);
  // The size is asserted first because the next line reads element 0.
  ASSERT_EQ(calls("InitiateAuth").size(), 1u);
  EXPECT_EQ(calls("InitiateAuth")[0].jsonBody()["AuthFlow"], "USER_SRP_AUTH");
  EXPECT_EQ(calls("RespondToAuthChallenge")[0].jsonBody()["ChallengeName"], "PASSWORD_VERIFIER");

  const brenk::CognitoTokens first = runSync(auth->tokens());
  const auto claims = brenk::jwt::payload(first.idToken);
  EXPECT_EQ(claims["email"], kEmail.toStdString());
  EXPECT_EQ(claims["cognito:groups"], brenk::Json::array({"brenk_admin"}));
  const auto user = runSync(auth->currentUser());
  // The user's id is the token's sub claim, not the email address used to sign in.
  EXPECT_EQ(user.userId.toStdString(), claims["sub"].get<std::string>());
  const auto attributes = runSync(auth->userAttributes());
  EXPECT_TRUE(attributes.contains({QStringLiteral("given_name"), QStringLiteral("Ada")}));
  EXPECT_TRUE(attributes.contains({QStringLiteral("email"), kEmail}));

  // Stored in the secure store with its version entry.
  EXPECT_EQ(store_.entries().value(QStringLiteral("version")), QStringLiteral("v1"));
  EXPECT_TRUE(store_.entries().value(QStringLiteral("session")).contains(first.refreshToken));

  // Good tokens are handed out as they are; near their expiry they are refreshed.
  runSync(auth->tokens());
  EXPECT_TRUE(calls("InitiateAuth").size() == 1u);
  // Moves the clock 3400 seconds on, which leaves 200 of an hour: the tokens are still valid, but
  // close enough to their end that the next request has to renew them.
  clock_->advanceSeconds(3600 - 200);
  const brenk::CognitoTokens second = runSync(auth->tokens());
  ASSERT_EQ(calls("InitiateAuth").size(), 2u);
  // The renewal uses the stored refresh token; a second USER_SRP_AUTH would mean that the password
  // was needed again.
  EXPECT_EQ(calls("InitiateAuth")[1].jsonBody()["AuthFlow"], "REFRESH_TOKEN_AUTH");
  EXPECT_NE(second.accessToken, first.accessToken);
  // The refresh token carries over while the access token changes, so it must still be in the
  // session after the refresh has replaced the rest.
  EXPECT_EQ(second.refreshToken, first.refreshToken);

  // A second client on the same store restores the session without asking the service.
  standin().clearRequests();
  // Brings the clock back to the real time; left 3400 seconds ahead, it could make the restored
  // tokens look due for renewal and cause a request.
  clock_->set(brenk::DateTime::now().toUtc());
  auto restored = makeAuth();
  const auto session = runSync(restored->fetchAuthSession());
  EXPECT_TRUE(session.signedIn);
  EXPECT_EQ(session.userPoolTokens().accessToken, second.accessToken);
  // Restoring reads the store alone. The requests were cleared just before, so a single one of any
  // kind would show here.
  EXPECT_TRUE(standin().requests().empty());

  runSync(auth->signOut());
  EXPECT_EQ(events.takeFirst().at(0).toString(), QStringLiteral("SIGNED_OUT"));
  EXPECT_FALSE(store_.entries().contains(QStringLiteral("session")));
  const auto after = runSync(auth->fetchAuthSession());
  EXPECT_FALSE(after.signedIn);
  // A signed-out session is returned as an ordinary value; the error comes only when its tokens
  // are asked for.
  EXPECT_EQ(kindOf([&] { after.userPoolTokens(); }), AuthErrorKind::SignedOut);
}

// The session's listeners (the account's load) hear of a sign-in or sign-out before the
// listeners of the event's own signal (the sign-in page, which makes its step again).
TEST_F(CognitoAuthTest, TheSessionsListenersHearOfAnEventBeforeItsOwnSignal) {
  auto auth = makeAuth();
  QStringList heard;
  QObject::connect(auth.get(), &CognitoAuth::authEvent, [&](const QString& name) { heard << name; });
  QObject::connect(auth.get(), &CognitoAuth::signedIn, [&] { heard << QStringLiteral("signedIn"); });
  QObject::connect(auth.get(), &CognitoAuth::signedOut, [&] { heard << QStringLiteral("signedOut"); });
  runSync(auth->signIn(kEmail, kPassword));
  runSync(auth->signOut());
  // One joined string checks order and number together: a signal sent twice, left out or swapped
  // with its neighbour changes the text.
  EXPECT_EQ(heard.join(QLatin1Char(' ')).toStdString(), "SIGNED_IN signedIn SIGNED_OUT signedOut");
}

TEST_F(CognitoAuthTest, SignInFailuresHaveTheirKinds) {
  // The false leaves this user unconfirmed, unlike the one from SetUp, so the right password still
  // has to be refused.
  standin().identity().addUser("unconfirmed@example.test", kPassword.toStdString(), {}, false);
  struct Case {
    QString email;
    QString password;
    AuthErrorKind kind;
  } cases[] = {
      {kEmail, QStringLiteral("Wrong-password-1"), AuthErrorKind::WrongPassword},
      {QStringLiteral("nobody@example.test"), kPassword, AuthErrorKind::UserNotFound},
      {QStringLiteral("unconfirmed@example.test"), kPassword, AuthErrorKind::UserNotConfirmed},
  };
  auto auth = makeAuth();
  QSignalSpy events(auth.get(), &CognitoAuth::authEvent);
  for (const Case& c : cases) {
    // The client is shared by all cases, so a refused sign-in must also leave it able to report
    // the next refusal correctly.
    EXPECT_EQ(kindOf([&] { runSync(auth->signIn(c.email, c.password)); }), c.kind) << c.email.toStdString();
  }
  // Failures are told to the caller alone: no event is sent, and the client stays signed out.
  EXPECT_TRUE(events.isEmpty());
  EXPECT_FALSE(runSync(auth->fetchAuthSession()).signedIn);

  // No answer at all is a network failure.
  standin().injectFault(standin::FaultKind::Drop, "POST", "/cognito-idp");
  EXPECT_EQ(kindOf([&] { runSync(auth->signIn(kEmail, kPassword)); }), AuthErrorKind::Network);
}

// The numbers a sign-in page prepares go with one sign-in only: a failed try, the try after it
// (prepared again) and a later one with nothing prepared each send a public value of their own.
TEST_F(CognitoAuthTest, APreparedSignInIsUsedByOneSignInOnly) {
  auto auth = makeAuth();
  auth->prepareSignIn();
  auth->prepareSignIn();  // one waits already: kept
  // This failed try uses up the numbers prepared above, although it never led to a session.
  EXPECT_EQ(kindOf([&] { runSync(auth->signIn(kEmail, QStringLiteral("Wrong-password-1"))); }),
            AuthErrorKind::WrongPassword);
  auth->prepareSignIn();
  runSync(auth->signIn(kEmail, kPassword));
  EXPECT_TRUE(runSync(auth->fetchAuthSession()).signedIn);
  runSync(auth->signOut());
  // Nothing was prepared for this one, so the sign-in has to make its own numbers.
  runSync(auth->signIn(kEmail, kPassword));
  EXPECT_TRUE(runSync(auth->fetchAuthSession()).signedIn);
  // A set drops duplicates: if the failed try and the one after it shared a value, three requests
  // would leave only two entries here.
  std::set<std::string> publicValues;
  const auto initiated = calls("InitiateAuth");
  for (const auto& request : initiated) {
    publicValues.insert(brenk::json::parse(request.body)["AuthParameters"]["SRP_A"].get<std::string>());
  }
  EXPECT_EQ(initiated.size(), 3u);
  EXPECT_EQ(publicValues.size(), 3u);
}

TEST_F(CognitoAuthTest, ChangePasswordReplacesTheVerifier) {
  auto auth = makeAuth();
  runSync(auth->signIn(kEmail, kPassword));
  // Both refusals come before the real change, and that change still gives kPassword as the
  // current password, so it also shows that neither refusal altered anything.
  EXPECT_EQ(kindOf([&] { runSync(auth->updatePassword(QStringLiteral("Not-the-password-1"), QStringLiteral("New-password-22"))); }),
            AuthErrorKind::WrongPassword);
  EXPECT_EQ(kindOf([&] { runSync(auth->updatePassword(kPassword, QStringLiteral("short"))); }),
            AuthErrorKind::InvalidPassword);
  runSync(auth->updatePassword(kPassword, QStringLiteral("New-password-22")));

  auto other = makeAuth(new brenk::InMemorySecureStore);  // leaked on purpose: lives to the end of the test
  // The old password is tried from a client with a separate store, so that the answer comes from
  // the service and not from the session kept in store_.
  EXPECT_EQ(kindOf([&] { runSync(other->signIn(kEmail, kPassword)); }), AuthErrorKind::WrongPassword);
  runSync(other->signIn(kEmail, QStringLiteral("New-password-22")));
  const auto record = standin().identity().userRecord(kEmail.toStdString());
  ASSERT_TRUE(record);
  // Looks through the whole record as text, so the new password would be found under whatever
  // field it had been kept.
  EXPECT_EQ(record->dump().find("New-password-22"), std::string::npos);
}

TEST_F(CognitoAuthTest, SignUpConfirmResendAndReset) {
  const QString email = QStringLiteral("new.user@example.test");
  // The two spaces in front and the one at the end belong to the password; sign-up and the later
  // sign-in are given the same string.
  const QString password = QStringLiteral("  Spaces kept 1 ");
  auto auth = makeAuth();
  const auto result = runSync(auth->signUp(email, password,
                                           {{QStringLiteral("email"), email},
                                            {QStringLiteral("given_name"), QStringLiteral("New")},
                                            {CognitoAuth::customAttribute(QStringLiteral("postCode")), QStringLiteral("2000")}}));
  EXPECT_FALSE(result.userConfirmed);
  EXPECT_EQ(result.delivery.medium, QStringLiteral("EMAIL"));
  const auto record = standin().identity().userRecord(email.toStdString());
  ASSERT_TRUE(record);
  EXPECT_EQ(record->dump().find(password.toStdString()), std::string::npos);  // only the verifier is kept
  // customAttribute put the prefix in front: postCode was passed in and custom:postCode is what
  // the service keeps.
  EXPECT_EQ((*record)["attributes"]["custom:postCode"], "2000");

  EXPECT_EQ(kindOf([&] { runSync(auth->signUp(email, password, {})); }), AuthErrorKind::UsernameExists);
  EXPECT_EQ(kindOf([&] { runSync(auth->signIn(email, password)); }), AuthErrorKind::UserNotConfirmed);
  // Seven characters with a letter at the end can never equal a code of six, so this refusal does
  // not depend on which code was drawn.
  EXPECT_EQ(kindOf([&] { runSync(auth->confirmSignUp(email, QStringLiteral("000000x"))); }), AuthErrorKind::CodeMismatch);

  // Read before the resend, because lastCode gives the newest code and the first would be lost.
  const std::string firstCode = standin().identity().lastCode(email.toStdString());
  runSync(auth->resendSignUpCode(email));
  const std::string code = standin().identity().lastCode(email.toStdString());
  ASSERT_EQ(code.size(), 6u);
  // Two codes may happen to be equal, and the first would then be accepted; the check that a
  // resend replaces the old code runs only when they differ.
  if (code != firstCode) {
    EXPECT_EQ(kindOf([&] { runSync(auth->confirmSignUp(email, QString::fromStdString(firstCode))); }),
              AuthErrorKind::CodeMismatch);
  }
  runSync(auth->confirmSignUp(email, QString::fromStdString(code)));
  // A confirmed user has no sign-up left to confirm, so asking for another code is refused as a
  // wrong parameter.
  EXPECT_EQ(kindOf([&] { runSync(auth->resendSignUpCode(email)); }), AuthErrorKind::InvalidParameter);
  runSync(auth->signIn(email, password));

  // Password reset with the mailed code.
  runSync(auth->resetPassword(email));
  const QString resetCode = QString::fromStdString(standin().identity().lastCode(email.toStdString()));
  // The wrong code must not use up the reset: the mailed one is still accepted on the next call.
  EXPECT_EQ(kindOf([&] { runSync(auth->confirmResetPassword(email, QStringLiteral("999999x"), QStringLiteral("Reset-password-3"))); }),
            AuthErrorKind::CodeMismatch);
  runSync(auth->confirmResetPassword(email, resetCode, QStringLiteral("Reset-password-3")));
  runSync(auth->signIn(email, QStringLiteral("Reset-password-3")));
  EXPECT_EQ(kindOf([&] { runSync(auth->resetPassword(QStringLiteral("nobody@example.test"))); }), AuthErrorKind::UserNotFound);
}

// Three callers ask for tokens while a renewal is needed, and one request must serve them all.
TEST_F(CognitoAuthTest, OverlappingTokenRequestsShareOneRefresh) {
  auto auth = makeAuth();
  runSync(auth->signIn(kEmail, kPassword));
  clock_->advanceSeconds(3600);
  // Removes the sign-in's own InitiateAuth from the record, so that the count below is that of the
  // refreshes alone.
  standin().clearRequests();
  // Holds the first answer back for 200 milliseconds, which keeps the refresh under way while the
  // other callers arrive.
  standin().injectFault(standin::FaultKind::Delay, "POST", "/cognito-idp", 1, std::chrono::milliseconds(200));
  // A QCoro task runs on creation up to its first wait, so all three calls have begun before
  // runSync waits for the first. Running each to its end before starting the next would not make
  // them overlap.
  auto first = auth->tokens();
  auto second = auth->tokens();
  auto forced = auth->fetchAuthSession(true);
  // Tasks can be moved but not copied, so each is handed over to runSync.
  const auto a = runSync(std::move(first));
  const auto b = runSync(std::move(second));
  const auto c = runSync(std::move(forced));
  EXPECT_EQ(calls("InitiateAuth").size(), 1u);
  EXPECT_EQ(a, b);
  // The forced call joins the refresh already under way and does not start another of its own.
  EXPECT_EQ(c.userPoolTokens(), a);
}

TEST_F(CognitoAuthTest, RevokedRefreshTokenEndsTheSession) {
  // Declared before the client that uses it, so it is destroyed after that client.
  brenk::InMemorySecureStore otherStore;
  auto here = makeAuth();
  auto elsewhere = makeAuth(&otherStore);
  runSync(here->signIn(kEmail, kPassword));
  runSync(elsewhere->signIn(kEmail, kPassword));
  runSync(elsewhere->signOut(true));  // revokes every token of the user

  // Created after the sign-in, so SIGNED_IN is not among its events and the size of 1 counts the
  // expiry alone.
  QSignalSpy events(here.get(), &CognitoAuth::authEvent);
  // By the clock the local tokens are still good, so only a forced refresh asks the service and
  // learns of the revocation. That refusal gives a signed-out session, not an exception.
  const auto session = runSync(here->fetchAuthSession(true));
  EXPECT_FALSE(session.signedIn);
  EXPECT_EQ(kindOf([&] { session.userPoolTokens(); }), AuthErrorKind::SignedOut);
  ASSERT_EQ(events.size(), 1);
  EXPECT_EQ(events.at(0).at(0).toString(), QStringLiteral("SESSION_EXPIRED"));
  // The stored session has to go as well, or the next start would restore tokens that the service
  // no longer accepts.
  EXPECT_FALSE(store_.entries().contains(QStringLiteral("session")));
}

TEST_F(CognitoAuthTest, StorageCredentialsAreFetchedOnceAndCached) {
  auto auth = makeAuth();
  // Asked before any sign-in, this must fail without reaching the identity service; the request
  // count of 2 further down would include it.
  EXPECT_EQ(kindOf([&] { runSync(auth->awsCredentials()); }), AuthErrorKind::SignedOut);
  runSync(auth->signIn(kEmail, kPassword));
  // Both calls are started before either is waited for, so the second has to share the fetch of
  // the first.
  auto first = auth->awsCredentials();
  auto overlapping = auth->awsCredentials();
  const auto credentials = runSync(std::move(first));
  EXPECT_EQ(runSync(std::move(overlapping)).accessKeyId, credentials.accessKeyId);
  EXPECT_EQ(standin().identity().secretKeyFor(credentials.accessKeyId.toStdString()), credentials.secretKey.toStdString());
  EXPECT_TRUE(credentials.identityId.startsWith(QStringLiteral("ap-southeast-2:")));
  EXPECT_EQ(store_.entries().value(QStringLiteral("identityId")), credentials.identityId);
  // This third request is answered from the cache, as the count on the next line confirms.
  EXPECT_EQ(runSync(auth->awsCredentials()).accessKeyId, credentials.accessKeyId);
  EXPECT_EQ(standin().requests("POST", "/cognito-identity").size(), 2u);  // GetId, GetCredentialsForIdentity
  const auto getId = standin().requests("POST", "/cognito-identity")[0].jsonBody();
  // The login is listed under the user pool's provider name, host and pool id joined by a slash,
  // and that name is the key the identity service looks the token up by.
  EXPECT_TRUE(getId["Logins"].contains("cognito-idp.ap-southeast-2.amazonaws.com/ap-southeast-2_kestrova"));

  // Near their expiry they are fetched again, for the same identity.
  clock_->advanceSeconds(3600 - 60);
  const auto renewed = runSync(auth->awsCredentials());
  EXPECT_NE(renewed.accessKeyId, credentials.accessKeyId);
  // New keys but the same identity: a changed identity would be another user to whatever is kept
  // under it.
  EXPECT_EQ(renewed.identityId, credentials.identityId);
}

TEST_F(CognitoAuthTest, DeletingTheAccountSignsOut) {
  auto auth = makeAuth();
  runSync(auth->signIn(kEmail, kPassword));
  // Watches from after the sign-in; deletion must announce the sign-out exactly once.
  QSignalSpy signedOut(auth.get(), &CognitoAuth::signedOut);
  runSync(auth->deleteUser());
  EXPECT_EQ(signedOut.size(), 1);
  EXPECT_FALSE(standin().identity().hasUser(kEmail.toStdString()));
  // UserNotFound and not WrongPassword: the service has lost the account itself, not just this
  // client's session.
  EXPECT_EQ(kindOf([&] { runSync(auth->signIn(kEmail, kPassword)); }), AuthErrorKind::UserNotFound);
}

}  // namespace

namespace {

// Reopening the unnamed namespace in the same source continues the first one, so the fixture above
// can be used here.
TEST_F(CognitoAuthTest, TheDemoAccountSignsIn) {
  standin::seedDemoData(standin());
  // Address and password are read from the server's options, so the test follows them if they
  // change; the seeding has to come first, as it provides the account.
  const auto& options = standin().options();
  auto auth = makeAuth();
  runSync(auth->signIn(QString::fromStdString(options.demoEmail), QString::fromStdString(options.demoPassword)));
  const auto attributes = runSync(auth->userAttributes());
  EXPECT_TRUE(attributes.contains({QStringLiteral("given_name"), QStringLiteral("Demo")}));
}

}  // namespace
