#include <gtest/gtest.h>

#include "brenk_common/models/country.h"

using namespace brenk;

TEST(Country, ReadsCodesIgnoringCaseWithAustraliaFallback) {
  struct Case {
    const char* code;
    Country expected;
  } cases[] = {{"NZ", Country::nz}, {"nz", Country::nz}, {"Nz", Country::nz}, {"uk", Country::uk},
               {"GB", Country::au}, {"", Country::au},   {"XX", Country::au}, {"no", Country::no}};
  for (const auto& c : cases) EXPECT_EQ(countryFromString(QString::fromLatin1(c.code)), c.expected) << c.code;
  EXPECT_EQ(countries().size(), 41u);
  EXPECT_EQ(countries().front().value, Country::au);
  EXPECT_EQ(countries().back().value, Country::vn);
  for (const auto& entry : countries()) {
    EXPECT_EQ(countryFromString(QString::fromLatin1(entry.code)), entry.value) << entry.code;
  }
  EXPECT_EQ(countryName(Country::uk), QStringLiteral("United Kingdom"));
  EXPECT_EQ(countryCode(Country::uk), QStringLiteral("UK"));
  EXPECT_EQ(toString(Country::nz), QStringLiteral("Country.nz"));
}

TEST(CountryCallingCode, FollowsTheCountryCode) {
  struct Case {
    const char* code;
    CountryCallingCode expected;
  } cases[] = {{"ca", CountryCallingCode::us}, {"US", CountryCallingCode::us}, {"uk", CountryCallingCode::uk},
               {"GB", CountryCallingCode::au}, {"", CountryCallingCode::au},   {"nz", CountryCallingCode::nz},
               {"Il", CountryCallingCode::il}};
  for (const auto& c : cases) EXPECT_EQ(callingCodeFromCountryCode(QString::fromLatin1(c.code)), c.expected) << c.code;
  EXPECT_EQ(dialCode(CountryCallingCode::us), QStringLiteral("+1"));
  EXPECT_EQ(callingCodeLabel(callingCodeFromCountryCode(QStringLiteral("CA"))), QStringLiteral("US / Canada"));
  EXPECT_EQ(dialCode(CountryCallingCode::ng), QStringLiteral("+234"));
  EXPECT_EQ(toString(CountryCallingCode::us), QStringLiteral("CountryCallingCode.us"));
  // Every country but Canada has the calling code of its own name, in ascending order of code.
  EXPECT_EQ(callingCodes().size(), 40u);
  for (const auto& country : countries()) {
    if (country.value == Country::ca) continue;
    const CountryCallingCode code = callingCodeFromCountryCode(QString::fromLatin1(country.code));
    EXPECT_EQ(toString(code), QStringLiteral("CountryCallingCode.") + QString::fromLatin1(country.code).toLower());
    const QString label = country.value == Country::us ? QStringLiteral("US / Canada") : QString::fromLatin1(country.name);
    EXPECT_EQ(callingCodeLabel(code), label) << country.code;
  }
  for (size_t i = 1; i < callingCodes().size(); ++i) {
    EXPECT_LT(QString::fromLatin1(callingCodes()[i - 1].dialCode).mid(1).toInt(),
              QString::fromLatin1(callingCodes()[i].dialCode).mid(1).toInt());
  }
}
