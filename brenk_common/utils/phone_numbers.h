#pragma once

#include <QString>
#include <optional>

#include "brenk_common/models/country.h"

namespace brenk {

// A stored telephone split into its calling code and the local digits.
struct SplitPhoneNumber {
  std::optional<CountryCallingCode> callingCode;  // none: no known code starts the number
  QString localNumber;
};

// Splits a stored telephone ("+" code digits) at the longest calling code that begins it
// ("+35312345" is Ireland's "+353", not a shorter code). A number that no code begins keeps
// all its text as the local number; an empty text gives an empty local number.
SplitPhoneNumber splitPhoneNumber(const QString& telephone);

// The full number of a calling code and local digits: the code's prefix followed by the
// trimmed digits, or an empty text when there are no digits or no code.
QString joinPhoneNumber(std::optional<CountryCallingCode> callingCode, const QString& localNumber);

// The phone field's check: empty passes (the number is optional); 1 to 7 digits give
// "Enter a valid phone number".
std::optional<QString> validatePhoneNumber(const QString& localNumber);

}  // namespace brenk
