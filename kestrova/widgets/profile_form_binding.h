#pragma once

#include <QComboBox>
#include <QPlainTextEdit>
#include <QWidget>

#include "brenk_common/widgets/auth/auth_form_parts.h"
#include "kestrova/services/shared/profile_form_model.h"

namespace kestrova {

class PhoneNumberField;

// The profile's country drop-down: every country in its declared order, each shown by its
// code (the name as the tooltip), none chosen.
QComboBox* makeProfileCountrySelector(QWidget* parent);

// The fields of a profile view.
struct ProfileFormFields {
  brenk::FormTextField* firstName = nullptr;
  brenk::FormTextField* lastName = nullptr;
  PhoneNumberField* phone = nullptr;
  QComboBox* country = nullptr;
  brenk::FormTextField* address = nullptr;
  brenk::FormTextField* postcode = nullptr;
  brenk::FormTextField* taxNumber = nullptr;
  QPlainTextEdit* description = nullptr;
};

// Ties the fields to the model for as long as `owner` lives: what the user types or picks goes
// to the model; the model's texts (when it fills them), country, calling code and tax label
// show in the fields.
void bindProfileForm(ProfileFormModel& model, const ProfileFormFields& fields, QObject* owner);

}  // namespace kestrova
