#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QWidget>
#include <optional>

#include "brenk_common/models/country.h"
#include "brenk_common/models/default_configs.h"
#include "brenk_common/navigation/screen_navigation.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

namespace vorta {

// The module's page of the signed-in user's own profile when it runs stand-alone: the name,
// e-mail and id, and a form of names, phone with calling code, country, address, postcode,
// tax number and description. Choosing a country loads its default rates, tax and currency,
// which the next save sends. The form is filled once, from the user held when the page opens.
class ProfileScreen : public QWidget {
  Q_OBJECT
 public:
  ProfileScreen(brenk::ProviderContainer& container, brenk::ScreenNavigation navigation, QWidget* parent = nullptr);

  // "U" for no name; one word: its first letter; more: the first letters of the first and the
  // last word; upper-cased.
  static QString initials(const std::optional<QString>& displayName);

  QLineEdit* firstNameField() const { return firstName_; }
  QLineEdit* lastNameField() const { return lastName_; }
  QLineEdit* phoneField() const { return phone_; }
  QComboBox* callingCodeBox() const { return callingCode_; }
  QComboBox* countryBox() const { return country_; }
  QLineEdit* addressField() const { return address_; }
  QLineEdit* postcodeField() const { return postcode_; }
  QLineEdit* taxNumberField() const { return taxNumber_; }
  QLabel* taxLabel() const { return taxLabel_; }
  QLabel* avatar() const { return avatar_; }
  brenk::BusyButton* saveButton() const { return save_; }
  std::optional<brenk::CountryCallingCode> selectedCallingCode() const;
  std::optional<brenk::Country> selectedCountry() const { return selectedCountry_; }
  bool loadingDefaults() const { return loadingDefaults_ > 0; }

  void onCountryChanged(std::optional<brenk::Country> country);
  void saveProfile();

 private:
  void fillForm();
  void refreshHeader();
  void refreshSaveButton();
  QString taxLabelText() const;

  brenk::ProviderContainer& container_;
  brenk::ScreenNavigation navigation_;
  QLineEdit* firstName_ = nullptr;
  QLineEdit* lastName_ = nullptr;
  QLineEdit* phone_ = nullptr;
  QComboBox* callingCode_ = nullptr;
  QComboBox* country_ = nullptr;
  QLineEdit* address_ = nullptr;
  QLineEdit* postcode_ = nullptr;
  QLineEdit* taxNumber_ = nullptr;
  QPlainTextEdit* description_ = nullptr;
  QLabel* taxLabel_ = nullptr;
  QLabel* avatar_ = nullptr;
  QLabel* name_ = nullptr;
  QLabel* email_ = nullptr;
  QLabel* userId_ = nullptr;
  brenk::BusyButton* save_ = nullptr;
  std::optional<brenk::Country> selectedCountry_;
  std::optional<brenk::DefaultConfigs> defaults_;
  bool saving_ = false;
  int loadingDefaults_ = 0;
  brenk::ProviderSubscription userWatch_;
};

}  // namespace vorta
