#pragma once

#include <QPointer>
#include <QWidget>

#include "brenk_common/services/sign_in_flow.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

namespace brenk {

// The sign-in screen's own views for the steps of SignInFlow. Each checks its fields when
// submitted, disables only the button whose request runs, and shows a failure of the sign-in
// client as its own text in the error box above the fields.

// E-mail and password, "Forgot password?", "Sign in", and signing in in the browser (hosted
// pages). An account whose e-mail was never confirmed gets a link to the confirmation.
class SignInForm : public QWidget {
  Q_OBJECT

 public:
  explicit SignInForm(SignInFlow& flow, QWidget* parent = nullptr);

  FormTextField* emailField() const { return email_; }
  FormTextField* passwordField() const { return password_; }
  BusyButton* signInButton() const { return signIn_; }
  QPushButton* hostedButton() const { return hosted_; }
  QPushButton* forgotButton() const { return forgot_; }
  QPushButton* confirmLink() const { return confirmLink_; }
  MessageBanner* errorBanner() const { return banner_; }

  void submit();
  void submitHosted();

 private:
  QCoro::Task<> runSignIn(QString username, QString password);
  QCoro::Task<> runHosted();
  QCoro::Task<> runStartConfirm(QString username);

  QPointer<SignInFlow> flow_;
  MessageBanner* banner_;
  QPushButton* confirmLink_;
  FormTextField* email_;
  FormTextField* password_;
  QPushButton* forgot_;
  BusyButton* signIn_;
  QPushButton* hosted_;
};

// The plain account creation of hosts that bring no form of their own: e-mail and password
// twice.
class SignUpForm : public QWidget {
  Q_OBJECT

 public:
  explicit SignUpForm(SignInFlow& flow, QWidget* parent = nullptr);
  FormTextField* emailField() const { return email_; }
  FormTextField* passwordField() const { return password_; }
  FormTextField* confirmField() const { return confirm_; }
  BusyButton* createButton() const { return create_; }
  MessageBanner* errorBanner() const { return banner_; }
  void submit();

 private:
  QCoro::Task<> run(QString username, QString password);

  QPointer<SignInFlow> flow_;
  MessageBanner* banner_;
  FormTextField* email_;
  FormTextField* password_;
  FormTextField* confirm_;
  BusyButton* create_;
};

// The code of a new account, for the user name the flow holds; "Resend Code" and back to
// signing in.
class ConfirmSignUpForm : public QWidget {
  Q_OBJECT

 public:
  explicit ConfirmSignUpForm(SignInFlow& flow, QWidget* parent = nullptr);
  FormTextField* codeField() const { return code_; }
  BusyButton* confirmButton() const { return confirm_; }
  BusyButton* resendButton() const { return resend_; }
  MessageBanner* errorBanner() const { return banner_; }
  void submit();
  void resend();

 private:
  QCoro::Task<> runConfirm(QString username, QString code);
  QCoro::Task<> runResend(QString username);

  QPointer<SignInFlow> flow_;
  MessageBanner* banner_;
  QLabel* notice_;
  FormTextField* code_;
  BusyButton* confirm_;
  BusyButton* resend_;
};

// The e-mail to send a reset code to; back to signing in.
class ResetPasswordForm : public QWidget {
  Q_OBJECT

 public:
  explicit ResetPasswordForm(SignInFlow& flow, QWidget* parent = nullptr);
  FormTextField* emailField() const { return email_; }
  BusyButton* sendButton() const { return send_; }
  MessageBanner* errorBanner() const { return banner_; }
  void submit();

 private:
  QCoro::Task<> run(QString username);

  QPointer<SignInFlow> flow_;
  MessageBanner* banner_;
  FormTextField* email_;
  BusyButton* send_;
};

// The reset code, the new password and its confirmation; back to signing in.
class ConfirmResetPasswordForm : public QWidget {
  Q_OBJECT

 public:
  explicit ConfirmResetPasswordForm(SignInFlow& flow, QWidget* parent = nullptr);
  FormTextField* codeField() const { return code_; }
  FormTextField* passwordField() const { return password_; }
  FormTextField* confirmField() const { return confirm_; }
  BusyButton* submitButton() const { return submit_; }
  MessageBanner* errorBanner() const { return banner_; }
  void submit();

 private:
  QCoro::Task<> run(QString code, QString password);

  QPointer<SignInFlow> flow_;
  MessageBanner* banner_;
  FormTextField* code_;
  FormTextField* password_;
  FormTextField* confirm_;
  BusyButton* submit_;
};

}  // namespace brenk
