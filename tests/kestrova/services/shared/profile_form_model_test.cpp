/*
 * Checks the model behind a profile form: it takes the signed-in user's state, fills its fields
 * from the first user that arrives, keeps the user's edits, and turns the fields into an update to
 * save. The tests drive it through setUserState, which passes from loading to data and back, and
 * then read the fields or the built update. A stored telephone is split into a calling code and
 * digits for display, but goes back unchanged unless one of them is edited.
 */
#include "kestrova/services/shared/profile_form_model.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace kestrova;
using brenk::Country;
using brenk::CountryCallingCode;
using brenk::Json;
using Field = ProfileFormModel::Field;
using UserState = brenk::AsyncValue<std::shared_ptr<brenk::User>>;

namespace {

// Starts from a valid user and lets the given fields add to or replace the basic ones, so a test
// can pass another firstName without repeating the id.
UserState userWith(Json fields) {
  Json json{{"id", "u-ann"}, {"firstName", "Ann"}, {"lastName", "Lee"}};
  for (auto it = fields.begin(); it != fields.end(); ++it) json[it.key()] = it.value();
  return UserState::data(std::make_shared<brenk::User>(brenk::User::fromJson(json)));
}

}  // namespace

TEST(ProfileFormModel, StoredTelephonesOpenSplitAndSaveAsStoredUntilChanged) {
  struct Case {
    const char* telephone;
    const char* country;
    CountryCallingCode code;
    const char* shown;
  };
  // A leading calling code decides the split: "+61412345678" gives the au code and "412345678"
  // even with the country NZ. Without a code the country supplies it, and with neither a number
  // nor a country it is au.
  const Case cases[] = {
      {"+6421234567", "NZ", CountryCallingCode::nz, "21234567"},
      {"+61412345678", "NZ", CountryCallingCode::au, "412345678"},  // the number's own code wins
      {"+15551234", "AU", CountryCallingCode::us, "5551234"},
      {"+35312345678", "IE", CountryCallingCode::ie, "12345678"},
      {"0412 345 678", "FJ", CountryCallingCode::fj, "0412345678"},  // no code: the country's
      {"", "NZ", CountryCallingCode::nz, ""},
      {"", "", CountryCallingCode::au, ""},
  };
  brenk::ProviderContainer container;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.telephone);
    // Each case needs a new model, because a model fills its fields from the first user alone.
    ProfileFormModel model(container);
    model.setUserState(userWith({{"telephone", c.telephone}, {"country", c.country}}));
    EXPECT_EQ(model.callingCode(), c.code);
    EXPECT_EQ(model.text(Field::phoneNumber).toStdString(), c.shown);
    // "0412 345 678" is shown without spaces but must be saved with them, so an untouched number
    // is not rebuilt from the shown parts.
    EXPECT_EQ(model.buildUpdate().telephone.toStdString(), c.telephone);
  }

  ProfileFormModel model(container);
  model.setUserState(userWith({{"telephone", "+64 21 234 567"}, {"country", "NZ"}}));
  EXPECT_EQ(model.buildUpdate().telephone, QStringLiteral("+64 21 234 567"));
  model.chooseCallingCode(CountryCallingCode::au);  // another code: the code and the digits
  // After a change the number is rebuilt from its parts: "+61" and the shown digits "21234567", so
  // the stored spaces are gone.
  EXPECT_EQ(model.buildUpdate().telephone, QStringLiteral("+6121234567"));
  model.edit(Field::phoneNumber, QString());
  EXPECT_EQ(model.buildUpdate().telephone, QString());  // an emptied number clears it
}

TEST(ProfileFormModel, FillsFromTheFirstUserKeepingWhatWasTypedAndSavesOnlyOnceAUserIsShown) {
  brenk::ProviderContainer container;
  ProfileFormModel model(container);
  // The spy has to be connected before the first user is set, or it would miss the signal that it
  // counts.
  QSignalSpy filled(&model, &ProfileFormModel::filled);
  model.setUserState(UserState::loading());
  EXPECT_FALSE(model.canSave());
  EXPECT_FALSE(model.isFilled());

  // Typing before the user has loaded must survive the fill; the untouched last name still takes
  // the stored "Lee".
  model.edit(Field::firstName, QStringLiteral("Annie"));
  model.chooseCountry(std::nullopt);  // a cleared choice changes nothing
  model.setUserState(userWith(
      {{"address", "1 Main St"}, {"postCode", "6011"}, {"country", "NZ"}, {"taxName", "GST"}, {"taxNumber", "T-1"}}));
  EXPECT_EQ(filled.size(), 1);
  EXPECT_TRUE(model.canSave());
  EXPECT_EQ(model.text(Field::firstName), QStringLiteral("Annie"));  // typed before: kept
  EXPECT_EQ(model.text(Field::lastName), QStringLiteral("Lee"));
  EXPECT_EQ(model.text(Field::postcode), QStringLiteral("6011"));
  EXPECT_EQ(model.country(), Country::nz);
  EXPECT_EQ(model.taxLabel(), QStringLiteral("GST Number"));

  // A later value does not fill again, but is the one shown; a reload keeps the tax label.
  model.edit(Field::lastName, QStringLiteral("Lee-Smith"));
  model.setUserState(userWith({{"firstName", "Other"}, {"taxName", "VAT"}}));
  EXPECT_EQ(filled.size(), 1);
  EXPECT_EQ(model.text(Field::lastName), QStringLiteral("Lee-Smith"));
  // The form and the shown user part ways here: the fields keep the first fill and the edits,
  // while shownUser follows the newest value.
  EXPECT_EQ(model.shownUser()->firstName, QStringLiteral("Other"));
  model.setUserState(UserState::loading());
  EXPECT_FALSE(model.shownUser());
  EXPECT_EQ(model.taxLabel(), QStringLiteral("VAT Number"));
  // Saving stays possible during a reload although shownUser is null, so canSave does not mean
  // that a user is shown at this moment.
  EXPECT_TRUE(model.canSave());
}

TEST(ProfileFormModel, TheUpdateSendsTrimmedTextsClearsWhatWasClearedAndLeavesOutWhatStayedEmpty) {
  brenk::ProviderContainer container;
  ProfileFormModel model(container);
  model.setUserState(userWith({{"address", "1 Main St"}, {"postCode", "6011"}, {"country", "NZ"}}));
  model.edit(Field::firstName, QStringLiteral("  "));
  model.edit(Field::address, QStringLiteral(" "));
  model.edit(Field::postcode, QStringLiteral(" 6012 "));
  // In the update, an empty text clears a field and no value leaves it out. Which one an empty
  // field gives depends on whether the user had a value for it when the form was filled.
  const brenk::ProfileUpdate u = model.buildUpdate();
  EXPECT_EQ(u.firstName, QString());
  // An unedited field that has a value is still sent, not just the changed ones.
  EXPECT_EQ(u.lastName, QStringLiteral("Lee"));
  EXPECT_EQ(u.address, QString());  // shown, then cleared: forgotten on the service
  EXPECT_FALSE(u.description);      // empty and left empty: not sent
  EXPECT_FALSE(u.taxNumber);
  EXPECT_EQ(u.postCode, QStringLiteral("6012"));
  EXPECT_EQ(u.country, QStringLiteral("NZ"));
  EXPECT_FALSE(u.taxName);  // no defaults chosen

  // Each user lacks exactly one of the two required fields, so the refusal can only be about that
  // one.
  const std::pair<Json, const char*> refusals[] = {
      {Json{{"country", "NZ"}}, "Postcode is required"},
      {Json{{"postCode", "6011"}}, "Country is required"},
  };
  for (const auto& [fields, refusal] : refusals) {
    ProfileFormModel refused(container);
    refused.setUserState(userWith(fields));
    QSignalSpy notices(&refused, &ProfileFormModel::noticeShown);
    refused.save();
    ASSERT_EQ(notices.size(), 1);
    // The notice's first argument is true for a refusal, and its second is the text to show.
    EXPECT_TRUE(notices[0][0].toBool());
    EXPECT_EQ(notices[0][1].toString().toStdString(), refusal);
    // A refused save must leave the model ready for another try.
    EXPECT_FALSE(refused.isSaving());
  }
}

TEST(ProfileInitials, FromTheName) {
  // The initials are the first letters of the first and last words, in capitals; middle words are
  // skipped, so "ann maria lee" gives "AL". A single word gives one letter, and a missing or blank
  // name gives "U".
  const std::pair<std::optional<QString>, const char*> cases[] = {
      {std::nullopt, "U"}, {QString(), "U"}, {QStringLiteral("  "), "U"}, {QStringLiteral("ann"), "A"},
      {QStringLiteral("Ann Lee"), "AL"}, {QStringLiteral("ann maria lee"), "AL"}, {QStringLiteral(" bo  "), "B"},
  };
  for (const auto& [name, initials] : cases) {
    EXPECT_EQ(profileInitials(name).toStdString(), initials) << name.value_or(QStringLiteral("<none>")).toStdString();
  }
}
