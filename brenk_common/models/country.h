#pragma once

#include <QMetaType>
#include <QString>
#include <array>

namespace brenk {

// The countries the service is offered in; accounts, companies and properties store the code
// (the United Kingdom is "UK").
enum class Country {
  au,
  nz,
  us,
  ca,
  ar,
  at,
  be,
  br,
  cl,
  co,
  cz,
  dk,
  eg,
  fj,
  fi,
  fr,
  de,
  id,
  ie,
  il,
  it,
  jp,
  my,
  mx,
  nl,
  ng,
  no,
  pe,
  ph,
  pl,
  sa,
  sg,
  za,
  kr,
  es,
  se,
  ch,
  th,
  ae,
  uk,
  vn,
};

struct CountryEntry {
  Country value;
  const char* code;
  const char* name;  // English display name
};

// Every country in display order, for the drop-downs.
const std::array<CountryEntry, 41>& countries();
// The country whose code equals `code` ignoring case; au when none does.
Country countryFromString(const QString& code);
QString countryCode(Country country);
QString countryName(Country country);
// "Country.nz"
QString toString(Country country);

// Telephone calling codes offered in front of a phone number, ascending by code. Canada shares
// the value us.
enum class CountryCallingCode {
  us,
  eg,
  za,
  nl,
  be,
  fr,
  es,
  it,
  ch,
  at,
  uk,
  dk,
  se,
  no,
  pl,
  de,
  pe,
  mx,
  ar,
  br,
  cl,
  co,
  my,
  au,
  id,
  ph,
  nz,
  sg,
  th,
  jp,
  kr,
  vn,
  ng,
  ie,
  fi,
  cz,
  fj,
  sa,
  ae,
  il,
};

struct CallingCodeEntry {
  CountryCallingCode value;
  const char* dialCode;  // with the leading plus
  const char* label;
};

const std::array<CallingCodeEntry, 40>& callingCodes();
// The calling code for a two-letter country code in any case (CA gives us); au for any other text.
CountryCallingCode callingCodeFromCountryCode(const QString& code);
QString dialCode(CountryCallingCode code);
QString callingCodeLabel(CountryCallingCode code);
// "CountryCallingCode.us"
QString toString(CountryCallingCode code);

}  // namespace brenk

Q_DECLARE_METATYPE(brenk::Country)
Q_DECLARE_METATYPE(brenk::CountryCallingCode)
