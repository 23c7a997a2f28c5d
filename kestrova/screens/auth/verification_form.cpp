#include "kestrova/screens/auth/verification_form.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn.h"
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
  auto* root = new QVBoxLayout(this);
  root->setContentsMargins(0, 0, 0, 0);
  auto* form = new QWidget(this);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);  // the page frame gives the inset
  column->setSpacing(16);
  addAccountHeader(column, form, QStringLiteral("Verify Your Email"),
                   QStringLiteral("Enter the verification code sent to ") + email_, 48, 32, std::nullopt, std::nullopt);
  banner_ = brenk::makeTintedErrorBanner(form);
  column->addWidget(banner_);
  code_ = new brenk::FormTextField(QStringLiteral("Verification Code"), form);
  code_->setHint(QStringLiteral("Enter 6-digit code"));
  code_->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
  column->addWidget(code_);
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
  connect(signIn_, &QPushButton::clicked, this, [this] {
    if (onSignInRequested_) onSignInRequested_();
  });
}

void VerificationForm::verify() {
  if (verify_->isBusy()) return;
  if (email_.trimmed().isEmpty()) {
    banner_->setMessage(QStringLiteral("Email is required"));
    return;
  }
  if (code_->text().trimmed().isEmpty()) {
    banner_->setMessage(QStringLiteral("Verification code is required"));
    return;
  }
  brenk::spawn(runVerify(email_.trimmed(), code_->text().trimmed()));
}

void VerificationForm::resend() {
  if (resending_) return;
  if (email_.trimmed().isEmpty()) {
    banner_->setMessage(QStringLiteral("Please enter your email address first"));
    return;
  }
  brenk::spawn(runResend(email_.trimmed()));
}

QCoro::Task<> VerificationForm::runVerify(QString email, QString code) {
  QPointer<VerificationForm> self(this);
  QPointer<brenk::CognitoAuth> client = client_;
  verify_->setBusy(true);
  banner_->setMessage(std::nullopt);
  std::exception_ptr failure;
  try {
    if (!client) throw brenk::StateError(QStringLiteral("No sign-in client is configured"));
    co_await client->confirmSignUp(email, code);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  verify_->setBusy(false);
  if (failure) {
    banner_->setMessage(brenk::errorText(failure));
    co_return;
  }
  if (onVerified_) onVerified_();
}

QCoro::Task<> VerificationForm::runResend(QString email) {
  QPointer<VerificationForm> self(this);
  QPointer<brenk::CognitoAuth> client = client_;
  resending_ = true;
  resend_->setEnabled(false);
  resendRing_->show();
  banner_->setMessage(std::nullopt);
  std::exception_ptr failure;
  try {
    if (!client) throw brenk::StateError(QStringLiteral("No sign-in client is configured"));
    co_await client->resendSignUpCode(email);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  resending_ = false;
  resend_->setEnabled(true);
  resendRing_->hide();
  if (failure) {
    banner_->setMessage(brenk::errorText(failure));
  } else {
    showInfoToast(this, QStringLiteral("Verification code resent successfully"));
  }
}

}  // namespace kestrova
