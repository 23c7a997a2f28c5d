/*
 * Keeps the sign-in step in line with what the sign-in client does. Operations await the client
 * and, apart from resending a code, then set the step; the client's own signals move it too, so an
 * expired session brings the flow back to signIn. All step changes go through setStep(), which
 * announces them. The user name is held between steps, because confirming a password reset reads
 * it from here.
 */
#include "brenk_common/services/sign_in_flow.h"

#include "brenk_common/error/errors.h"

namespace brenk {

QString toString(AuthStep step) {
  switch (step) {
    case AuthStep::signIn: return QStringLiteral("AuthStep.signIn");
    case AuthStep::signUp: return QStringLiteral("AuthStep.signUp");
    case AuthStep::confirmSignUp: return QStringLiteral("AuthStep.confirmSignUp");
    case AuthStep::resetPassword: return QStringLiteral("AuthStep.resetPassword");
    case AuthStep::confirmResetPassword: return QStringLiteral("AuthStep.confirmResetPassword");
    case AuthStep::signedIn: return QStringLiteral("AuthStep.signedIn");
  }
  return QStringLiteral("AuthStep.signIn");
}

SignInFlow::SignInFlow(QPointer<CognitoAuth> client, QObject* parent) : QObject(parent), client_(std::move(client)) {
  // With a null client the flow still holds a step and a name, and the operations throw from
  // requireClient(). Passing this as the context ends the connections when the flow is destroyed.
  if (client_) {
    connect(client_, &CognitoAuth::signedIn, this, [this] { setStep(AuthStep::signedIn); });
    connect(client_, &CognitoAuth::signedOut, this, [this] { setStep(AuthStep::signIn); });
    connect(client_, &CognitoAuth::sessionExpired, this, [this] { setStep(AuthStep::signIn); });
  }
}

void SignInFlow::setStep(AuthStep step) {
  // A sign-in can set signedIn twice, from the client's signal and after the await; this test
  // keeps that to one emission. step_ is written before the emit so that handlers read the new
  // step.
  if (step == step_) return;
  step_ = step;
  emit stepChanged(step);
}

CognitoAuth& SignInFlow::requireClient() const {
  if (!client_) throw StateError(QStringLiteral("No sign-in client is configured"));
  return *client_;
}

void SignInFlow::prepareSignIn() {
  if (client_ && step_ == AuthStep::signIn) client_->prepareSignIn();
}

QCoro::Task<> SignInFlow::signIn(QString username, QString password) {
  CognitoAuth& client = requireClient();
  QPointer<SignInFlow> self(this);
  // Stored before the attempt, so the name is still held after a failure.
  username_ = username;
  try {
    co_await client.signIn(username, password);
  } catch (...) {
    // The flow may have been destroyed during the await, hence the check of self before using a
    // member.
    if (self) prepareSignIn();
    throw;
  }
  if (self) setStep(AuthStep::signedIn);
}

QCoro::Task<> SignInFlow::signInWithHostedUi() {
  CognitoAuth& client = requireClient();
  QPointer<SignInFlow> self(this);
  co_await client.signInWithHostedUi();
  if (self) setStep(AuthStep::signedIn);
}

QCoro::Task<SignUpResult> SignInFlow::signUp(QString username, QString password, UserAttributes attributes) {
  CognitoAuth& client = requireClient();
  QPointer<SignInFlow> self(this);
  const SignUpResult result = co_await client.signUp(username, password, attributes);
  if (self) {
    // The name goes first, so a stepChanged handler can already read it through username().
    username_ = username;
    setStep(result.userConfirmed ? AuthStep::signIn : AuthStep::confirmSignUp);
  }
  co_return SignUpResult(result);
}

QCoro::Task<> SignInFlow::confirmSignUp(QString username, QString code) {
  CognitoAuth& client = requireClient();
  QPointer<SignInFlow> self(this);
  co_await client.confirmSignUp(username, code);
  if (self) setStep(AuthStep::signIn);
}

QCoro::Task<CodeDelivery> SignInFlow::resendSignUpCode(QString username) {
  CognitoAuth& client = requireClient();
  // No member is touched after this await, so no QPointer guard is needed.
  const CodeDelivery delivery = co_await client.resendSignUpCode(username);
  co_return CodeDelivery(delivery);
}

QCoro::Task<> SignInFlow::startConfirmSignUp(QString username) {
  CognitoAuth& client = requireClient();
  QPointer<SignInFlow> self(this);
  co_await client.resendSignUpCode(username);
  // Name and step change only once the code has been sent; a failed send throws at the await and
  // leaves both as they were.
  if (!self) co_return;
  username_ = username;
  setStep(AuthStep::confirmSignUp);
}

QCoro::Task<CodeDelivery> SignInFlow::resetPassword(QString username) {
  CognitoAuth& client = requireClient();
  QPointer<SignInFlow> self(this);
  const CodeDelivery delivery = co_await client.resetPassword(username);
  if (self) {
    username_ = username;
    setStep(AuthStep::confirmResetPassword);
  }
  co_return CodeDelivery(delivery);
}

QCoro::Task<> SignInFlow::confirmResetPassword(QString code, QString newPassword) {
  CognitoAuth& client = requireClient();
  QPointer<SignInFlow> self(this);
  // The name must be held already, for example from resetPassword() or setUsername(). The copy
  // fixes it for this call even if username_ changes during the wait.
  const QString username = username_;
  co_await client.confirmResetPassword(username, code, newPassword);
  if (self) setStep(AuthStep::signIn);
}

}  // namespace brenk
