#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <memory>
#include <optional>

#include "brenk_common/models/country.h"
#include "brenk_common/models/default_configs.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"

namespace kestrova {

class PhoneNumberField;

// The initials of a name: "U" for none or an empty one; the first letter of a one-word name;
// else the first letters of the first and the last word, upper-cased.
QString profileInitials(const std::optional<QString>& name);

// The signed-in user's own profile without leaving the screen: name, phone, country, address,
// postcode, tax number and description, with the avatar and user id for reference. Choosing a
// country loads its business defaults, which are saved with the profile. Save stays disabled
// until a user is shown; a dialog opened while the user was still loading fills itself when
// the user arrives.
class ProfileDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ProfileDialog(brenk::AsyncValue<std::shared_ptr<brenk::User>> userAsync, QWidget* parent = nullptr);
  ~ProfileDialog() override;

  brenk::FormTextField* firstNameField() const { return firstName_; }
  brenk::FormTextField* lastNameField() const { return lastName_; }
  PhoneNumberField* phoneField() const { return phone_; }
  QComboBox* countrySelector() const { return country_; }
  brenk::FormTextField* addressField() const { return address_; }
  brenk::FormTextField* postcodeField() const { return postcode_; }
  brenk::FormTextField* taxNumberField() const { return taxNumber_; }
  QPlainTextEdit* descriptionField() const { return description_; }
  QLabel* userIdLabel() const { return userId_; }
  QLabel* initialsLabel() const { return initials_; }
  // The avatar's frame: the picture ("dialog_avatar_" + id) over the initials, or the initials alone.
  QWidget* avatarFrame() const { return avatarFrame_; }
  QLabel* descriptionLabel() const { return descriptionCaption_; }
  brenk::BusyButton* saveButton() const { return save_; }
  std::optional<brenk::Country> selectedCountry() const { return country_value_; }
  std::optional<brenk::CountryCallingCode> selectedCallingCode() const { return callingCode_; }
  const std::optional<brenk::DefaultConfigs>& loadedDefaults() const { return defaults_; }
  bool isLoadingDefaults() const { return loadingDefaults_; }

  // What "Save Changes" sends for the fields as they are now.
  brenk::ProfileUpdate buildUpdate() const;
  // Chooses a country as the drop-down does (loads its defaults).
  void chooseCountry(brenk::Country country);
  void saveProfile();

 private:
  void fill(const std::shared_ptr<brenk::User>& user);
  void refreshTaxLabel();
  void refreshSave();
  QCoro::Task<> loadDefaults(brenk::Country country);
  QCoro::Task<> runSave(brenk::ProfileUpdate update);

  std::shared_ptr<brenk::User> user_;
  std::optional<brenk::Country> country_value_;
  std::optional<brenk::CountryCallingCode> callingCode_ = brenk::CountryCallingCode::au;
  std::optional<brenk::DefaultConfigs> defaults_;
  // The telephone as stored and the split it was shown as: an unchanged number is saved as it was.
  QString storedTelephone_;
  std::optional<brenk::CountryCallingCode> shownCode_;
  QString shownNumber_;
  bool saving_ = false;
  bool loadingDefaults_ = false;
  bool disposed_ = false;

  QWidget* avatarFrame_;
  QLabel* initials_;
  brenk::FormTextField* firstName_;
  brenk::FormTextField* lastName_;
  PhoneNumberField* phone_;
  QComboBox* country_;
  brenk::FormTextField* address_;
  brenk::FormTextField* postcode_;
  brenk::FormTextField* taxNumber_;
  QLabel* descriptionCaption_;
  QPlainTextEdit* description_;
  QLabel* userId_;
  brenk::BusyButton* save_;
  brenk::ProviderSubscription userSubscription_;
};

}  // namespace kestrova
