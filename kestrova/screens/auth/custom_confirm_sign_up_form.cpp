/*
 * Shows the step that confirms a new account with an emailed code, and lets the user ask for
 * another code or go back to sign-up. The constructor builds the form, places it in an account
 * page frame and wires the buttons. confirm and resend check the input and then hand a normalised
 * user name to startConfirm and startResend, which run the request through runAccountStep. Both
 * requests report failures in the same banner, while success goes to the onConfirmed callback or
 * to a toast.
 */
#include "kestrova/screens/auth/custom_confirm_sign_up_form.h"

#include <QAction>
#include <QVBoxLayout>

#include "brenk_common/utils/spawn_for.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/screens/auth/account_form_rules.h"
#include "kestrova/screens/auth/account_page_frame.h"
#include "kestrova/screens/auth/auth_page_parts.h"
#include "kestrova/widgets/toast.h"

namespace kestrova {

namespace {

// The error box of this form: an accented card in the error colour filled with the error
// container, its text in the on-error-container colour.
brenk::MessageBanner* makeAccentedErrorBanner(QWidget* parent) {
  // Both colours are worked out from the theme passed in, and they fall back separately: a theme
  // without an error container gets the plain error colour as fill, and one without its text
  // colour gets the on-error colour.
  return new brenk::MessageBanner(
      [](const brenk::ThemeData& t) {
        brenk::BoxDecoration box = brenk::dec(t).accentedCard(t.colorScheme.error);
        box.color = t.colorScheme.errorContainer.isValid() ? t.colorScheme.errorContainer : t.colorScheme.error;
        return box;
      },
      [](const brenk::ThemeData& t) {
        return t.colorScheme.onErrorContainer.isValid() ? t.colorScheme.onErrorContainer : t.colorScheme.onError;
      },
      parent);
}

}  // namespace

CustomConfirmSignUpForm::CustomConfirmSignUpForm(QPointer<brenk::CognitoAuth> client, QString email,
                                                 std::function<void()> onConfirmed,
                                                 std::function<void()> onBackToSignUp, QWidget* parent)
    : QWidget(parent),
      client_(std::move(client)),
      onConfirmed_(std::move(onConfirmed)),
      onBackToSignUp_(std::move(onBackToSignUp)) {
  setObjectName(QStringLiteral("customConfirmSignUpForm"));
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  const auto [root, form, column] = addAccountFormColumn(this);
  const AccountHeader header = addAccountHeader(column, form, QStringLiteral("Confirm Sign Up"),
                   QStringLiteral("Enter the verification code sent to your email"), 48, 32, 24, 14);
  banner_ = makeAccentedErrorBanner(form);
  column->addWidget(banner_);
  email_ = new brenk::FormTextField(QStringLiteral("Email"), form);
  email_->setText(email);
  email_->setHint(QStringLiteral("Enter your email address"));
  email_->setHelperText(QStringLiteral("Email from sign-up step"));
  // The address is fixed by the constructor argument; changing it means going back to sign-up
  // through the link below.
  email_->lineEdit()->setReadOnly(true);
  email_->lineEdit()->addAction(brenk::iconFontIcon(0xE897 /* lock */, theme.colorScheme.onSurfaceVariant, 18),
                                QLineEdit::TrailingPosition);
  column->addWidget(email_);
  code_ = addVerificationCodeField(column, form, QStringLiteral("Enter the 6-digit code"));
  confirm_ = makeAccountPrimaryButton(QStringLiteral("Confirm Account"), form);
  column->addWidget(confirm_);
  resend_ = new brenk::BusyButton(QStringLiteral("Resend Code"), 16, form);
  resend_->setObjectName(QStringLiteral("resendButton"));
  brenk::setButtonKind(resend_, brenk::ButtonKind::outlined);
  resend_->setRingColor(theme.colorScheme.primary);
  resend_->setMinimumHeight(44);
  column->addWidget(resend_);
  back_ = brenk::makeLinkButton(QStringLiteral("Back to Sign Up"), form);
  back_->setObjectName(QStringLiteral("backToSignUpLink"));
  column->addWidget(brenk::makePromptRow(QStringLiteral("Need to change your email? "), back_, form));

  // The frame moves the form from this widget into its scroll area. The form may grow to 400
  // pixels in the wide layout and 380 in the narrow one, and the 0 leaves the panel without an
  // icon.
  page_ = new AccountPageFrame(
      form,
      makeAccountPanelContent(
          0, QStringLiteral("Almost there! Check your email for the verification code to complete your supernatural transformation."),
          this),
      {400, 380}, false, this);
  root->addWidget(page_);
  // Captures the header by value, which copies just its three widget pointers, because the lambda
  // outlives this constructor's local variables.
  auto sizeHeader = [header](bool wide) {
    header.logo->setLogoHeight(wide ? 48 : 32, wide ? 32 : 24);
    QFont title = header.title->font();
    title.setPixelSize(wide ? 24 : 22);
    header.title->setFont(title);
    QFont subtitle = header.subtitle->font();
    subtitle.setPixelSize(wide ? 14 : 13);
    header.subtitle->setFont(subtitle);
  };
  // The frame has already emitted its first wideChanged inside its own constructor, so the
  // starting sizes are applied by hand. It starts narrow, which takes the logo from 48 to 32 and
  // the title from 24 to 22.
  sizeHeader(page_->isWide());
  connect(page_, &AccountPageFrame::wideChanged, this, sizeHeader);

  connect(confirm_, &QPushButton::clicked, this, &CustomConfirmSignUpForm::confirm);
  // Enter in the code field takes the same path as a click on the button.
  connect(code_->lineEdit(), &QLineEdit::returnPressed, this, &CustomConfirmSignUpForm::confirm);
  connect(resend_, &QPushButton::clicked, this, &CustomConfirmSignUpForm::resend);
  connect(back_, &QPushButton::clicked, this, [this] {
    if (onBackToSignUp_) onBackToSignUp_();
  });
}

void CustomConfirmSignUpForm::confirm() {
  // Enter does not pass through the button, so a running request has to be tested for here to
  // prevent a second one.
  if (confirm_->isBusy()) return;
  const auto emailError = validateConfirmEmail(email_->text());
  const auto codeError = validateConfirmationCode(code_->text());
  // Both results are set before returning, so two faulty fields show their messages together and a
  // field that now passes loses its old one.
  email_->setError(emailError);
  code_->setError(codeError);
  if (emailError || codeError) return;
  // The user name gets the same trimming and lower-casing as signUpUserName, so it matches the
  // name built at sign-up.
  startConfirm(email_->text().trimmed().toLower(), code_->text().trimmed());
}

void CustomConfirmSignUpForm::resend() {
  if (resend_->isBusy()) return;
  // A resend needs only the address, so the code field is neither checked nor marked.
  if (email_->text().isEmpty()) {
    banner_->setMessage(QStringLiteral("Please enter your email address first"));
    return;
  }
  startResend(email_->text().trimmed().toLower());
}

void CustomConfirmSignUpForm::startConfirm(const QString& username, const QString& code) {
  // client_ is read when the step starts and copied into the task, which then no longer depends on
  // this form's member.
  runAccountStep(
      this, confirm_, banner_, [this, username, code] { return confirmSignUpWith(client_, username, code); },
      [this] {
        if (onConfirmed_) onConfirmed_();
      });
}

void CustomConfirmSignUpForm::startResend(const QString& username) {
  runAccountStep(
      this, resend_, banner_, [this, username] { return resendSignUpCodeWith(client_, username); },
      [this] { showSuccessToast(this, QStringLiteral("Verification code resent successfully")); });
}

}  // namespace kestrova
