#include "kestrova/widgets/profile_dialog.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "brenk_common/providers/global_provider_container.h"
#include "kestrova/widgets/shared/phone_number_field.h"
#include "kestrova/widgets/toast.h"
#include "tests/brenk_common/providers/session_test_support.h"

using namespace kestrova;
using brenk::Country;
using brenk::CountryCallingCode;
using brenk::Json;
using testsupport::waitUntil;

namespace {

std::string dump(const Json& j) { return j.dump(); }

class ProfileDialogTest : public testsupport::SessionTest {
 protected:
  // Creates the sign-in account and the service's record for the same address, then signs in.
  // Entries in extra are written over the default names, so a test can replace "Ann" as well as
  // add fields.
  void signInAnn(Json extra) {
    addPoolUser(kAnn, Json::object());
    Json fields{{"firstName", "Ann"}, {"lastName", "Lee"}};
    for (auto it = extra.begin(); it != extra.end(); ++it) fields[it.key()] = it.value();
    addServiceUser("u-ann", kAnn, fields);
    signIn(kAnn);
  }
  std::unique_ptr<ProfileDialog> open() {
    auto dialog = std::make_unique<ProfileDialog>(container(), container().read(brenk::authControllerProvider));
    dialog->show();
    return dialog;
  }
  // The bodies of the account updates sent so far.
  std::vector<Json> patches() {
    // Built afresh from the whole request log on each call, so a test tells a new save by
    // comparing counts or by taking the last entry.
    std::vector<Json> out;
    for (const auto& r : standin().requests()) {
      if (r.method == "PATCH" && r.path == "/go-api/users/u-ann") out.push_back(r.jsonBody());
    }
    return out;
  }
  void saveAndWait(ProfileDialog& dialog) {
    // The count is taken before the click, so the check holds for a second save in the same test
    // too. The function returns void because ASSERT macros need that; a failed one leaves this
    // helper, not the test that called it.
    const size_t before = patches().size();
    dialog.saveButton()->click();
    ASSERT_TRUE(waitUntil([&] { return dialog.result() == QDialog::Accepted; })) << "not saved";
    EXPECT_EQ(patches().size(), before + 1);
  }
};

}  // namespace

TEST_F(ProfileDialogTest, ChangingOneFieldSendsItWithTheRestAsStored) {
  signInAnn({{"telephone", "+6421234567"},
             {"country", "AU"},
             {"address", "1 Main St"},
             {"description", "Roofs"},
             {"postCode", "2000"},
             {"taxNumber", "T-1"},
             {"taxName", "GST"}});
  auto dialog = open();
  // The number keeps its own calling code; the stored country does not override it.
  EXPECT_EQ(dialog->phoneField()->callingCode(), CountryCallingCode::nz);
  // "+6421234567" is split into the calling code 64 and the remaining digits 21234567.
  EXPECT_EQ(dialog->phoneField()->number(), QStringLiteral("21234567"));
  EXPECT_EQ(dialog->selectedCountry(), Country::au);
  EXPECT_EQ(dialog->countrySelector()->currentText(), QStringLiteral("AU"));
  // The label is the stored tax name followed by "Number"; without a tax name it falls back to
  // "Tax Number", as the next test shows.
  EXPECT_EQ(dialog->taxNumberField()->labelText(), QStringLiteral("GST Number"));
  EXPECT_EQ(dialog->userIdLabel()->text(), QStringLiteral("u-ann"));
  EXPECT_EQ(dialog->initialsLabel()->text(), QStringLiteral("AL"));
  EXPECT_TRUE(dialog->saveButton()->isEnabled());

  // The surrounding spaces are trimmed on the way out: " Annie " is sent as "Annie".
  dialog->firstNameField()->setText(QStringLiteral(" Annie "));
  saveAndWait(*dialog);
  EXPECT_EQ(dump(patches().back()), dump(Json{{"firstName", "Annie"},
                                               {"lastName", "Lee"},
                                               {"telephone", "+6421234567"},
                                               {"address", "1 Main St"},
                                               {"description", "Roofs"},
                                               {"country", "AU"},
                                               {"postCode", "2000"},
                                               {"taxNumber", "T-1"},
                                               // completed by the account record from its own values
                                               {"taxRate", 10.0},
                                               {"taxName", "GST"},
                                               {"currency", "AUD"},
                                               {"currencySymbol", "$"}}));
  // The next dialog is filled from the session's user, so it must not be opened until the session
  // holds the saved name.
  ASSERT_TRUE(waitUntil([&] { return session().currentUser()->firstName == QStringLiteral("Annie"); }));

  // Cleared texts are sent cleared; the service forgets them.
  auto again = open();
  again->addressField()->setText(QString());
  again->descriptionField()->clear();
  // Two spaces trim to nothing, and the field is sent as an empty string instead of being left
  // out.
  again->taxNumberField()->setText(QStringLiteral("  "));
  saveAndWait(*again);
  const Json body = patches().back();
  EXPECT_EQ(body["address"], "");
  EXPECT_EQ(body["description"], "");
  EXPECT_EQ(body["taxNumber"], "");
  // The fallback "x" makes a missing address count as not empty, so the wait ends when the user
  // has an address and it is empty.
  ASSERT_TRUE(waitUntil([&] { return session().currentUser()->address.value_or(QStringLiteral("x")).isEmpty(); }));
}

TEST_F(ProfileDialogTest, NumbersWithoutAKnownCodeAreKeptAndChecksStopTheSave) {
  signInAnn({{"telephone", "0412 345 678"}, {"country", "FJ"}});  // a country without defaults
  auto dialog = open();
  EXPECT_EQ(dialog->phoneField()->callingCode(), CountryCallingCode::fj);  // from the country
  // The field shows the digits without their spaces, which is why an untouched number has to be
  // sent from the stored text and not from the field.
  EXPECT_EQ(dialog->phoneField()->number(), QStringLiteral("0412345678"));
  EXPECT_EQ(dialog->buildUpdate().telephone, QStringLiteral("0412 345 678"));  // unchanged: as stored
  EXPECT_EQ(dialog->taxNumberField()->labelText(), QStringLiteral("Tax Number"));

  // A changed number is the code's prefix and the digits.
  dialog->phoneField()->setNumber(QStringLiteral("211234567"));
  EXPECT_EQ(dialog->buildUpdate().telephone, QStringLiteral("+679211234567"));
  // An emptied number gives an empty telephone, not a bare "+679".
  dialog->phoneField()->setNumber(QString());
  EXPECT_EQ(dialog->buildUpdate().telephone, QString());

  // The spy must be listening before the click, since the toast is expected by the time click()
  // returns.
  QSignalSpy toasts(&ToastCenter::instance(), &ToastCenter::toastShown);
  dialog->postcodeField()->setText(QStringLiteral("   "));
  dialog->saveButton()->click();
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("Postcode is required"));
  // A request would go out asynchronously, so the event loop runs for a moment before the absence
  // of a PATCH means anything.
  testsupport::processEventsFor(std::chrono::milliseconds(30));
  EXPECT_TRUE(patches().empty());
}

// Choosing a country fetches its defaults into the dialog and blocks saving meanwhile. Nothing is
// stored until the save, whose body then carries the fetched tax name, currency and labour rate
// beside the untouched telephone.
TEST_F(ProfileDialogTest, ChosenCountryLoadsDefaultsThatAreSavedWithTheProfile) {
  signInAnn({{"telephone", "+61412345678"}, {"country", "AU"}, {"postCode", "2000"}});
  auto dialog = open();
  QSignalSpy toasts(&ToastCenter::instance(), &ToastCenter::toastShown);
  dialog->chooseCountry(Country::uk);
  EXPECT_FALSE(dialog->saveButton()->isEnabled());  // while the defaults load
  ASSERT_TRUE(waitUntil([&] { return !dialog->isLoadingDefaults(); }));
  ASSERT_EQ(toasts.size(), 1);
  EXPECT_EQ(toasts[0][1].toString(), QStringLiteral("Loaded default settings for United Kingdom. Click Save to apply."));
  EXPECT_EQ(dialog->taxNumberField()->labelText(), QStringLiteral("VAT Number"));
  EXPECT_EQ(dialog->phoneField()->callingCode(), CountryCallingCode::au);  // the country leaves the code alone
  saveAndWait(*dialog);
  const Json body = patches().back();
  EXPECT_EQ(body["country"], "UK");
  EXPECT_EQ(body["telephone"], "+61412345678");
  EXPECT_EQ(body["taxName"], "VAT");
  EXPECT_EQ(body["currency"], "GBP");
  EXPECT_EQ(body["labourRate"], 45.0);
}

TEST_F(ProfileDialogTest, OpenedWhileLoadingSaveWaitsForTheUser) {
  container();
  // The dialog starts with no user, so it shows the placeholder initial "U". It is not rebuilt
  // after the sign-in: the same dialog has to notice the user, fill its fields and enable the
  // button.
  auto dialog = std::make_unique<ProfileDialog>(container(), brenk::AsyncValue<std::shared_ptr<brenk::User>>::loading());
  EXPECT_FALSE(dialog->saveButton()->isEnabled());
  EXPECT_EQ(dialog->initialsLabel()->text(), QStringLiteral("U"));
  signInAnn({{"country", "NZ"}, {"postCode", "6011"}});
  ASSERT_TRUE(waitUntil([&] { return dialog->saveButton()->isEnabled(); }));
  EXPECT_EQ(dialog->firstNameField()->text(), QStringLiteral("Ann"));
  EXPECT_EQ(dialog->postcodeField()->text(), QStringLiteral("6011"));
}
