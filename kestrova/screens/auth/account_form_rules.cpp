/*
 * Checks the text typed into the sign-up and confirmation forms and turns a filled-in sign-up form
 * into the attribute list for the user pool. The checks keep no state and return the first message
 * that applies, testing for emptiness before format so that an empty field is reported as missing.
 * Checking and building are separate steps: buildSignUpAttributes validates nothing itself, so the
 * checks belong before it.
 */
#include "kestrova/screens/auth/account_form_rules.h"

#include <QRegularExpression>

#include "brenk_common/platform/cognito/cognito_auth.h"
#include "brenk_common/utils/phone_numbers.h"

namespace kestrova {

bool isValidEmail(const QString& text) {
  static const QRegularExpression pattern(QStringLiteral("^[\\w.-]+@([\\w-]+\\.)+[\\w-]{2,}$"));
  return pattern.match(text).hasMatch();
}

std::optional<QString> validateSignUpEmail(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Email is required");
  if (!isValidEmail(text)) return QStringLiteral("Enter a valid email");
  return std::nullopt;
}

std::optional<QString> validateRequired(const QString& text, const QString& label) {
  if (text.isEmpty()) return label + QStringLiteral(" is required");
  return std::nullopt;
}

std::optional<QString> validatePassword(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Password is required");
  // Counts code points rather than UTF-16 units: four emoji outside the basic plane have a size()
  // of 8 but count as 4 here, so they are refused.
  if (text.toUcs4().size() < 8) return QStringLiteral("Password must be at least 8 characters");
  return std::nullopt;
}

std::optional<QString> validateConfirmPassword(const QString& text, const QString& password) {
  if (text.isEmpty()) return QStringLiteral("Please confirm your password");
  if (text != password) return QStringLiteral("Passwords do not match");
  return std::nullopt;
}

std::optional<QString> validateConfirmEmail(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Email is required");
  if (!isValidEmail(text)) return QStringLiteral("Enter a valid email address");
  return std::nullopt;
}

std::optional<QString> validateConfirmationCode(const QString& text) {
  if (text.isEmpty()) return QStringLiteral("Verification code is required");
  if (text.size() != 6) return QStringLiteral("Code must be 6 digits");
  return std::nullopt;
}

QString signUpUserName(const QString& email) { return email.trimmed().toLower(); }

brenk::UserAttributes buildSignUpAttributes(const SignUpInput& input) {
  using brenk::CognitoAuth;
  brenk::UserAttributes out;
  out.append({QStringLiteral("email"), signUpUserName(input.email)});
  if (!input.firstName.trimmed().isEmpty()) out.append({QStringLiteral("given_name"), input.firstName.trimmed()});
  if (!input.lastName.trimmed().isEmpty()) out.append({QStringLiteral("family_name"), input.lastName.trimmed()});
  const QString phone = brenk::joinPhoneNumber(input.callingCode, input.phone);
  if (!phone.isEmpty()) out.append({QStringLiteral("phone_number"), phone});
  if (!input.address.isEmpty()) out.append({QStringLiteral("address"), input.address.trimmed()});
  if (input.country) {
    out.append({CognitoAuth::customAttribute(QStringLiteral("country")), brenk::countryCode(*input.country)});
  }
  out.append({CognitoAuth::customAttribute(QStringLiteral("postCode")), input.postcode.trimmed()});
  if (!input.taxNumber.isEmpty()) {
    out.append({CognitoAuth::customAttribute(QStringLiteral("taxNumber")), input.taxNumber.trimmed()});
  }
  return out;
}

}  // namespace kestrova
