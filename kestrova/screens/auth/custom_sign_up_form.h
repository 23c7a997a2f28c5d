#pragma once

#include <QComboBox>
#include <QPointer>
#include <QStackedLayout>
#include <QWidget>
#include <functional>
#include <optional>

#include "brenk_common/models/country.h"
#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "kestrova/screens/auth/account_form_rules.h"

class QGridLayout;

namespace kestrova {

class AccountPageFrame;
class PhoneNumberField;
class VerificationForm;

// The program's account creation: name, e-mail, phone, country, address, postcode, tax number
// and password, sent to the sign-in client as the new account's attributes. When the pool
// wants the e-mail confirmed the whole form gives way to a VerificationForm.
class CustomSignUpForm : public QWidget {
  Q_OBJECT

 public:
  CustomSignUpForm(QPointer<brenk::CognitoAuth> client, std::function<void(const QString& email)> onSignUpComplete,
                   std::function<void()> onSignInRequested, QWidget* parent = nullptr);

  brenk::FormTextField* firstNameField() const { return firstName_; }
  brenk::FormTextField* lastNameField() const { return lastName_; }
  brenk::FormTextField* emailField() const { return email_; }
  PhoneNumberField* phoneField() const { return phone_; }
  QComboBox* countrySelector() const { return country_; }
  brenk::FormTextField* addressField() const { return address_; }
  brenk::FormTextField* postcodeField() const { return postcode_; }
  brenk::FormTextField* taxNumberField() const { return taxNumber_; }
  brenk::FormTextField* passwordField() const { return password_; }
  brenk::FormTextField* confirmPasswordField() const { return confirm_; }
  brenk::BusyButton* createButton() const { return create_; }
  QPushButton* signInLink() const { return signIn_; }
  brenk::MessageBanner* errorBanner() const { return banner_; }
  std::optional<QString> countryError() const;
  AccountPageFrame* page() const { return page_; }
  // The verification form, once shown.
  VerificationForm* verificationForm() const { return verification_; }

  // Chooses a country (as the drop-down does): it also sets the calling code of that country.
  void selectCountry(std::optional<brenk::Country> country);
  std::optional<brenk::Country> selectedCountry() const { return country_value_; }
  std::optional<brenk::CountryCallingCode> selectedCallingCode() const { return callingCode_; }
  SignUpInput input() const;

  void submit();

 private:
  bool validateFields();
  void arrangeRows(bool wide);
  void showVerification(const QString& email);
  QCoro::Task<> runSignUp(QString username, QString password, brenk::UserAttributes attributes);

  QPointer<brenk::CognitoAuth> client_;
  std::function<void(const QString&)> onSignUpComplete_;
  std::function<void()> onSignInRequested_;
  QStackedLayout* stack_;
  AccountPageFrame* page_;
  VerificationForm* verification_ = nullptr;
  brenk::MessageBanner* banner_;
  brenk::FormTextField* firstName_;
  brenk::FormTextField* lastName_;
  brenk::FormTextField* email_;
  PhoneNumberField* phone_;
  QWidget* countryBox_;
  QComboBox* country_;
  QLabel* countryError_;
  brenk::FormTextField* address_;
  brenk::FormTextField* postcode_;
  brenk::FormTextField* taxNumber_;
  brenk::FormTextField* password_;
  brenk::FormTextField* confirm_;
  brenk::BusyButton* create_;
  QPushButton* signIn_;
  QGridLayout* phoneCountryGrid_;
  std::optional<brenk::Country> country_value_;
  std::optional<brenk::CountryCallingCode> callingCode_;
};

}  // namespace kestrova
