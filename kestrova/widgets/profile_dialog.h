#pragma once

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <memory>
#include <optional>

#include "brenk_common/models/country.h"
#include "brenk_common/models/default_configs.h"
#include "brenk_common/models/user.h"
#include "brenk_common/providers/async_value.h"
#include "brenk_common/providers/auth_controller.h"
#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "kestrova/services/shared/profile_form_model.h"
#include "kestrova/widgets/profile_form_binding.h"

namespace kestrova {

class PhoneNumberField;

// The signed-in user's own profile without leaving the screen: name, phone, country, address,
// postcode, tax number and description, with the avatar and user id for reference; a view of
// ProfileFormModel. Choosing a country loads its business defaults, which are saved with the
// profile. Save stays disabled until a user is shown; a dialog opened while the user was still
// loading fills itself when the user arrives.
class ProfileDialog : public QDialog {
  Q_OBJECT

 public:
  ProfileDialog(brenk::ProviderContainer& container, brenk::AsyncValue<std::shared_ptr<brenk::User>> userAsync,
                QWidget* parent = nullptr);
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
  ProfileFormModel& model() const { return *model_; }
  std::optional<brenk::Country> selectedCountry() const { return model_->country(); }
  std::optional<brenk::CountryCallingCode> selectedCallingCode() const { return model_->callingCode(); }
  const std::optional<brenk::DefaultConfigs>& loadedDefaults() const { return model_->loadedDefaults(); }
  bool isLoadingDefaults() const { return model_->isLoadingDefaults(); }

  // What "Save Changes" sends for the fields as they are now.
  brenk::ProfileUpdate buildUpdate() const { return model_->buildUpdate(); }
  // Chooses a country as the drop-down does (loads its defaults).
  void chooseCountry(brenk::Country country) { model_->chooseCountry(country); }
  void saveProfile() { model_->save(); }

 private:
  void refresh();

  ProfileFormModel* model_;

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
