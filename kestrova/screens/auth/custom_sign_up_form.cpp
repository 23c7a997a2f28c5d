/*
 * Builds the account creation form, checks its fields and sends the new account to the sign-in
 * client. A submit runs through validateFields and input() into the coroutine runSignUp, which
 * ends in an error on the banner, in the completion callback or in showVerification. The chosen
 * country and calling code are kept in country_value_ and callingCode_ beside the widgets, and
 * input() reads those two members. Code that changes the country therefore has to go through
 * selectCountry, which keeps the drop-down, the members and the phone field in step.
 */
#include "kestrova/screens/auth/custom_sign_up_form.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>

#include "brenk_common/config.h"
#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/icon_font.h"
#include "brenk_common/widgets/theme_scope.h"
#include "kestrova/screens/auth/account_page_frame.h"
#include "kestrova/screens/auth/auth_page_parts.h"
#include "kestrova/screens/auth/verification_form.h"
#include "kestrova/widgets/shared/phone_number_field.h"

namespace kestrova {

namespace {

// Top alignment keeps the two widgets level when their heights differ. The stretches share out the
// width: 2 and 1 give the address about two thirds of the row and the postcode one third. The row
// has no parent until the caller adds it to a layout.
QHBoxLayout* pairRow(QWidget* left, int leftStretch, QWidget* right, int rightStretch) {
  auto* row = new QHBoxLayout();
  row->setSpacing(12);
  row->addWidget(left, leftStretch, Qt::AlignTop);
  row->addWidget(right, rightStretch, Qt::AlignTop);
  return row;
}

}  // namespace

CustomSignUpForm::CustomSignUpForm(QPointer<brenk::CognitoAuth> client,
                                   std::function<void(const QString&)> onSignUpComplete,
                                   std::function<void()> onSignInRequested, QWidget* parent)
    : QWidget(parent),
      client_(std::move(client)),
      onSignUpComplete_(std::move(onSignUpComplete)),
      onSignInRequested_(std::move(onSignInRequested)) {
  setObjectName(QStringLiteral("customSignUpForm"));
  // The colours are read once here and written into the country label and its error style, so
  // those two do not follow a later theme change.
  const brenk::ThemeData& theme = brenk::themeFor(parent);
  // Holds the form page now and the verification form later, and shows one of them at a time.
  stack_ = new QStackedLayout(this);
  stack_->setContentsMargins(0, 0, 0, 0);

  auto* form = new QWidget(this);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(0, 0, 0, 0);  // the page frame gives the inset
  column->setSpacing(16);
  addAccountHeader(column, form, QStringLiteral("Create Account"), QStringLiteral("Join the building assessment revolution"),
                   48, 32, std::nullopt, std::nullopt);
  banner_ = brenk::makeTintedErrorBanner(form);
  column->addWidget(banner_);

  firstName_ = new brenk::FormTextField(QStringLiteral("First Name"), form);
  lastName_ = new brenk::FormTextField(QStringLiteral("Last Name"), form);
  column->addLayout(pairRow(firstName_, 1, lastName_, 1));

  email_ = new brenk::FormTextField(QStringLiteral("Email"), form, true);
  email_->lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  column->addWidget(email_);

  phone_ = new PhoneNumberField(form);
  // Label, drop-down and error text share one box so that arrangeRows can move them as a single
  // cell.
  countryBox_ = new QWidget(form);
  auto* countryColumn = new QVBoxLayout(countryBox_);
  countryColumn->setContentsMargins(0, 0, 0, 0);
  countryColumn->setSpacing(4);
  auto* countryLabel = new QLabel(countryBox_);
  countryLabel->setTextFormat(Qt::RichText);
  countryLabel->setText(QStringLiteral("Country<span style=\"color:%1\"> *</span>").arg(theme.colorScheme.error.name()));
  QFont labelFont = countryLabel->font();
  labelFont.setPixelSize(12);
  labelFont.setWeight(QFont::DemiBold);
  countryLabel->setFont(labelFont);
  country_ = new QComboBox(countryBox_);
  country_->setObjectName(QStringLiteral("countrySelector"));
  country_->setPlaceholderText(QStringLiteral("Select country"));
  country_->setAccessibleName(QStringLiteral("Country"));
  for (const brenk::CountryEntry& entry : brenk::countries()) {
    // The enum value travels as the item's data, so a row is matched to its country by value and
    // the order of the list does not matter.
    country_->addItem(QString::fromUtf8(entry.name), static_cast<int>(entry.value));
  }
  // Starts with no row chosen, to agree with the empty country_value_. A preselected row would
  // look like a choice that validation still reports as missing.
  country_->setCurrentIndex(-1);
  countryError_ = new QLabel(countryBox_);
  countryError_->setTextFormat(Qt::PlainText);
  countryError_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(theme.colorScheme.error.name()));
  countryError_->hide();
  countryColumn->addWidget(countryLabel);
  countryColumn->addSpacing(2);
  countryColumn->addWidget(country_);
  countryColumn->addWidget(countryError_);
  phoneCountryGrid_ = new QGridLayout();
  phoneCountryGrid_->setHorizontalSpacing(12);
  phoneCountryGrid_->setVerticalSpacing(16);
  column->addLayout(phoneCountryGrid_);

  address_ = new brenk::FormTextField(QStringLiteral("Address"), form);
  postcode_ = new brenk::FormTextField(QStringLiteral("Postcode"), form, true);
  column->addLayout(pairRow(address_, 2, postcode_, 1));
  taxNumber_ = new brenk::FormTextField(QStringLiteral("Tax Number (Optional)"), form);
  column->addWidget(taxNumber_);
  password_ = new brenk::FormTextField(QStringLiteral("Password"), form, true);
  password_->setObscured(true);
  column->addWidget(password_);
  confirm_ = new brenk::FormTextField(QStringLiteral("Confirm Password"), form, true);
  confirm_->setObscured(true);
  column->addWidget(confirm_);

  auto* privacy = brenk::makeLinkButton(QStringLiteral("Privacy Policy"), form, true);
  privacy->setObjectName(QStringLiteral("privacyLink"));
  column->addWidget(brenk::makePromptRow(QStringLiteral("By creating an account, you agree to our "), privacy, form));
  create_ = makeAccountPrimaryButton(QStringLiteral("Create Account"), form);
  column->addWidget(create_);
  signIn_ = brenk::makeLinkButton(QStringLiteral("Sign in"), form);
  signIn_->setObjectName(QStringLiteral("signInLink"));
  column->addWidget(brenk::makePromptRow(QStringLiteral("Already have an account? "), signIn_, form));

  page_ = new AccountPageFrame(
      form, makeAccountPanelContent(0xE873 /* assessment */, QStringLiteral("Join the supernatural building assessment revolution"), this),
      {500, 400}, true, this);
  stack_->addWidget(page_);
  // The grid is empty up to here. The first arrangement is made by hand because the signal
  // connected below only reports later changes of width.
  arrangeRows(page_->isWide());
  connect(page_, &AccountPageFrame::wideChanged, this, &CustomSignUpForm::arrangeRows);

  // QComboBox emits activated for the user's choices but not for setCurrentIndex, so the call
  // inside selectCountry does not come back here.
  connect(country_, &QComboBox::activated, this, [this](int index) {
    if (index < 0) return;
    selectCountry(static_cast<brenk::Country>(country_->itemData(index).toInt()));
  });
  // A code picked in the phone field changes the calling code alone and leaves the country as it
  // is, so the two may differ. Choosing a country afterwards overwrites the code again.
  connect(phone_, &PhoneNumberField::codeChanged, this, [this](brenk::CountryCallingCode code) { callingCode_ = code; });
  connect(create_, &QPushButton::clicked, this, &CustomSignUpForm::submit);
  connect(confirm_->lineEdit(), &QLineEdit::returnPressed, this, &CustomSignUpForm::submit);
  connect(signIn_, &QPushButton::clicked, this, [this] {
    if (onSignInRequested_) onSignInRequested_();
  });
  connect(privacy, &QPushButton::clicked, this, [] {
    const QUrl url(brenk::Config::websiteUrl() + QStringLiteral("/privacy-policy"));
    // Only a web address is handed to the system. If the configured site address were empty,
    // "/privacy-policy" would have no scheme and the click would do nothing.
    if (url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http"))) {
      QDesktopServices::openUrl(url);
    }
  });
}

// Both widgets are taken out first because they are the same objects placed again in other cells.
// Wide puts them side by side at equal width, narrow puts the country below the phone.
void CustomSignUpForm::arrangeRows(bool wide) {
  phoneCountryGrid_->removeWidget(phone_);
  phoneCountryGrid_->removeWidget(countryBox_);
  if (wide) {
    phoneCountryGrid_->addWidget(phone_, 0, 0, Qt::AlignTop);
    phoneCountryGrid_->addWidget(countryBox_, 0, 1, Qt::AlignTop);
    phoneCountryGrid_->setColumnStretch(0, 1);
    phoneCountryGrid_->setColumnStretch(1, 1);
  } else {
    phoneCountryGrid_->addWidget(phone_, 0, 0);
    phoneCountryGrid_->addWidget(countryBox_, 1, 0);
    // Without this reset the second column, now empty, would keep its share of the width from an
    // earlier wide arrangement.
    phoneCountryGrid_->setColumnStretch(1, 0);
  }
}

// Uses isHidden, which tells whether the label itself was hidden, so the answer is also right
// while the form is not on screen.
std::optional<QString> CustomSignUpForm::countryError() const {
  if (countryError_->isHidden()) return std::nullopt;
  return countryError_->text();
}

// An empty value clears the drop-down but leaves the calling code and the phone field untouched.
void CustomSignUpForm::selectCountry(std::optional<brenk::Country> country) {
  country_value_ = country;
  if (!country) {
    country_->setCurrentIndex(-1);
    return;
  }
  country_->setCurrentIndex(country_->findData(static_cast<int>(*country)));
  // The member is set directly, so it is right whether or not the phone field reports the new code
  // through codeChanged.
  callingCode_ = brenk::callingCodeFromCountryCode(brenk::countryCode(*country));
  phone_->setCallingCode(callingCode_);
}

// The passwords are left out; submit passes the password on separately.
SignUpInput CustomSignUpForm::input() const {
  SignUpInput in;
  in.email = email_->text();
  in.firstName = firstName_->text();
  in.lastName = lastName_->text();
  in.callingCode = callingCode_;
  in.phone = phone_->number();
  in.address = address_->text();
  in.country = country_value_;
  in.postcode = postcode_->text();
  in.taxNumber = taxNumber_->text();
  return in;
}

// Runs every check without stopping at the first failure, so the user sees all the messages at
// once. A field that passes is given an empty message, which replaces one from an earlier attempt.
// Names, address and tax number have no check here.
bool CustomSignUpForm::validateFields() {
  bool ok = true;
  auto check = [&ok](brenk::FormTextField* field, std::optional<QString> message) {
    field->setError(message);
    if (message) ok = false;
  };
  check(email_, validateSignUpEmail(email_->text()));
  if (!phone_->validate()) ok = false;
  const std::optional<QString> countryMessage =
      country_value_ ? std::nullopt : std::optional<QString>(QStringLiteral("Country is required"));
  countryError_->setText(countryMessage.value_or(QString()));
  countryError_->setVisible(countryMessage.has_value());
  if (countryMessage) ok = false;
  check(postcode_, validateRequired(postcode_->text(), QStringLiteral("Postcode")));
  check(password_, validatePassword(password_->text()));
  check(confirm_, validateConfirmPassword(confirm_->text(), password_->text()));
  return ok;
}

void CustomSignUpForm::submit() {
  // The Return key in the confirmation field leads here as well as the button, so this test is
  // what stops a second request while one is running.
  if (create_->isBusy()) return;
  if (!validateFields()) return;
  if (!country_value_) {
    banner_->setMessage(QStringLiteral("Please select a country"));
    return;
  }
  const SignUpInput in = input();
  brenk::spawn(runSignUp(signUpUserName(in.email), password_->text(), buildSignUpAttributes(in)));
}

// The arguments are taken by value because the coroutine outlives the call in submit; references
// could dangle once it is suspended.
QCoro::Task<> CustomSignUpForm::runSignUp(QString username, QString password, brenk::UserAttributes attributes) {
  QPointer<CustomSignUpForm> self(this);
  QPointer<brenk::CognitoAuth> client = client_;
  create_->setBusy(true);
  banner_->setMessage(std::nullopt);
  std::exception_ptr failure;
  brenk::SignUpResult result;
  try {
    // Thrown inside the try so that a missing client reaches the banner in the same way as a
    // failed request.
    if (!client) throw brenk::StateError(QStringLiteral("No sign-in client is configured"));
    result = co_await client->signUp(username, password, attributes);
  } catch (...) {
    // The failure is only stored here. The form may have been destroyed during the wait, so self
    // has to be tested before any member is touched, on failure as on success.
    failure = std::current_exception();
  }
  if (!self) co_return;
  // Comes before the callbacks, since these may take the form away.
  create_->setBusy(false);
  if (failure) {
    banner_->setMessage(brenk::errorText(failure));
    co_return;
  }
  if (result.userConfirmed) {
    if (onSignUpComplete_) onSignUpComplete_(username);
    co_return;
  }
  showVerification(username);
}

// Runs once: a second call finds verification_ set and returns. The address given is the user name
// the account was created with, not the raw text of the field. The callbacks run later, so they
// hold their own copy of it and a guarded pointer to this form.
void CustomSignUpForm::showVerification(const QString& email) {
  if (verification_) return;
  QPointer<CustomSignUpForm> self(this);
  verification_ = new VerificationForm(
      client_, email,
      [self, email] {
        if (self && self->onSignUpComplete_) self->onSignUpComplete_(email);
      },
      [self] {
        if (self && self->onSignInRequested_) self->onSignInRequested_();
      },
      this);
  stack_->addWidget(verification_);
  stack_->setCurrentWidget(verification_);
}

}  // namespace kestrova
