#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include "brenk_common/platform/cognito/cognito_auth.h"

namespace brenk {

// The steps of signing in that the sign-in screens show, one view each.
enum class AuthStep {
  signIn,
  signUp,
  confirmSignUp,
  resetPassword,
  confirmResetPassword,
  signedIn,
};

// "AuthStep.signIn"
QString toString(AuthStep step);

// The step machine behind the sign-in screens: which step is shown, the user name being worked
// on, and the account operations of the sign-in client, each of which moves the step the way a
// user expects (a sign-up that needs its e-mail confirmed goes on to the confirmation, a reset
// request to entering the code, a confirmed reset back to signing in). Views change the step
// through it and keep no step of their own. Every operation raises the sign-in client's
// failure unchanged (an AuthError, whose text is shown as it is).
class SignInFlow : public QObject {
  Q_OBJECT

 public:
  explicit SignInFlow(QPointer<CognitoAuth> client, QObject* parent = nullptr);

  AuthStep step() const { return step_; }
  // Moves to `step`; emits stepChanged when it differs.
  void setStep(AuthStep step);
  // The user name (e-mail) the steps work on.
  const QString& username() const { return username_; }
  void setUsername(const QString& username) { username_ = username; }
  CognitoAuth* client() const { return client_; }

  // Signs in with the password; the step becomes signedIn when the client reports it. After a
  // failed try the next one's first numbers are prepared.
  QCoro::Task<> signIn(QString username, QString password);
  // While the step is signIn, has the client work out the next sign-in's first numbers ahead of it
  // (a view asks when the sign-in form is shown).
  void prepareSignIn();
  // Signs in through the hosted pages in the browser.
  QCoro::Task<> signInWithHostedUi();
  // Creates the account; when the pool wants the e-mail confirmed, holds the user name and
  // moves to confirmSignUp, otherwise back to signIn.
  QCoro::Task<SignUpResult> signUp(QString username, QString password, UserAttributes attributes);
  // Confirms the held (or given) user name with the code and moves to signIn.
  QCoro::Task<> confirmSignUp(QString username, QString code);
  QCoro::Task<CodeDelivery> resendSignUpCode(QString username);
  // For an account that signed in before confirming: holds the user name, sends a new code and
  // moves to confirmSignUp.
  QCoro::Task<> startConfirmSignUp(QString username);
  // Sends a reset code, holds the user name and moves to confirmResetPassword.
  QCoro::Task<CodeDelivery> resetPassword(QString username);
  // Sets the new password with the code for the held user name and moves to signIn.
  QCoro::Task<> confirmResetPassword(QString code, QString newPassword);

 signals:
  void stepChanged(brenk::AuthStep step);

 private:
  CognitoAuth& requireClient() const;

  QPointer<CognitoAuth> client_;
  AuthStep step_ = AuthStep::signIn;
  QString username_;
};

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::AuthStep)
