/*
 * Pins the rules that the account forms apply to typed text before anything is sent, and the shape
 * of the attributes a sign-up sends. The validators return an optional message, where no value
 * means the input is accepted, and the tables compare that through one helper. The phone tests
 * cover checking, splitting and joining, and the last test shows joining and trimming at work on a
 * whole sign-up. Validators judge the text as typed, whereas the attributes are built from trimmed
 * text.
 */
#include "kestrova/screens/auth/account_form_rules.h"

#include <gtest/gtest.h>

#include "brenk_common/utils/phone_numbers.h"

using namespace kestrova;
using brenk::Country;
using brenk::CountryCallingCode;

namespace {

// Turns an absent message into "ok", so accepted and refused rows share one table column and a
// failure prints readable text. An empty message would still differ from "ok".
std::string messageOf(const std::optional<QString>& m) { return m ? m->toStdString() : "ok"; }

}  // namespace

TEST(AccountFormRules, EmailChecks) {
  // The two forms agree on which addresses pass but word the pattern failure differently, hence a
  // column for each.
  struct Case {
    const char* text;
    const char* signUp;
    const char* confirm;
  } cases[] = {
      {"", "Email is required", "Email is required"},
      {"ann@example.com", "ok", "ok"},
      {"ann.lee-smith@mail.example.co.nz", "ok", "ok"},  // sub-domains
      {"ann@example.technology", "ok", "ok"},            // long top-level domain
      {"ann_1@ex-ample.io", "ok", "ok"},
      {" ann@example.com", "Enter a valid email", "Enter a valid email address"},  // checked as typed
      {"ann@example.com ", "Enter a valid email", "Enter a valid email address"},
      {"ann@example", "Enter a valid email", "Enter a valid email address"},
      {"ann@example.c", "Enter a valid email", "Enter a valid email address"},
      {"ann example@x.com", "Enter a valid email", "Enter a valid email address"},
      {"@example.com", "Enter a valid email", "Enter a valid email address"},
      {"ann@@example.com", "Enter a valid email", "Enter a valid email address"},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf8(c.text);
    EXPECT_EQ(messageOf(validateSignUpEmail(text)), c.signUp) << c.text;
    EXPECT_EQ(messageOf(validateConfirmEmail(text)), c.confirm) << c.text;
  }
}

TEST(AccountFormRules, PasswordRequiredAndCodeChecks) {
  // The confirmation is checked only against the password, so "1234567" typed twice gives "ok"
  // there although the password itself is too short. The row of seven accented letters takes 14
  // bytes in UTF-8 and is still refused, which shows that characters are counted, not bytes.
  struct Case {
    const char* password;
    const char* confirm;
    const char* passwordMessage;
    const char* confirmMessage;
  } cases[] = {
      {"", "", "Password is required", "Please confirm your password"},
      {"1234567", "1234567", "Password must be at least 8 characters", "ok"},
      {"12345678", "12345678", "ok", "ok"},
      {" pass wd ", " pass wd ", "ok", "ok"},  // blanks count as typed
      {"12345678", "12345679", "ok", "Passwords do not match"},
      {"12345678", "12345678 ", "ok", "Passwords do not match"},  // compared exactly
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9", "x", "Password must be at least 8 characters", "Passwords do not match"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(messageOf(validatePassword(QString::fromUtf8(c.password))), c.passwordMessage) << c.password;
    // The repeated password goes first and the original second. Swapping them would change the
    // result when just one of them is empty.
    EXPECT_EQ(messageOf(validateConfirmPassword(QString::fromUtf8(c.confirm), QString::fromUtf8(c.password))),
              c.confirmMessage)
        << c.password;
  }
  EXPECT_EQ(messageOf(validateRequired(QString(), QStringLiteral("Postcode"))), "Postcode is required");
  // Two blanks satisfy the required check, since only an empty text is refused. The attribute
  // builder later trims such a value to an empty one.
  EXPECT_EQ(messageOf(validateRequired(QStringLiteral("  "), QStringLiteral("Postcode"))), "ok");

  const std::pair<const char*, const char*> codes[] = {
      {"", "Verification code is required"}, {"12345", "Code must be 6 digits"},
      {"123456", "ok"},                      {"1234567", "Code must be 6 digits"},
  };
  for (const auto& [code, message] : codes) {
    EXPECT_EQ(messageOf(validateConfirmationCode(QString::fromLatin1(code))), message) << code;
  }
}

TEST(AccountFormRules, PhoneNumberCheckAndSplit) {
  // An empty number passes because the phone is optional. Otherwise eight digits is the shortest
  // accepted: "1234567" fails and "12345678" passes.
  const std::pair<const char*, const char*> checks[] = {
      {"", "ok"}, {"1", "Enter a valid phone number"}, {"1234567", "Enter a valid phone number"}, {"12345678", "ok"},
      {"412345678", "ok"},
  };
  for (const auto& [digits, message] : checks) {
    EXPECT_EQ(messageOf(brenk::validatePhoneNumber(QString::fromLatin1(digits))), message) << digits;
  }

  // The local part is what remains after the plus sign and the calling code, so "+6421234567"
  // gives nz and "21234567". A number that starts with "0" has no calling code and stays whole.
  struct Split {
    const char* telephone;
    std::optional<CountryCallingCode> code;
    const char* local;
  } splits[] = {
      {"+61412345678", CountryCallingCode::au, "412345678"},
      {"+6421234567", CountryCallingCode::nz, "21234567"},
      {"+14155550100", CountryCallingCode::us, "4155550100"},
      {"+353871234567", CountryCallingCode::ie, "871234567"},  // the longest code, not "+35" or "+3"
      {"+971501234567", CountryCallingCode::ae, "501234567"},
      {"+2348031234567", CountryCallingCode::ng, "8031234567"},
      {"+79161234567", std::nullopt, "+79161234567"},  // no known code: the number stays whole
      {"0412345678", std::nullopt, "0412345678"},
      {"", std::nullopt, ""},
  };
  for (const Split& s : splits) {
    const brenk::SplitPhoneNumber split = brenk::splitPhoneNumber(QString::fromLatin1(s.telephone));
    EXPECT_EQ(split.callingCode, s.code) << s.telephone;
    EXPECT_EQ(split.localNumber.toStdString(), s.local) << s.telephone;
  }
  // Joining trims the local number before adding the code. A blank number or a missing code gives
  // an empty string, not a lone "+64".
  EXPECT_EQ(brenk::joinPhoneNumber(CountryCallingCode::nz, QStringLiteral(" 21234567 ")), QStringLiteral("+6421234567"));
  EXPECT_EQ(brenk::joinPhoneNumber(CountryCallingCode::nz, QStringLiteral("  ")), QString());
  EXPECT_EQ(brenk::joinPhoneNumber(std::nullopt, QStringLiteral("21234567")), QString());
}

TEST(AccountFormRules, SignUpAttributesInOrderWithBlanksAsTheFormSendsThem) {
  SignUpInput full;
  full.email = QStringLiteral(" Ann.Lee@Example.COM ");
  full.firstName = QStringLiteral(" Ann ");
  full.lastName = QStringLiteral("Lee");
  full.callingCode = CountryCallingCode::nz;
  full.phone = QStringLiteral("21234567");
  full.address = QStringLiteral(" 1 Queen St ");
  full.country = Country::nz;
  full.postcode = QStringLiteral(" 1010 ");
  full.taxNumber = QStringLiteral("123-456-789");
  // The e-mail is trimmed and put in lower case, while names, address and postcode are only
  // trimmed. The country travels as its two-letter code.
  const brenk::UserAttributes expected = {
      {"email", "ann.lee@example.com"},     {"given_name", "Ann"},          {"family_name", "Lee"},
      {"phone_number", "+6421234567"},      {"address", "1 Queen St"},      {"custom:country", "NZ"},
      {"custom:postCode", "1010"},          {"custom:taxNumber", "123-456-789"},
  };
  EXPECT_EQ(buildSignUpAttributes(full), expected);
  // The user name gets the same trimming and lower case as the e-mail attribute, so both name the
  // same account.
  EXPECT_EQ(signUpUserName(full.email), QStringLiteral("ann.lee@example.com"));

  // Blank names and an empty phone are left out; a blank address, postcode or tax number is
  // sent empty; a phone without a calling code is left out.
  SignUpInput blanks;
  blanks.email = QStringLiteral("bob@example.com");
  blanks.firstName = QStringLiteral("  ");
  blanks.lastName = QStringLiteral(" ");
  blanks.phone = QStringLiteral("21234567");
  blanks.address = QStringLiteral("  ");
  blanks.country = Country::au;
  blanks.postcode = QStringLiteral("  ");
  blanks.taxNumber = QStringLiteral(" ");
  const brenk::UserAttributes expectedBlanks = {
      {"email", "bob@example.com"}, {"address", ""}, {"custom:country", "AU"}, {"custom:postCode", ""},
      {"custom:taxNumber", ""},
  };
  EXPECT_EQ(buildSignUpAttributes(blanks), expectedBlanks);
}
