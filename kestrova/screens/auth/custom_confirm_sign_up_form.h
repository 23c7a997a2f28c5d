#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

namespace kestrova {

class AccountPageFrame;

// The sign-in screen's confirmation step: the user name the sign-in steps hold, read-only,
// the code (exactly 6 characters), "Confirm Account", "Resend Code" and "Back to Sign Up".
// User names are sent trimmed and in lower case. It never signs anyone in.
class CustomConfirmSignUpForm : public QWidget {
  Q_OBJECT

 public:
  CustomConfirmSignUpForm(QPointer<brenk::CognitoAuth> client, QString email, std::function<void()> onConfirmed,
                          std::function<void()> onBackToSignUp, QWidget* parent = nullptr);

  brenk::FormTextField* emailField() const { return email_; }
  brenk::FormTextField* codeField() const { return code_; }
  brenk::BusyButton* confirmButton() const { return confirm_; }
  brenk::BusyButton* resendButton() const { return resend_; }
  QPushButton* backLink() const { return back_; }
  brenk::MessageBanner* errorBanner() const { return banner_; }
  AccountPageFrame* page() const { return page_; }

  void confirm();
  void resend();

 private:
  void startConfirm(const QString& username, const QString& code);
  void startResend(const QString& username);

  QPointer<brenk::CognitoAuth> client_;
  std::function<void()> onConfirmed_;
  std::function<void()> onBackToSignUp_;
  AccountPageFrame* page_;
  brenk::MessageBanner* banner_;
  brenk::FormTextField* email_;
  brenk::FormTextField* code_;
  brenk::BusyButton* confirm_;
  brenk::BusyButton* resend_;
  QPushButton* back_;
};

}  // namespace kestrova
