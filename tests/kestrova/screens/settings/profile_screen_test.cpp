/*
 * Checks the profile form: how it is filled from the signed-in user, what a save sends and where
 * the page goes afterwards. Tests first extend Ann's stored record, then open the form through the
 * router or, in one case, build the screen directly with a closing callback. The form is ready
 * only when its model reports that it is filled, so opening waits for that. Saves are judged by
 * the PATCH bodies the standin logged, and held or refused requests expose the states in between.
 */
#include "kestrova/screens/settings/profile_screen.h"

#include <gtest/gtest.h>

#include "kestrova/widgets/shared/phone_number_field.h"
#include "tests/kestrova/screens/settings/settings_test_support.h"

using namespace kestrova;
using brenk::Country;
using brenk::CountryCallingCode;
using brenk::Json;
using testsupport::waitUntil;

namespace {

class ProfileScreenTest : public testsupport::SettingsTest {
 protected:
  // Ann's service record gains these fields.
  void giveAnn(const Json& fields) {
    // The stored record is copied, extended and put back, so fields that are not named keep their
    // values. Ann must already be in the store, because the result of get() is dereferenced at
    // once.
    Json user = *standin().store().get("users", "u-ann");
    for (auto it = fields.begin(); it != fields.end(); ++it) user[it.key()] = it.value();
    standin().store().put("users", "u-ann", user);
  }
  ProfileScreen* profileScreen() {
    auto* page = window().routerView()->currentPage();
    auto* screen = page ? page->findChild<ProfileScreen*>() : nullptr;
    return screen ? screen : qobject_cast<ProfileScreen*>(page);
  }
  // go() opens the address with no page beneath it, which decides where a save leads. Waiting for
  // the page alone would not do, since its fields may still be empty.
  ProfileScreen* openProfile() {
    signInToDashboard();
    router().go(QStringLiteral("/settings/profile"));
    EXPECT_TRUE(waitUntil([&] { return profileScreen() && profileScreen()->model().isFilled(); }));
    settle();
    return profileScreen();
  }
  // Bodies come in the order they were sent, with refused saves among them, so the newest is at
  // the back.
  std::vector<Json> patches() {
    std::vector<Json> out;
    for (const auto& r : standin().requests("PATCH", "/go-api/users/u-ann")) out.push_back(r.jsonBody());
    return out;
  }
  static void pickCountry(ProfileScreen& screen, Country country) {
    QComboBox* selector = screen.countrySelector();
    const int at = selector->findData(static_cast<int>(country));
    selector->setCurrentIndex(at);
    // QComboBox emits activated() only for a choice by the user, not for setCurrentIndex(), so it
    // is emitted by hand. This also signals a choice that leaves the index as it was, which the
    // test of choosing the same country again relies on.
    emit selector->activated(at);
  }
};

TEST_F(ProfileScreenTest, ANewZealandNumberOpensWithItsCodeAndASaveSendsItUntouchedAndClosesThePage) {
  giveAnn({{"telephone", "+6421234567"}, {"country", "NZ"}, {"postCode", "6011"}, {"taxName", "GST"}});
  ProfileScreen* screen = openProfile();
  ASSERT_TRUE(screen);
  // The stored "+6421234567" is split into the calling code 64 and the number 21234567; the save
  // further down joins them again unchanged.
  EXPECT_EQ(screen->phoneField()->callingCode(), CountryCallingCode::nz);
  EXPECT_EQ(screen->phoneField()->number(), QStringLiteral("21234567"));
  EXPECT_EQ(screen->countrySelector()->currentText(), QStringLiteral("NZ"));
  EXPECT_EQ(screen->userIdLabel()->text(), QStringLiteral("u-ann"));
  EXPECT_EQ(screen->initialsLabel()->text(), QStringLiteral("AL"));
  // The label is built from the tax name in the record: "GST" gives "GST Number".
  EXPECT_EQ(screen->taxNumberField()->labelText(), QStringLiteral("GST Number"));
  EXPECT_TRUE(screen->saveButton()->isEnabled());
  resizeTo(1280);
  screenshot(QStringLiteral("profile_1280_light"));

  screen->firstNameField()->setText(QStringLiteral(" Annie "));
  screen->saveButton()->click();
  // Opened straight at its address, the page has none below it: the save leads to "/settings".
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/settings"); }));
  ASSERT_EQ(patches().size(), 1u);
  const Json body = patches().front();
  EXPECT_EQ(body["firstName"], "Annie");
  EXPECT_EQ(body["telephone"], "+6421234567");
  EXPECT_EQ(body["country"], "NZ");
  // Ann has no address in this test, and the save leaves the field out instead of sending an empty
  // one.
  EXPECT_FALSE(body.contains("address"));
  EXPECT_TRUE(toastShown(QStringLiteral("Profile updated successfully!")));

  // Opened over the settings, it goes back to them.
  router().push(QStringLiteral("/settings/profile"));
  ASSERT_TRUE(waitUntil([&] { return profileScreen() && profileScreen()->model().isFilled(); }));
  EXPECT_EQ(profileScreen()->firstNameField()->text(), QStringLiteral("Annie"));
  profileScreen()->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return patches().size() == 2 && router().currentLocation() == QStringLiteral("/settings"); }));
  // Nothing is left to pop, so the save returned to the settings page below and did not stack a
  // second one on top.
  EXPECT_FALSE(router().canPop());
}

TEST_F(ProfileScreenTest, AUserArrivingAfterTheScreenOpenedFillsItAndSaveWaitsForThatUser) {
  giveAnn({{"country", "NZ"}, {"postCode", "6011"}, {"address", "1 Main St"}});
  bool closed = false;
  ProfileScreen screen(container(), [&] { closed = true; });
  screen.show();
  // Without a user, the form shows a neutral initial, no id and a disabled save button.
  EXPECT_FALSE(screen.saveButton()->isEnabled());
  EXPECT_EQ(screen.initialsLabel()->text(), QStringLiteral("U"));
  EXPECT_EQ(screen.userIdLabel()->text(), QString());
  // click() on a disabled button does nothing; the single PATCH counted at the end confirms it.
  screen.saveButton()->click();  // nothing to save from

  screen.addressField()->setText(QStringLiteral("2 Side St"));  // typed before the user came
  signIn(kAnn);
  ASSERT_TRUE(waitUntil([&] { return screen.saveButton()->isEnabled(); }));
  EXPECT_EQ(screen.firstNameField()->text(), QStringLiteral("Ann"));
  EXPECT_EQ(screen.postcodeField()->text(), QStringLiteral("6011"));
  // The stored address is "1 Main St". Text typed before the user arrives wins over the record,
  // while untouched fields are filled from it.
  EXPECT_EQ(screen.addressField()->text(), QStringLiteral("2 Side St"));
  EXPECT_EQ(screen.countrySelector()->currentText(), QStringLiteral("NZ"));
  EXPECT_EQ(screen.userIdLabel()->text(), QStringLiteral("u-ann"));

  screen.saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return closed; }));
  ASSERT_EQ(patches().size(), 1u);
  EXPECT_EQ(patches().front()["firstName"], "Ann");  // not the empty form
  EXPECT_EQ(patches().front()["lastName"], "Lee");
  EXPECT_EQ(patches().front()["address"], "2 Side St");
}

TEST_F(ProfileScreenTest, AnotherCountryHoldsSaveUntilItsDefaultsArriveAndSendsThemWithTheSave) {
  giveAnn({{"telephone", "+61412345678"}, {"country", "AU"}, {"postCode", "2000"}});
  ProfileScreen* screen = openProfile();
  ASSERT_TRUE(screen);
  standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/default-configs/.*");
  pickCountry(*screen, Country::uk);
  // Checked without waiting: the save is blocked from the moment of the choice, before the request
  // has even reached the standin. Otherwise a quick save could send the new country without its
  // defaults.
  EXPECT_FALSE(screen->saveButton()->isEnabled());
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  EXPECT_FALSE(screen->saveButton()->isEnabled());
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return screen->saveButton()->isEnabled(); }));
  EXPECT_TRUE(toastShown(QStringLiteral("Loaded default settings for United Kingdom. Click Save to apply.")));
  EXPECT_EQ(screen->taxNumberField()->labelText(), QStringLiteral("VAT Number"));
  EXPECT_EQ(screen->phoneField()->callingCode(), CountryCallingCode::au);  // the country leaves the code alone

  // Choosing the country already chosen loads nothing.
  const size_t loads = standin().requests("GET", "/go-api/default-configs/UK").size();
  // The loading flag would reveal a load that has just started, and the request count one that has
  // reached the standin.
  pickCountry(*screen, Country::uk);
  EXPECT_FALSE(screen->model().isLoadingDefaults());
  EXPECT_EQ(standin().requests("GET", "/go-api/default-configs/UK").size(), loads);

  // A failed save keeps the form and lets the user try again.
  standin().injectStatus("PATCH", "/go-api/users/u-ann", 500, R"({"message":"down"})");
  screen->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastStartingWith(QStringLiteral("Failed to update profile: ")); }));
  // The button has to come back after the failure, or the retry below would click a disabled
  // button.
  ASSERT_TRUE(waitUntil([&] { return screen->saveButton()->isEnabled(); }));
  EXPECT_EQ(router().currentLocation(), QStringLiteral("/settings/profile"));
  EXPECT_EQ(screen->countrySelector()->currentText(), QStringLiteral("UK"));

  screen->saveButton()->click();
  ASSERT_TRUE(waitUntil([&] { return router().currentLocation() == QStringLiteral("/settings"); }));
  // The held defaults go with the country.
  const Json body = patches().back();
  // This is the body of the retry; the refused save stands before it in the log.
  EXPECT_EQ(body["country"], "UK");
  EXPECT_EQ(body["taxName"], "VAT");
  EXPECT_EQ(body["labourRate"], 45.0);
}

TEST_F(ProfileScreenTest, Pictures) {
  giveAnn({{"telephone", "+6421234567"}, {"country", "NZ"}, {"postCode", "6011"}, {"address", "14 Harbour Street"}});
  ProfileScreen* screen = openProfile();
  ASSERT_TRUE(screen);
  for (const bool dark : {false, true}) {
    if (dark) {
      // The page is made anew in the dark theme.
      useDarkTheme();
      // Leaving for the settings and waiting until the profile page is gone makes sure that the
      // next profileScreen() is the new page and not the light one.
      router().go(QStringLiteral("/settings"));
      ASSERT_TRUE(waitUntil([&] { return settingsScreen() && !profileScreen(); }));
      router().go(QStringLiteral("/settings/profile"));
      ASSERT_TRUE(waitUntil([&] { return profileScreen() && profileScreen()->model().isFilled(); }));
      // The old pointer belonged to the page that was left, so it must be replaced before the loop
      // below uses it.
      screen = profileScreen();
      settle();
    }
    for (const int width : {1280, 500}) {
      resizeTo(width);
      screenshot(QStringLiteral("profile_%1_%2").arg(width).arg(dark ? QStringLiteral("dark") : QStringLiteral("light")));
      // The form keeps a readable width and fills narrow windows.
      EXPECT_LE(screen->saveButton()->width(), 800);
      // At 500 the button must be at least 500 - 100 = 400 wide; at 1280 it must lie between 700
      // and 800, so the form stops growing with the window.
      EXPECT_GE(screen->saveButton()->width(), width < 600 ? width - 100 : 700);
    }
  }
}

}  // namespace
