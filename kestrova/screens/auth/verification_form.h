#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

namespace kestrova {

class AccountPageFrame;

// The code check the sign-up form shows right after a sign-up the pool has not completed:
// "Verify Your Email" for the e-mail of the new account, "Resend", and "Sign in" for accounts
// already verified. It never signs anyone in.
class VerificationForm : public QWidget {
  Q_OBJECT

 public:
  VerificationForm(QPointer<brenk::CognitoAuth> client, QString email, std::function<void()> onVerified,
                   std::function<void()> onSignInRequested, QWidget* parent = nullptr);

  brenk::FormTextField* codeField() const { return code_; }
  brenk::BusyButton* verifyButton() const { return verify_; }
  QPushButton* resendLink() const { return resend_; }
  QPushButton* signInLink() const { return signIn_; }
  brenk::MessageBanner* errorBanner() const { return banner_; }
  AccountPageFrame* page() const { return page_; }
  const QString& email() const { return email_; }

  void verify();
  void resend();

 private:
  void startVerify(const QString& email, const QString& code);
  void startResend(const QString& email);

  QPointer<brenk::CognitoAuth> client_;
  QString email_;
  std::function<void()> onVerified_;
  std::function<void()> onSignInRequested_;
  AccountPageFrame* page_;
  brenk::MessageBanner* banner_;
  brenk::FormTextField* code_;
  brenk::BusyButton* verify_;
  QPushButton* resend_;
  brenk::ProgressRing* resendRing_;
  QPushButton* signIn_;
  bool resending_ = false;
};

}  // namespace kestrova
