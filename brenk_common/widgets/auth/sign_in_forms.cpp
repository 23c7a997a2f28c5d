/*
 * Builds the five sign-in forms and carries each submission to the SignInFlow they share. A submit
 * method marks the fields that are wrong and starts a coroutine only when none is. The coroutine
 * marks its button as busy or disables it, awaits the flow and puts a failure into the error box.
 * After a success the forms change no step themselves; that is left to the flow, whose user name
 * also tells later forms which account is meant. A form can be deleted while its request runs, so
 * each coroutine checks for that before it touches a widget again.
 */
#include "brenk_common/widgets/auth/sign_in_forms.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "brenk_common/error/errors.h"
#include "brenk_common/platform/cognito/auth_error.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/app_indicators.h"
#include "brenk_common/widgets/theme_scope.h"

namespace brenk {

namespace {

constexpr int kGap = 16;

// The new layout installs itself on the form, which then owns it. The margins are zero because the
// frame around the form brings its own spacing.
QVBoxLayout* columnOf(QWidget* form) {
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(kGap);
  return column;
}

// The busy ring takes the onPrimary colour since it is drawn on a filled button. The theme is that
// of the parent, so a host's own theme for the frame reaches the button too.
BusyButton* primaryButton(const QString& text, QWidget* parent) {
  auto* button = new BusyButton(text, 20, parent);
  setButtonKind(button, ButtonKind::filled);
  button->setRingColor(themeFor(parent).colorScheme.onPrimary);
  button->setMinimumHeight(48);
  QFont font = button->font();
  font.setPixelSize(16);
  font.setWeight(QFont::DemiBold);
  button->setFont(font);
  return button;
}

// Unlike the filled button, an outlined one has no primary fill, so its ring takes the primary
// colour itself.
BusyButton* secondaryButton(const QString& text, QWidget* parent) {
  auto* button = new BusyButton(text, 16, parent);
  setButtonKind(button, ButtonKind::outlined);
  button->setRingColor(themeFor(parent).colorScheme.primary);
  return button;
}

// The e-mail as the pool's user name.
QString userNameOf(const QString& email) { return email.trimmed().toLower(); }

// Only a missing address is refused here, and one of nothing but spaces counts as missing. Whether
// the address is valid is for the sign-in service to answer.
std::optional<QString> requiredEmail(const QString& text) {
  if (text.trimmed().isEmpty()) return QStringLiteral("Email is required");
  return std::nullopt;
}

std::optional<QString> newPassword(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Password is required");
  // The length is counted in code points, not in UTF-16 units: six letters and one emoji make 8
  // units but 7 code points and are refused, while seven letters and one emoji make 8 code points
  // and pass.
  if (text.toUcs4().size() < 8) return QStringLiteral("Password must be at least 8 characters");
  return std::nullopt;
}

// Both texts are compared exactly as typed, without trimming. An empty repetition is reported as
// missing before it can be reported as different.
std::optional<QString> passwordAgain(const QString& text, const QString& password) {
  if (text.isEmpty()) return QStringLiteral("Please confirm your password");
  if (text != password) return QStringLiteral("Passwords do not match");
  return std::nullopt;
}

// Runs `submit` when Return is pressed in the field.
void submitOnReturn(FormTextField* field, std::function<void()> submit) {
  // The field is the context of the connection, so the callback goes with the field. The callbacks
  // capture the form, which is the field's parent and thus outlives it.
  QObject::connect(field->lineEdit(), &QLineEdit::returnPressed, field, std::move(submit));
}

}  // namespace

// ---- SignInForm

SignInForm::SignInForm(SignInFlow& flow, QWidget* parent) : QWidget(parent), flow_(&flow) {
  setObjectName(QStringLiteral("signInForm"));
  QVBoxLayout* column = columnOf(this);
  banner_ = makeTintedErrorBanner(this);
  confirmLink_ = makeLinkButton(QStringLiteral("Confirm your email"), this);
  // Stays hidden until runSignIn() meets an account that is not confirmed yet.
  confirmLink_->hide();
  email_ = new FormTextField(QStringLiteral("Email"), this);
  email_->setHint(QStringLiteral("Enter your email"));
  // Fills in the account the flow already knows, so a user who comes back from another step need
  // not type it again.
  email_->setText(flow.username());
  password_ = new FormTextField(QStringLiteral("Password"), this);
  password_->setHint(QStringLiteral("Enter your password"));
  password_->setObscured(true);
  forgot_ = makeLinkButton(QStringLiteral("Forgot password?"), this);
  signIn_ = primaryButton(QStringLiteral("Sign in"), this);
  hosted_ = new QPushButton(QStringLiteral("Continue in browser"), this);
  setButtonKind(hosted_, ButtonKind::outlined);
  hosted_->setMinimumHeight(44);

  column->addWidget(banner_);
  auto* confirmRow = new QHBoxLayout();
  confirmRow->addWidget(confirmLink_);
  confirmRow->addStretch(1);
  column->addLayout(confirmRow);
  column->addWidget(email_);
  column->addWidget(password_);
  auto* forgotRow = new QHBoxLayout();
  forgotRow->addStretch(1);
  forgotRow->addWidget(forgot_);
  column->addLayout(forgotRow);
  column->addWidget(signIn_);
  column->addWidget(hosted_);

  connect(signIn_, &QPushButton::clicked, this, &SignInForm::submit);
  connect(hosted_, &QPushButton::clicked, this, &SignInForm::submitHosted);
  submitOnReturn(password_, [this] { submit(); });
  // Return in the e-mail field moves on to the password rather than submitting a half-filled form.
  submitOnReturn(email_, [this] { password_->lineEdit()->setFocus(); });
  connect(forgot_, &QPushButton::clicked, this, [this] {
    if (!flow_) return;
    // The user name has to be set before the step changes, because ResetPasswordForm reads it from
    // the flow in its constructor.
    flow_->setUsername(userNameOf(email_->text()));
    flow_->setStep(AuthStep::resetPassword);
  });
  connect(confirmLink_, &QPushButton::clicked, this, [this] {
    if (!flow_) return;
    spawn(runStartConfirm(userNameOf(email_->text())));
  });
}

void SignInForm::submit() {
  // Return in the password field also leads here, past the button, so the busy state is checked
  // here as well.
  if (signIn_->isBusy()) return;
  const auto emailError = requiredEmail(email_->text());
  // The password is not trimmed, so one made of spaces counts as given and is passed on unchanged.
  const auto passwordError = password_->text().isEmpty() ? std::optional<QString>(QStringLiteral("Password is required"))
                                                         : std::nullopt;
  // Both fields get their result before the method returns, so two missing entries are shown
  // together and a corrected field loses its old error.
  email_->setError(emailError);
  password_->setError(passwordError);
  if (emailError || passwordError) return;
  // A QCoro task starts running when it is called, so the button is already busy when this method
  // returns and a second Return stops at the check at the top.
  spawn(runSignIn(userNameOf(email_->text()), password_->text()));
}

void SignInForm::submitHosted() {
  // A disabled button sends no click, but this method is public and can be called directly.
  if (!hosted_->isEnabled()) return;
  spawn(runHosted());
}

// The arguments are taken by value: the coroutine goes on after submit() has returned, when
// references to its temporaries would dangle.
QCoro::Task<> SignInForm::runSignIn(QString username, QString password) {
  // Turns null when the form is deleted during the await. The flow gets a local pointer too, so
  // that the call does not go through a member.
  QPointer<SignInForm> self(this);
  QPointer<SignInFlow> flow = flow_;
  if (!flow) co_return;
  banner_->setMessage(std::nullopt);
  // Takes back the link of an earlier attempt, which may have been for another account.
  confirmLink_->hide();
  signIn_->setBusy(true);
  std::exception_ptr failure;
  try {
    co_await flow->signIn(username, password);
  } catch (...) {
    // The exception is kept rather than handled here, so that the check for a deleted form comes
    // first after a success and a failure alike.
    failure = std::current_exception();
  }
  // Must stay ahead of every use of a member below: a successful sign-in can take the form away
  // before the coroutine resumes.
  if (!self) co_return;
  signIn_->setBusy(false);
  if (!failure) co_return;
  banner_->setMessage(errorText(failure));
  try {
    // Thrown again only to learn its type. An AuthError of the kind UserNotConfirmed brings up the
    // confirmation link; for other failures the text in the error box is enough, so the last
    // handler does nothing.
    std::rethrow_exception(failure);
  } catch (const AuthError& e) {
    if (e.kind() == AuthErrorKind::UserNotConfirmed) confirmLink_->show();
  } catch (...) {
  }
}

QCoro::Task<> SignInForm::runHosted() {
  QPointer<SignInForm> self(this);
  QPointer<SignInFlow> flow = flow_;
  if (!flow) co_return;
  banner_->setMessage(std::nullopt);
  // This is a plain QPushButton without a busy state, so being disabled is what submitHosted()
  // takes as the sign of a running request.
  hosted_->setEnabled(false);
  std::exception_ptr failure;
  try {
    co_await flow->signInWithHostedUi();
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  hosted_->setEnabled(true);
  if (failure) banner_->setMessage(errorText(failure));
}

// Reached from the confirmation link. The error that brought up the link stays in the box while
// the request runs and gives way only to a new failure.
QCoro::Task<> SignInForm::runStartConfirm(QString username) {
  QPointer<SignInForm> self(this);
  QPointer<SignInFlow> flow = flow_;
  if (!flow) co_return;
  confirmLink_->setEnabled(false);
  std::exception_ptr failure;
  try {
    co_await flow->startConfirmSignUp(username);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  confirmLink_->setEnabled(true);
  if (failure) banner_->setMessage(errorText(failure));
}

// ---- SignUpForm

SignUpForm::SignUpForm(SignInFlow& flow, QWidget* parent) : QWidget(parent), flow_(&flow) {
  setObjectName(QStringLiteral("signUpForm"));
  QVBoxLayout* column = columnOf(this);
  banner_ = makeTintedErrorBanner(this);
  email_ = new FormTextField(QStringLiteral("Email"), this, true);
  email_->setHint(QStringLiteral("Enter your email"));
  password_ = new FormTextField(QStringLiteral("Password"), this, true);
  password_->setObscured(true);
  confirm_ = new FormTextField(QStringLiteral("Confirm Password"), this, true);
  confirm_->setObscured(true);
  create_ = primaryButton(QStringLiteral("Create Account"), this);
  column->addWidget(banner_);
  column->addWidget(email_);
  column->addWidget(password_);
  column->addWidget(confirm_);
  column->addWidget(create_);
  connect(create_, &QPushButton::clicked, this, &SignUpForm::submit);
  submitOnReturn(confirm_, [this] { submit(); });
}

void SignUpForm::submit() {
  if (create_->isBusy()) return;
  const auto e = requiredEmail(email_->text());
  const auto p = newPassword(password_->text());
  // The repetition is compared with the first password even when that one is too short, so both
  // errors can show at once.
  const auto c = passwordAgain(confirm_->text(), password_->text());
  email_->setError(e);
  password_->setError(p);
  confirm_->setError(c);
  if (e || p || c) return;
  spawn(run(userNameOf(email_->text()), password_->text()));
}

QCoro::Task<> SignUpForm::run(QString username, QString password) {
  QPointer<SignUpForm> self(this);
  QPointer<SignInFlow> flow = flow_;
  if (!flow) co_return;
  banner_->setMessage(std::nullopt);
  create_->setBusy(true);
  std::exception_ptr failure;
  try {
    UserAttributes attributes;
    // The address goes along twice, as the user name and as the account's email attribute, both
    // trimmed and in lower case.
    attributes.append({QStringLiteral("email"), username});
    co_await flow->signUp(username, password, attributes);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  create_->setBusy(false);
  if (failure) banner_->setMessage(errorText(failure));
}

// ---- ConfirmSignUpForm

ConfirmSignUpForm::ConfirmSignUpForm(SignInFlow& flow, QWidget* parent) : QWidget(parent), flow_(&flow) {
  setObjectName(QStringLiteral("confirmSignUpForm"));
  QVBoxLayout* column = columnOf(this);
  banner_ = makeTintedErrorBanner(this);
  notice_ = new QLabel(this);
  // Set before the text, because a QLabel otherwise guesses the format and could read a typed user
  // name as markup.
  notice_->setTextFormat(Qt::PlainText);
  notice_->setWordWrap(true);
  notice_->setText(QStringLiteral("Account: ") + flow.username());
  code_ = new FormTextField(QStringLiteral("Verification Code"), this);
  code_->setHint(QStringLiteral("Enter the 6-digit code"));
  confirm_ = primaryButton(QStringLiteral("Confirm"), this);
  resend_ = secondaryButton(QStringLiteral("Resend Code"), this);
  auto* back = makeLinkButton(QStringLiteral("Back to Sign In"), this);
  column->addWidget(banner_);
  column->addWidget(notice_);
  column->addWidget(code_);
  column->addWidget(confirm_);
  column->addWidget(resend_);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(back);
  row->addStretch(1);
  column->addLayout(row);
  connect(confirm_, &QPushButton::clicked, this, &ConfirmSignUpForm::submit);
  connect(resend_, &QPushButton::clicked, this, &ConfirmSignUpForm::resend);
  submitOnReturn(code_, [this] { submit(); });
  connect(back, &QPushButton::clicked, this, [this] {
    if (flow_) flow_->setStep(AuthStep::signIn);
  });
}

void ConfirmSignUpForm::submit() {
  // The flow is checked here already, since its user name is read below, before the coroutine
  // makes its own check.
  if (confirm_->isBusy() || !flow_) return;
  // Spaces around a pasted code are dropped, and a code of nothing but spaces counts as missing.
  const QString code = code_->text().trimmed();
  const auto error = code.isEmpty() ? std::optional<QString>(QStringLiteral("Verification code is required")) : std::nullopt;
  code_->setError(error);
  if (error) return;
  spawn(runConfirm(flow_->username(), code));
}

void ConfirmSignUpForm::resend() {
  if (resend_->isBusy() || !flow_) return;
  // Needs no code in the field. Resending has a busy state of its own, so it does not wait for a
  // confirmation that is still running.
  spawn(runResend(flow_->username()));
}

QCoro::Task<> ConfirmSignUpForm::runConfirm(QString username, QString code) {
  QPointer<ConfirmSignUpForm> self(this);
  QPointer<SignInFlow> flow = flow_;
  if (!flow) co_return;
  banner_->setMessage(std::nullopt);
  confirm_->setBusy(true);
  std::exception_ptr failure;
  try {
    co_await flow->confirmSignUp(username, code);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  confirm_->setBusy(false);
  if (failure) banner_->setMessage(errorText(failure));
}

QCoro::Task<> ConfirmSignUpForm::runResend(QString username) {
  QPointer<ConfirmSignUpForm> self(this);
  QPointer<SignInFlow> flow = flow_;
  if (!flow) co_return;
  banner_->setMessage(std::nullopt);
  resend_->setBusy(true);
  std::exception_ptr failure;
  try {
    co_await flow->resendSignUpCode(username);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  resend_->setBusy(false);
  if (failure) {
    banner_->setMessage(errorText(failure));
  } else {
    // Takes the place of the account line, so the address stays visible after a new code was sent.
    notice_->setText(QStringLiteral("A new code was sent to ") + username);
  }
}

// ---- ResetPasswordForm

ResetPasswordForm::ResetPasswordForm(SignInFlow& flow, QWidget* parent) : QWidget(parent), flow_(&flow) {
  setObjectName(QStringLiteral("resetPasswordForm"));
  QVBoxLayout* column = columnOf(this);
  banner_ = makeTintedErrorBanner(this);
  email_ = new FormTextField(QStringLiteral("Email"), this);
  email_->setHint(QStringLiteral("Enter your email"));
  // Holds what was typed in the sign-in form when "Forgot password?" led here, since that link
  // stores it in the flow first.
  email_->setText(flow.username());
  send_ = primaryButton(QStringLiteral("Send code"), this);
  auto* back = makeLinkButton(QStringLiteral("Back to Sign In"), this);
  column->addWidget(banner_);
  column->addWidget(email_);
  column->addWidget(send_);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(back);
  row->addStretch(1);
  column->addLayout(row);
  connect(send_, &QPushButton::clicked, this, &ResetPasswordForm::submit);
  submitOnReturn(email_, [this] { submit(); });
  connect(back, &QPushButton::clicked, this, [this] {
    if (flow_) flow_->setStep(AuthStep::signIn);
  });
}

void ResetPasswordForm::submit() {
  if (send_->isBusy()) return;
  const auto error = requiredEmail(email_->text());
  email_->setError(error);
  if (error) return;
  // The address is passed on in the same trimmed, lower-case form that signing in uses, so both
  // steps mean the same account.
  spawn(run(userNameOf(email_->text())));
}

QCoro::Task<> ResetPasswordForm::run(QString username) {
  QPointer<ResetPasswordForm> self(this);
  QPointer<SignInFlow> flow = flow_;
  if (!flow) co_return;
  banner_->setMessage(std::nullopt);
  send_->setBusy(true);
  std::exception_ptr failure;
  try {
    co_await flow->resetPassword(username);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  send_->setBusy(false);
  if (failure) banner_->setMessage(errorText(failure));
}

// ---- ConfirmResetPasswordForm

ConfirmResetPasswordForm::ConfirmResetPasswordForm(SignInFlow& flow, QWidget* parent) : QWidget(parent), flow_(&flow) {
  setObjectName(QStringLiteral("confirmResetPasswordForm"));
  QVBoxLayout* column = columnOf(this);
  banner_ = makeTintedErrorBanner(this);
  code_ = new FormTextField(QStringLiteral("Verification Code"), this);
  code_->setHint(QStringLiteral("Enter the code"));
  password_ = new FormTextField(QStringLiteral("New Password"), this);
  password_->setObscured(true);
  confirm_ = new FormTextField(QStringLiteral("Confirm Password"), this);
  confirm_->setObscured(true);
  submit_ = primaryButton(QStringLiteral("Set password"), this);
  auto* back = makeLinkButton(QStringLiteral("Back to Sign In"), this);
  column->addWidget(banner_);
  column->addWidget(code_);
  column->addWidget(password_);
  column->addWidget(confirm_);
  column->addWidget(submit_);
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  row->addWidget(back);
  row->addStretch(1);
  column->addLayout(row);
  connect(submit_, &QPushButton::clicked, this, &ConfirmResetPasswordForm::submit);
  submitOnReturn(confirm_, [this] { submit(); });
  connect(back, &QPushButton::clicked, this, [this] {
    if (flow_) flow_->setStep(AuthStep::signIn);
  });
}

void ConfirmResetPasswordForm::submit() {
  if (submit_->isBusy()) return;
  // The code is trimmed, but the new password below is taken as typed, since spaces may belong to
  // it.
  const QString code = code_->text().trimmed();
  const auto c = code.isEmpty() ? std::optional<QString>(QStringLiteral("Verification code is required")) : std::nullopt;
  const auto p = newPassword(password_->text());
  const auto a = passwordAgain(confirm_->text(), password_->text());
  code_->setError(c);
  password_->setError(p);
  confirm_->setError(a);
  if (c || p || a) return;
  spawn(run(code, password_->text()));
}

QCoro::Task<> ConfirmResetPasswordForm::run(QString code, QString password) {
  QPointer<ConfirmResetPasswordForm> self(this);
  QPointer<SignInFlow> flow = flow_;
  if (!flow) co_return;
  banner_->setMessage(std::nullopt);
  submit_->setBusy(true);
  std::exception_ptr failure;
  try {
    // No user name goes along: the flow has to know the account from the step in which the code
    // was requested.
    co_await flow->confirmResetPassword(code, password);
  } catch (...) {
    failure = std::current_exception();
  }
  if (!self) co_return;
  submit_->setBusy(false);
  if (failure) banner_->setMessage(errorText(failure));
}

}  // namespace brenk
