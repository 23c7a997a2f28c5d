/*
 * Checks how the profile screen reads a stored user, validates the form and builds the PATCH that
 * saves it. open() merges the given fields into the stored record, signs in and mounts a new
 * screen; the tests then edit fields, call saveProfile() and look at the toast and the recorded
 * request. The telephone runs through most of it: it is split into calling code and local part on
 * loading and joined again on saving.
 */
#include <gtest/gtest.h>

#include "tests/vorta/screens/settings/settings_test_support.h"
#include "vorta/screens/profile_screen.h"

namespace {

using brenk::CountryCallingCode;
using vorta::ProfileScreen;

class VortaProfileTest : public testsupport::SettingsViewTest {
 protected:
  ProfileScreen* open(brenk::Json fields) {
    auto doc = *standin().store().get("users", "ann");
    // Fields not named here keep their stored values, while a null value overwrites what was
    // there.
    for (auto it = fields.begin(); it != fields.end(); ++it) doc[it.key()] = it.value();
    standin().store().put("users", "ann", doc);
    signIn(kAnn);
    return mount(new ProfileScreen(container(), brenk::ScreenNavigation{}), 1000);
  }
};

TEST_F(VortaProfileTest, StoredTelephonesSplitAtTheirCallingCode) {
  struct Case {
    const char* telephone;
    const char* country;  // empty: none stored
    CountryCallingCode code;
    const char* field;
  };
  // With no country stored, the prefix decides: "+6421234567" gives nz and leaves "21234567". A
  // stored country wins for the selected code, yet the number still loses its own prefix, as the
  // NZ row with a 61 number shows. "0412345678" has no international prefix, so the field stays
  // empty and the code is au.
  const Case cases[] = {
      {"+61412345678", "", CountryCallingCode::au, "412345678"},
      {"+6421234567", "", CountryCallingCode::nz, "21234567"},
      {"+15551234567", "", CountryCallingCode::us, "5551234567"},
      {"+61412345678", "NZ", CountryCallingCode::nz, "412345678"},
      // No second prefix: the United Kingdom's code is taken from the number.
      {"+447700900123", "", CountryCallingCode::uk, "7700900123"},
      {"0412345678", "", CountryCallingCode::au, ""},
  };
  for (const Case& c : cases) {
    brenk::Json fields{{"telephone", c.telephone}};
    // An empty string becomes null rather than being left out, so the NZ of one row does not
    // linger in the record for the next.
    fields["country"] = *c.country ? brenk::Json(c.country) : brenk::Json();
    ProfileScreen* screen = open(fields);
    EXPECT_EQ(screen->selectedCallingCode(), c.code) << c.telephone << " " << c.country;
    EXPECT_EQ(screen->phoneField()->text().toStdString(), c.field) << c.telephone;
    signOut();
  }
}

// The first and last words count and middle ones are skipped; null and empty names both fall back
// to "U".
TEST_F(VortaProfileTest, Initials) {
  EXPECT_EQ(ProfileScreen::initials(QStringLiteral("ann")), QStringLiteral("A"));
  EXPECT_EQ(ProfileScreen::initials(QStringLiteral("Ann Maria Lee")), QStringLiteral("AL"));
  EXPECT_EQ(ProfileScreen::initials(std::nullopt), QStringLiteral("U"));
  EXPECT_EQ(ProfileScreen::initials(QString()), QStringLiteral("U"));
}

TEST_F(VortaProfileTest, SaveChecksInOrderAndSendsDefaultsOnlyAfterACountryChange) {
  // "0412" has no prefix, so the phone field starts empty and the phone check fails without the
  // test clearing it.
  ProfileScreen* screen = open(brenk::Json{{"telephone", "0412"}, {"country", "AU"}, {"postCode", "2000"}});
  screen->firstNameField()->clear();
  // Validation reports one problem at a time: each repaired field brings up the next message, from
  // name to phone to postcode.
  screen->saveProfile();
  EXPECT_EQ(toast(), QStringLiteral("First name and last name are required"));
  screen->firstNameField()->setText(QStringLiteral("Ann"));
  screen->saveProfile();
  EXPECT_EQ(toast(), QStringLiteral("Phone number is required"));
  // The blanks are trimmed before joining, so the body below holds "+61" followed directly by
  // "412345678".
  screen->phoneField()->setText(QStringLiteral(" 412345678 "));
  screen->postcodeField()->clear();
  screen->saveProfile();
  EXPECT_EQ(toast(), QStringLiteral("Postcode is required"));
  screen->postcodeField()->setText(QStringLiteral("2000"));
  EXPECT_EQ(sent("PATCH", "/go-api/users/ann"), 0u);

  screen->saveProfile();
  ASSERT_TRUE(waitForToast(QStringLiteral("Profile updated successfully!")));
  auto body = bodies("PATCH", "/go-api/users/ann").at(0);
  EXPECT_EQ(body.value("telephone", ""), "+61412345678");
  EXPECT_FALSE(body.contains("labourRate"));

  screen->onCountryChanged(brenk::Country::nz);
  EXPECT_TRUE(screen->loadingDefaults());
  // Saving stays disabled until the defaults for the new country have arrived.
  EXPECT_FALSE(screen->saveButton()->isEnabled());
  ASSERT_TRUE(waitForToast(QStringLiteral("Loaded default settings for New Zealand. Click Save to apply.")));
  EXPECT_TRUE(screen->saveButton()->isEnabled());
  // The same country again asks nothing.
  screen->onCountryChanged(brenk::Country::nz);
  EXPECT_EQ(sent("GET", "/go-api/default-configs/NZ"), 1u);
  screen->saveProfile();
  // Waits for the second body, because at(1) throws while there is only one.
  ASSERT_TRUE(testsupport::waitUntil([&] { return bodies("PATCH", "/go-api/users/ann").size() == 2; }));
  body = bodies("PATCH", "/go-api/users/ann").at(1);
  EXPECT_EQ(body.value("country", ""), "NZ");
  // The fallbacks 0.0 and "" differ from the expected values, so a missing key fails the check
  // too.
  EXPECT_EQ(body.value("labourRate", 0.0), 90.0);
  EXPECT_EQ(body.value("currency", ""), "NZD");
  // The calling code stays as it was.
  EXPECT_EQ(body.value("telephone", ""), "+61412345678");
}

TEST_F(VortaProfileTest, AWholeNumberIsSavedWithoutASecondPrefix) {
  // No known calling code fits +999, so the number stays whole in the field and saving puts no
  // "+61" before it.
  ProfileScreen* screen = open(brenk::Json{{"telephone", "+999123456"}, {"country", "AU"}, {"postCode", "2000"}});
  EXPECT_EQ(screen->phoneField()->text(), QStringLiteral("+999123456"));
  screen->saveProfile();
  ASSERT_TRUE(waitForToast(QStringLiteral("Profile updated successfully!")));
  EXPECT_EQ(bodies("PATCH", "/go-api/users/ann").at(0).value("telephone", ""), "+999123456");
  for (const brenk::Brightness brightness : {brenk::Brightness::light, brenk::Brightness::dark}) {
    vortatest::applyTheme(brightness);
    ProfileScreen* shot = mount(new ProfileScreen(container(), brenk::ScreenNavigation{}), 1000);
    vortatest::saveShot(shot->window(),
                        QStringLiteral("vorta_profile_%1").arg(QString::fromLatin1(vortatest::brightnessName(brightness))));
  }
  // The theme is set outside any screen, so it is put back for the tests that follow.
  vortatest::applyTheme(brenk::Brightness::light);
}

}  // namespace
