/*
 * Turns country codes and telephone calling codes into enum values and back, by way of constant
 * tables. A Country or CountryCallingCode value is the index of its own row, so codes, names, dial
 * codes and labels come from direct array access. Text goes the other way by a linear search that
 * ignores case and falls back to Australia. A third table joins the two enums: it leads from a
 * country's code to its calling code, and is searched backwards to name a calling code.
 */
#include "brenk_common/models/country.h"

namespace brenk {

namespace {

// Declaration order: the value's name is its code in lower case.
constexpr std::array<CountryEntry, 41> kCountries{{
    {Country::au, "AU", "Australia"},
    {Country::nz, "NZ", "New Zealand"},
    {Country::us, "US", "United States"},
    {Country::ca, "CA", "Canada"},
    {Country::ar, "AR", "Argentina"},
    {Country::at, "AT", "Austria"},
    {Country::be, "BE", "Belgium"},
    {Country::br, "BR", "Brazil"},
    {Country::cl, "CL", "Chile"},
    {Country::co, "CO", "Colombia"},
    {Country::cz, "CZ", "Czech Republic"},
    {Country::dk, "DK", "Denmark"},
    {Country::eg, "EG", "Egypt"},
    {Country::fj, "FJ", "Fiji"},
    {Country::fi, "FI", "Finland"},
    {Country::fr, "FR", "France"},
    {Country::de, "DE", "Germany"},
    {Country::id, "ID", "Indonesia"},
    {Country::ie, "IE", "Ireland"},
    {Country::il, "IL", "Israel"},
    {Country::it, "IT", "Italy"},
    {Country::jp, "JP", "Japan"},
    {Country::my, "MY", "Malaysia"},
    {Country::mx, "MX", "Mexico"},
    {Country::nl, "NL", "Netherlands"},
    {Country::ng, "NG", "Nigeria"},
    {Country::no, "NO", "Norway"},
    {Country::pe, "PE", "Peru"},
    {Country::ph, "PH", "Philippines"},
    {Country::pl, "PL", "Poland"},
    {Country::sa, "SA", "Saudi Arabia"},
    {Country::sg, "SG", "Singapore"},
    {Country::za, "ZA", "South Africa"},
    {Country::kr, "KR", "South Korea"},
    {Country::es, "ES", "Spain"},
    {Country::se, "SE", "Sweden"},
    {Country::ch, "CH", "Switzerland"},
    {Country::th, "TH", "Thailand"},
    {Country::ae, "AE", "United Arab Emirates"},
    {Country::uk, "UK", "United Kingdom"},
    {Country::vn, "VN", "Vietnam"},
}};

// Row order must be the order of the CountryCallingCode enumerators, since dialCode and
// callingCodeLabel use the value as the row index. A new calling code needs its enumerator and row
// at the same position, the size 40 raised here, in callingCodes() and in the header, and a row in
// kCallingCodeByCountry. The two enums are ordered differently, so one must not be cast to the
// other: Country::nz is 1, while CountryCallingCode::nz is 26.
constexpr std::array<CallingCodeEntry, 40> kCallingCodes{{
    {CountryCallingCode::us, "+1", "US / Canada"},
    {CountryCallingCode::eg, "+20", "Egypt"},
    {CountryCallingCode::za, "+27", "South Africa"},
    {CountryCallingCode::nl, "+31", "Netherlands"},
    {CountryCallingCode::be, "+32", "Belgium"},
    {CountryCallingCode::fr, "+33", "France"},
    {CountryCallingCode::es, "+34", "Spain"},
    {CountryCallingCode::it, "+39", "Italy"},
    {CountryCallingCode::ch, "+41", "Switzerland"},
    {CountryCallingCode::at, "+43", "Austria"},
    {CountryCallingCode::uk, "+44", "United Kingdom"},
    {CountryCallingCode::dk, "+45", "Denmark"},
    {CountryCallingCode::se, "+46", "Sweden"},
    {CountryCallingCode::no, "+47", "Norway"},
    {CountryCallingCode::pl, "+48", "Poland"},
    {CountryCallingCode::de, "+49", "Germany"},
    {CountryCallingCode::pe, "+51", "Peru"},
    {CountryCallingCode::mx, "+52", "Mexico"},
    {CountryCallingCode::ar, "+54", "Argentina"},
    {CountryCallingCode::br, "+55", "Brazil"},
    {CountryCallingCode::cl, "+56", "Chile"},
    {CountryCallingCode::co, "+57", "Colombia"},
    {CountryCallingCode::my, "+60", "Malaysia"},
    {CountryCallingCode::au, "+61", "Australia"},
    {CountryCallingCode::id, "+62", "Indonesia"},
    {CountryCallingCode::ph, "+63", "Philippines"},
    {CountryCallingCode::nz, "+64", "New Zealand"},
    {CountryCallingCode::sg, "+65", "Singapore"},
    {CountryCallingCode::th, "+66", "Thailand"},
    {CountryCallingCode::jp, "+81", "Japan"},
    {CountryCallingCode::kr, "+82", "South Korea"},
    {CountryCallingCode::vn, "+84", "Vietnam"},
    {CountryCallingCode::ng, "+234", "Nigeria"},
    {CountryCallingCode::ie, "+353", "Ireland"},
    {CountryCallingCode::fi, "+358", "Finland"},
    {CountryCallingCode::cz, "+420", "Czech Republic"},
    {CountryCallingCode::fj, "+679", "Fiji"},
    {CountryCallingCode::sa, "+966", "Saudi Arabia"},
    {CountryCallingCode::ae, "+971", "United Arab Emirates"},
    {CountryCallingCode::il, "+972", "Israel"},
}};

// Country codes with a calling code of their own name, and CA.
constexpr std::pair<const char*, CountryCallingCode> kCallingCodeByCountry[] = {
    {"AE", CountryCallingCode::ae},
    {"AR", CountryCallingCode::ar},
    {"AT", CountryCallingCode::at},
    {"AU", CountryCallingCode::au},
    {"BE", CountryCallingCode::be},
    {"BR", CountryCallingCode::br},
    {"CH", CountryCallingCode::ch},
    {"CL", CountryCallingCode::cl},
    {"CO", CountryCallingCode::co},
    {"CZ", CountryCallingCode::cz},
    {"DE", CountryCallingCode::de},
    {"DK", CountryCallingCode::dk},
    {"EG", CountryCallingCode::eg},
    {"ES", CountryCallingCode::es},
    {"FI", CountryCallingCode::fi},
    {"FJ", CountryCallingCode::fj},
    {"FR", CountryCallingCode::fr},
    {"ID", CountryCallingCode::id},
    {"IE", CountryCallingCode::ie},
    {"IL", CountryCallingCode::il},
    {"IT", CountryCallingCode::it},
    {"JP", CountryCallingCode::jp},
    {"KR", CountryCallingCode::kr},
    {"MX", CountryCallingCode::mx},
    {"MY", CountryCallingCode::my},
    {"NG", CountryCallingCode::ng},
    {"NL", CountryCallingCode::nl},
    {"NO", CountryCallingCode::no},
    {"NZ", CountryCallingCode::nz},
    {"PE", CountryCallingCode::pe},
    {"PH", CountryCallingCode::ph},
    {"PL", CountryCallingCode::pl},
    {"SA", CountryCallingCode::sa},
    {"SE", CountryCallingCode::se},
    {"SG", CountryCallingCode::sg},
    {"TH", CountryCallingCode::th},
    {"UK", CountryCallingCode::uk},
    {"US", CountryCallingCode::us},
    {"VN", CountryCallingCode::vn},
    {"ZA", CountryCallingCode::za},
    {"CA", CountryCallingCode::us},
};

// Searches kCallingCodeByCountry by value, the reverse of callingCodeFromCountryCode. The result
// points at a string literal, so it stays valid for the whole run.
const char* callingCodeName(CountryCallingCode code) {
  for (const auto& [country, value] : kCallingCodeByCountry) {
    // Two rows carry us: "US" and "CA". Leaving out "CA" makes the name of us "US" wherever the
    // two rows stand in the table.
    if (value == code && qstrcmp(country, "CA") != 0) return country;
  }
  // Each enumerator has a row, so this serves only a value added to the enum but not to the table.
  return "";
}

}  // namespace

// The reference is to constant data with static lifetime, so callers may keep it without copying
// the rows.
const std::array<CountryEntry, 41>& countries() { return kCountries; }

// There is no trimming and no alias: "Nz" gives nz, but " nz" and "GB" match no row and give au,
// as does an empty text. A caller that must tell an unknown code from Australia has to check the
// text itself.
Country countryFromString(const QString& code) {
  const QString lower = code.toLower();
  for (const auto& entry : kCountries) {
    // The table holds upper-case codes, so both sides are lowered before they are compared.
    if (QString::fromLatin1(entry.code).toLower() == lower) return entry.value;
  }
  return Country::au;
}

// The cast to an index is unchecked, so `country` must be a declared enumerator. Country::nz is 1,
// and row 1 holds "NZ".
QString countryCode(Country country) { return QLatin1String(kCountries[static_cast<size_t>(country)].code); }
QString countryName(Country country) { return QLatin1String(kCountries[static_cast<size_t>(country)].name); }
// Lower-casing the code yields the enumerator's name only because the two are spelled alike, as in
// Country::nz and "NZ".
QString toString(Country country) { return QStringLiteral("Country.") + countryCode(country).toLower(); }

const std::array<CallingCodeEntry, 40>& callingCodes() { return kCallingCodes; }

// "ca" becomes "CA" and gives us, whose dial code is "+1"; "GB" or an empty text matches no row
// and gives au, "+61".
CountryCallingCode callingCodeFromCountryCode(const QString& code) {
  const QString upper = code.toUpper();
  for (const auto& [country, value] : kCallingCodeByCountry) {
    // Only the input needs its case changed, since the codes in this table are all upper case.
    if (upper == QLatin1String(country)) return value;
  }
  return CountryCallingCode::au;
}

// Same unchecked indexing as in countryCode, on the other table: CountryCallingCode::nz is 26, and
// row 26 holds "+64".
QString dialCode(CountryCallingCode code) { return QLatin1String(kCallingCodes[static_cast<size_t>(code)].dialCode); }
QString callingCodeLabel(CountryCallingCode code) {
  return QLatin1String(kCallingCodes[static_cast<size_t>(code)].label);
}
QString toString(CountryCallingCode code) {
  return QStringLiteral("CountryCallingCode.") + QString::fromLatin1(callingCodeName(code)).toLower();
}

}  // namespace brenk
