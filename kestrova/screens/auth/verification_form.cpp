/*
 * Builds the e-mail verification step of a sign-up and runs its two requests, confirming a code
 * and sending a new one. The constructor lays out the widgets and wires clicks and the Return key
 * to verify() and resend(). Those two check the input, put a message in the banner when something
 * is missing, and otherwise hand trimmed values to startVerify() or startResend(). Results come
 * back through callbacks: a confirmed code calls onVerified_, and a resend ends in a toast or in
 * the same banner.
 */
#include "kestrova/screens/auth/verification_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/screens/auth/account_page_frame.h"
#include "kestrova/screens/auth/auth_page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

VerificationForm::VerificationForm(QPointer<brenk::CognitoAuth> client, QString email, std::function<void()> onVerified,
                                   std::function<void()> onSignInRequested, QWidget* parent)
    : QWidget(parent),
      client_(std::move(client)),
      email_(std::move(email)),
      onVerified_(std::move(onVerified)),
      onSignInRequested_(std::move(onSignInRequested)) {
  setObjectName(QStringLiteral("verificationForm"));
  const auto [root, form, column] = addAccountFormColumn(this);
  addAccountHeader(column, form, QStringLiteral("Verify Your Email"),
                   QStringLiteral("Enter the verification code sent to ") + email_, 48, 32, std::nullopt, std::nullopt);
  banner_ = brenk::makeTintedErrorBanner(form);
  column->addWidget(banner_);
  code_ = addVerificationCodeField(column, form, QStringLiteral("Enter 6-digit code"));
  verify_ = makeAccountPrimaryButton(QStringLiteral("Verify"), form);
  column->addWidget(verify_);

  auto* resendRow = new QWidget(form);
  auto* resendLayout = new QHBoxLayout(resendRow);
  resendLayout->setContentsMargins(0, 0, 0, 0);
  resendLayout->setSpacing(0);
  resendLayout->addStretch(1);
  resendLayout->addWidget(new QLabel(QStringLiteral("Didn't receive the code? "), resendRow));
  resend_ = brenk::makeLinkButton(QStringLiteral("Resend"), resendRow);
  resend_->setObjectName(QStringLiteral("resendLink"));
  resendLayout->addWidget(resend_);
  resendRing_ = new brenk::ProgressRing(16, 2, brenk::themeFor(form).colorScheme.primary, resendRow);
  resendRing_->hide();
  resendLayout->addWidget(resendRing_);
  resendLayout->addStretch(1);
  column->addWidget(resendRow);

  signIn_ = brenk::makeLinkButton(QStringLiteral("Sign in"), form);
  signIn_->setObjectName(QStringLiteral("signInLink"));
  column->addWidget(brenk::makePromptRow(QStringLiteral("Already verified? "), signIn_, form));

  page_ = new AccountPageFrame(form,
                               makeAccountPanelContent(0xF18C /* mark_email_read */,
                                                       QStringLiteral("Almost there! Check your email for the verification code."),
                                                       this),
                               {500, 400}, true, this);
  root->addWidget(page_);

  connect(verify_, &QPushButton::clicked, this, &VerificationForm::verify);
  connect(code_->lineEdit(), &QLineEdit::returnPressed, this, &VerificationForm::verify);
  connect(resend_, &QPushButton::clicked, this, &VerificationForm::resend);
  // The callback is optional. An empty std::function throws when called, so it is tested first.
  connect(signIn_, &QPushButton::clicked, this, [this] {
    if (onSignInRequested_) onSignInRequested_();
  });
}

void VerificationForm::verify() {
  // Return in the code field gets here without going through the button, so the busy check sits in
  // this method to keep a second confirmation from starting beside the first.
  if (verify_->isBusy()) return;
  if (email_.trimmed().isEmpty()) {
    banner_->setMessage(QStringLiteral("Email is required"));
    return;
  }
  if (code_->text().trimmed().isEmpty()) {
    banner_->setMessage(QStringLiteral("Verification code is required"));
    return;
  }
  // The checks above test the same trimmed text that is sent, so blanks alone count as missing and
  // " 123456 " goes out as "123456".
  startVerify(email_.trimmed(), code_->text().trimmed());
}

void VerificationForm::resend() {
  // The flag is needed besides the disabled link, because resend() is public and can be called
  // without a click.
  if (resending_) return;
  if (email_.trimmed().isEmpty()) {
    banner_->setMessage(QStringLiteral("Please enter your email address first"));
    return;
  }
  startResend(email_.trimmed());
}

void VerificationForm::startVerify(const QString& email, const QString& code) {
  // The lambda copies both texts: the parameters refer to temporaries made in verify(), which are
  // gone once that call returns.
  runAccountStep(
      this, verify_, banner_, [this, email, code] { return confirmSignUpWith(client_, email, code); },
      [this] {
        if (onVerified_) onVerified_();
      });
}

void VerificationForm::startResend(const QString& email) {
  // Flag, link and ring change together here and are set back together in resendEnded. The old
  // message is cleared so that it is not taken for the result of this attempt.
  resending_ = true;
  resend_->setEnabled(false);
  resendRing_->show();
  banner_->setMessage(std::nullopt);
  // Both outcomes run this first. A path that left it out would keep resending_ true, and resend()
  // would then return at once for as long as the form lives.
  auto resendEnded = [this] {
    resending_ = false;
    resend_->setEnabled(true);
    resendRing_->hide();
  };
  brenk::spawnFor(
      this, resendSignUpCodeWith(client_, email),
      [this, resendEnded] {
        resendEnded();
        showInfoToast(this, QStringLiteral("Verification code resent successfully"));
      },
      [this, resendEnded](std::exception_ptr failure) {
        resendEnded();
        banner_->setMessage(brenk::errorText(failure));
      });
}

}  // namespace kestrova
