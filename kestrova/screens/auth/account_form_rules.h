#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/country.h"
#include "brenk_common/platform/cognito/cognito_user_pool_client.h"

namespace kestrova {

// The checks and the attribute map of the program's own account forms. Each check gives the
// message shown under its field, or none when the text passes. Texts are checked as typed.

// Whether the text is an e-mail address: name characters, dots and hyphens, "@", one or more
// domain labels each followed by a dot, and a top-level domain of at least two characters
// (sub-domains and long top-level domains pass).
bool isValidEmail(const QString& text);

// Sign-up e-mail: "Email is required", "Enter a valid email".
std::optional<QString> validateSignUpEmail(const QString& text);
// A required field: its label followed by " is required" when the text is empty (blanks pass).
std::optional<QString> validateRequired(const QString& text, const QString& label);
// "Password is required", "Password must be at least 8 characters" (characters as typed).
std::optional<QString> validatePassword(const QString& text);
// "Please confirm your password", "Passwords do not match" (compared exactly).
std::optional<QString> validateConfirmPassword(const QString& text, const QString& password);
// The confirmation form's e-mail: "Email is required", "Enter a valid email address".
std::optional<QString> validateConfirmEmail(const QString& text);
// The confirmation form's code: "Verification code is required", "Code must be 6 digits".
std::optional<QString> validateConfirmationCode(const QString& text);

// What the sign-up form collected, as typed.
struct SignUpInput {
  QString email;
  QString firstName;
  QString lastName;
  std::optional<brenk::CountryCallingCode> callingCode;
  QString phone;
  QString address;
  std::optional<brenk::Country> country;
  QString postcode;
  QString taxNumber;
};

// The e-mail as the pool's user name: trimmed and lower-cased.
QString signUpUserName(const QString& email);

// The user attributes of a sign-up, in this order: "email"; "given_name" and "family_name"
// when not blank; "phone_number" (code prefix and digits) when digits and a code are there;
// "address" when typed (blanks are sent trimmed, as empty); "custom:country"; "custom:postCode"
// always; "custom:taxNumber" when typed.
brenk::UserAttributes buildSignUpAttributes(const SignUpInput& input);

}  // namespace kestrova
