#pragma once

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QWidget>
#include <functional>

#include "brenk_common/providers/provider_container.h"
#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "kestrova/services/shared/profile_form_model.h"

namespace kestrova {

class PhoneNumberField;

// The page at "/settings/profile": the signed-in user's own profile (a view of
// ProfileFormModel) under a band in the accent colour with the avatar. The band, the user id
// and the tax label follow the session; the form is filled from the first user that arrives.
// A save closes the page through `close`.
class ProfileScreen : public QWidget {
  Q_OBJECT

 public:
  ProfileScreen(brenk::ProviderContainer& container, std::function<void()> close, QWidget* parent = nullptr);

  ProfileFormModel& model() const { return *model_; }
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
  // The avatar's square: the picture ("profile_screen_avatar_" + id) over the initials, or the initials.
  QWidget* avatarBox() const { return avatarBox_; }
  brenk::BusyButton* saveButton() const { return save_; }

 private:
  void showTexts();
  void refresh();
  void refreshAvatar();
  void refreshAccent();

  brenk::ProviderContainer& container_;
  std::function<void()> close_;
  ProfileFormModel* model_;
  bool showingTexts_ = false;
  QString avatarId_;

  QWidget* band_;
  QWidget* avatarBox_;
  QWidget* avatarView_ = nullptr;
  QLabel* initials_ = nullptr;
  QLabel* userId_;
  brenk::FormTextField* firstName_;
  brenk::FormTextField* lastName_;
  PhoneNumberField* phone_;
  QComboBox* country_;
  brenk::FormTextField* address_;
  brenk::FormTextField* postcode_;
  brenk::FormTextField* taxNumber_;
  QPlainTextEdit* description_;
  brenk::BusyButton* save_;
  brenk::ProviderSubscription user_;
  brenk::ProviderSubscription preferences_;
};

}  // namespace kestrova
