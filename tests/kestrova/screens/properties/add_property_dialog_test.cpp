#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "brenk_common/utils/clock.h"
#include "kestrova/screens/properties/add_property_dialog.h"
#include "kestrova/screens/properties/properties_lists.h"
#include "kestrova/screens/properties/wizard_parts.h"
#include "kestrova/widgets/shared/address_text_field.h"
#include "kestrova/widgets/shared/modern_text_field.h"
#include "kestrova/widgets/shared/property_type_selector.h"
#include "tests/kestrova/screens/properties/properties_test_support.h"

using namespace kestrova;
using testsupport::waitUntil;

namespace {

// The helpers take the dialog as an argument instead of keeping it, since one test may open
// several wizards in turn.
class AddPropertyDialogTest : public testsupport::PropertiesTest {
 protected:
  // Gives null when the page did not open, so a test has to assert the result before using it.
  AddPropertyDialog* openWizard(int width = 1200) {
    screen_ = openProperties(width);
    if (!screen_) return nullptr;
    AddPropertyDialog* dialog = screen_->showAddPropertyDialog();
    settle();
    return dialog;
  }
  // The assertion ends only this helper, not the calling test: an unknown label is reported with
  // its name and the test goes on.
  static void setText(AddPropertyDialog* d, const char* label, const QString& text) {
    ModernTextField* field = d->textField(QString::fromLatin1(label));
    ASSERT_TRUE(field) << label;
    field->lineEdit()->setText(text);
  }
  static QString text(AddPropertyDialog* d, const char* label) {
    return d->textField(QString::fromLatin1(label))->text();
  }
  // Presses the main button and gives the toast it caused, if any.
  QString pressNext(AddPropertyDialog* d) {
    // Old toasts go first, so that the last one left afterwards belongs to this press. An empty
    // result therefore means that no toast had come by the time settle returned.
    toasts_.clear();
    d->nextButton()->click();
    settle();
    return toasts_.isEmpty() ? QString() : toasts_.last();
  }
  // Read from the application's clock in local time, so that the bounds built on it in the test do
  // not go stale when the year changes.
  int localYear() const { return brenk::Clock::global().now().toLocal().toQDateTime().date().year(); }
  // Types into the address field and lets its search run.
  void searchAddress(AddPropertyDialog* d, const QString& query) {
    QLineEdit* edit = d->addressField()->lineEdit();
    d->activateWindow();
    edit->setFocus();
    edit->setText(query);
    // Setting the text alone does not bring suggestions here: the test clock is moved 500 ms on
    // and the field is then told to run the search that has come due. The answer still has to
    // arrive, hence the wait.
    clock_->advanceMilliseconds(500);
    d->addressField()->runDueSearch();
    ASSERT_TRUE(waitUntil([&] { return !d->addressField()->suggestions().isEmpty(); }));
  }

  // Set by openWizard or by the test itself. After a resize it is read again from the router view,
  // so that it names the page shown at the new width.
  PropertiesScreen* screen_ = nullptr;
};

}  // namespace

TEST_F(AddPropertyDialogTest, EachStepRefusesWithItsToastAndNothingIsSent) {
  AddPropertyDialog* d = openWizard();
  ASSERT_TRUE(d);
  // The spaces do not count: 12 characters are typed but 9 remain after trimming, which is one too
  // few. The ten digits below are the shortest address that passes.
  d->addressField()->setText(QStringLiteral("  123456789 "));
  EXPECT_EQ(pressNext(d), QStringLiteral("Please enter a complete address"));
  EXPECT_EQ(d->currentStep(), 0);
  d->addressField()->setText(QStringLiteral("1234567890"));
  EXPECT_EQ(pressNext(d), QString());
  ASSERT_EQ(d->currentStep(), 1);

  const int year = localYear();
  struct Case {
    QString yearBuilt;
    QString roomHeight;
    QString toast;
  };
  // Each limit is tried from both sides: 1799 fails and 1800 passes, year + 6 fails and year + 5
  // passes, a height of 0 or 10.01 fails and 10 passes. Text that is no number gets a toast of its
  // own, and an empty year is accepted.
  const Case cases[] = {
      {QStringLiteral("1799"), QStringLiteral("2.4"), QStringLiteral("Please enter a realistic year")},
      {QString::number(year + 6), QStringLiteral("2.4"), QStringLiteral("Please enter a realistic year")},
      {QStringLiteral("19a9"), QStringLiteral("2.4"), QStringLiteral("Please enter a valid year")},
      {QStringLiteral("1800"), QStringLiteral("2.4"), QString()},
      {QString::number(year + 5), QStringLiteral("2.4"), QString()},
      {QString(), QStringLiteral("0"), QStringLiteral("Room height should be between 0 and 10 meters")},
      {QString(), QStringLiteral("10.01"), QStringLiteral("Room height should be between 0 and 10 meters")},
      {QString(), QStringLiteral("abc"), QStringLiteral("Please enter a valid room height")},
      {QString(), QStringLiteral("10"), QString()},
  };
  for (const Case& c : cases) {
    // Names the failing row by its two inputs, as in "1799|2.4", since the rows share the same
    // expectation lines.
    SCOPED_TRACE((c.yearBuilt + QLatin1Char('|') + c.roomHeight).toStdString());
    setText(d, "Build Date", c.yearBuilt);
    setText(d, "Room Height (m)", c.roomHeight);
    EXPECT_EQ(pressNext(d), c.toast);
    EXPECT_EQ(d->currentStep(), c.toast.isEmpty() ? 2 : 1);
    // An accepted row moves on to step 2, so it is taken back to step 1, where the next row must
    // start.
    if (d->currentStep() == 2) d->backButton()->click();
  }
  EXPECT_TRUE(standin().requests("POST", "/go-api/properties").empty());
}

TEST_F(AddPropertyDialogTest, AChosenAddressFillsTheYearAndHeightAndEditingItTakesThemBack) {
  AddPropertyDialog* d = openWizard();
  ASSERT_TRUE(d);
  searchAddress(d, QStringLiteral("Riverside"));
  EXPECT_EQ(standin().requests("GET", "/go-api/addresses/search").back().queryParam("q"), "Riverside");
  EXPECT_TRUE(d->addressField()->isListOpen());
  saveShot(d, QStringLiteral("wizard_address_list_1200_light"));
  // Picking closes the list and fills fields of the later step too, which can be read although
  // that step is not showing yet.
  d->addressField()->pick(0);
  settle();
  EXPECT_FALSE(d->addressField()->isListOpen());
  EXPECT_EQ(d->addressField()->lineEdit()->text(), QStringLiteral("100 Riverside Drive, Southbank, Melbourne VIC 3006"));
  EXPECT_EQ(text(d, "Build Date"), QStringLiteral("1998"));
  EXPECT_EQ(text(d, "Room Height (m)"), QStringLiteral("25"));
  EXPECT_EQ(text(d, "Property Name"), QStringLiteral("Riverside Tower"));
  EXPECT_EQ(pressNext(d), QString());
  // The first press leaves the address step. The second is refused because the picked height of 25
  // is over the limit of 10: values taken from an address pass the same check as typed ones.
  EXPECT_EQ(pressNext(d), QStringLiteral("Room height should be between 0 and 10 meters"));
  d->backButton()->click();
  settle();
  // The year is changed by hand first, to show that undoing the pick clears the field even when it
  // no longer holds the picked 1998.
  setText(d, "Build Date", QStringLiteral("1990"));
  // One added character is enough to drop the pick. The year becomes empty, while the height
  // returns to its starting value of 2.4.
  d->addressField()->lineEdit()->setText(d->addressField()->lineEdit()->text() + QStringLiteral("x"));
  settle();
  EXPECT_EQ(text(d, "Build Date"), QString());
  EXPECT_EQ(text(d, "Room Height (m)"), QStringLiteral("2.4"));
  EXPECT_FALSE(d->addressField()->picked());
}

TEST_F(AddPropertyDialogTest, CreatesWithTheBodyInKeyOrderThenStoresTheDescriptionAndReloadsTheLists) {
  AddPropertyDialog* d = openWizard();
  ASSERT_TRUE(d);
  searchAddress(d, QStringLiteral("Mill Lane"));
  d->addressField()->pick(0);
  settle();
  EXPECT_EQ(text(d, "Property Name"), QStringLiteral("The Old Mill"));
  QTest::mouseClick(d->typeSelector()->card(brenk::PropertyType::commercial), Qt::LeftButton);
  EXPECT_EQ(d->typeSelector()->selected(), brenk::PropertyType::commercial);
  ASSERT_EQ(pressNext(d), QString());
  saveShot(d, QStringLiteral("wizard_step2_1200_light"));
  setText(d, "Size (m2)", QStringLiteral("140"));
  setText(d, "Bedrooms", QStringLiteral("2"));
  setText(d, "Bathrooms", QStringLiteral("1"));
  d->descriptionField()->setPlainText(QStringLiteral("Brick mill, converted"));
  ASSERT_EQ(pressNext(d), QString());
  setText(d, "Insurance Provider", QStringLiteral("Harbour Insurance"));
  setText(d, "Policy Number", QStringLiteral("HI-77"));
  setText(d, "Insured Value", QStringLiteral("850000"));
  settle();
  EXPECT_EQ(d->nextButton()->text(), QStringLiteral("Create Property"));
  saveShot(d, QStringLiteral("wizard_step3_1200_light"));

  // A refused create keeps every value on the last step.
  standin().injectStatus("POST", "^/go-api/properties$", 500, R"({"error":"down"})", -1);
  pressNext(d);
  ASSERT_TRUE(waitUntil([&] { return toastStarting(QStringLiteral("Error creating property: ")); }));
  EXPECT_FALSE(d->isBusy());
  standin().clearFaults();
  EXPECT_EQ(d->currentStep(), 2);
  EXPECT_EQ(text(d, "Policy Number"), QStringLiteral("HI-77"));
  EXPECT_TRUE(d->isVisible());

  // Forgets the refused attempt, so that the count of one below covers the accepted create alone.
  standin().clearRequests();
  // The dialog may be deleted once it closes. The guarded pointer then turns null, and the check
  // accepts a deleted dialog as well as a hidden one.
  QPointer<AddPropertyDialog> open(d);
  d->nextButton()->click();
  ASSERT_TRUE(waitUntil([&] { return toastShown(QStringLiteral("Property created successfully!")); }));
  EXPECT_TRUE(!open || !open->isVisible());
  const auto creates = standin().requests("POST", "/go-api/properties");
  ASSERT_EQ(creates.size(), 1u);
  // The dump is compared as text, so key order and number form both matter: the size is 140.0 but
  // the bedrooms are 2. Country, year and height come from the picked address. The description is
  // absent here because it follows in a PATCH.
  EXPECT_EQ(creates[0].jsonBody().dump(),
            R"({"name":"The Old Mill","address":"2 Mill Lane, Thorndon, Wellington WGN 6011","insurer":"Harbour Insurance",)"
            R"("policyNumber":"HI-77","yearBuilt":1850,"propertyType":"COMMERCIAL","country":"NZ","roomHeight":3.1,)"
            R"("squareMeter":140.0,"bedrooms":2,"bathrooms":1})");
  // The PATCH goes out apart from the create, so the success toast does not prove that it has
  // arrived. Finding one here also keeps the loop below from passing with nothing to check.
  ASSERT_TRUE(waitUntil([&] {
    for (const auto& r : standin().requests()) {
      if (r.method == "PATCH" && r.path.rfind("/go-api/properties/", 0) == 0) return true;
    }
    return false;
  }));
  for (const auto& r : standin().requests()) {
    if (r.method == "PATCH") {
      EXPECT_EQ(r.jsonBody().dump(), R"({"description":"Brick mill, converted"})");
    }
  }
  ASSERT_TRUE(waitUntil([&] { return screen_->recentList()->model()->rowCount() == 1; }));
  EXPECT_EQ(*screen_->recentList()->model()->propertyAt(0)->name, QStringLiteral("The Old Mill"));
  ASSERT_TRUE(waitUntil([&] { return screen_->pagedList()->model()->rowCount() == 1; }));

  // The smallest form: an address alone.
  standin().clearRequests();
  // A new wizard is needed, as the first may already be gone. The steps left blank add no keys to
  // the body: only the address and the defaults for type and height are sent.
  d = screen_->showAddPropertyDialog();
  settle();
  d->addressField()->setText(QStringLiteral("7 Quay Street, Auckland"));
  ASSERT_EQ(pressNext(d), QString());
  ASSERT_EQ(pressNext(d), QString());
  d->nextButton()->click();
  ASSERT_TRUE(waitUntil([&] { return standin().requests("POST", "/go-api/properties").size() == 1; }));
  EXPECT_EQ(standin().requests("POST", "/go-api/properties")[0].jsonBody().dump(),
            R"({"address":"7 Quay Street, Auckland","propertyType":"RESIDENTIAL","roomHeight":2.4})");
  ASSERT_TRUE(waitUntil([&] { return screen_->pagedList()->model()->rowCount() == 2; }));
}

TEST_F(AddPropertyDialogTest, TheHeaderTheSummaryAndTheNarrowPage) {
  AddPropertyDialog* d = openWizard();
  ASSERT_TRUE(d);
  d->addressField()->setText(QStringLiteral("1234567890 Road"));
  pressNext(d);
  WizardHeader* header = d->header();
  ASSERT_TRUE(header);
  // With step 1 current, the circle behind it shows a check and its own shows its index plus one,
  // so "2". A connector is done only once the step after it has been reached.
  EXPECT_EQ(header->circleContent(0), QStringLiteral("check"));
  EXPECT_EQ(header->circleContent(1), QStringLiteral("2"));
  EXPECT_TRUE(header->connector(0)->property("done").toBool());
  EXPECT_FALSE(header->connector(1)->property("done").toBool());
  EXPECT_TRUE(header->stepLabel(1)->property("reached").toBool());
  EXPECT_FALSE(header->stepLabel(2)->property("reached").toBool());
  setText(d, "Build Date", QStringLiteral("1975"));
  pressNext(d);
  setText(d, "Policy Number", QStringLiteral("P-1"));
  setText(d, "Insured Value", QStringLiteral("1000"));
  settle();
  // Built alone in its row, no insurance box without an insurer, the name as "Unnamed Property".
  EXPECT_EQ(d->summaryCard()->shownItems().join(','), QStringLiteral("Property Type,Built"));
  QString shownName;
  // The card can hold more than one label of this name, so the one not hidden within the card is
  // taken. isVisibleTo asks this relative to the card, whether or not the card itself is on
  // screen.
  for (QLabel* label : d->summaryCard()->findChildren<QLabel*>(QStringLiteral("summaryName"))) {
    if (label->isVisibleTo(d->summaryCard())) shownName = label->text();
  }
  EXPECT_EQ(shownName, QStringLiteral("Unnamed Property"));
  d->close();
  settle();

  d = screen_->showAddPropertyDialog();
  d->close();
  resizeTo(700);
  screen_ = qobject_cast<PropertiesScreen*>(window().routerView()->currentPage());
  d = screen_->showAddPropertyDialog();
  settle();
  EXPECT_TRUE(d->isFullPage());
  EXPECT_TRUE(d->typeSelector()->isListForm());
  EXPECT_EQ(d->mobileStepLine()->text(), QStringLiteral("Step 1 of 3"));
  d->addressField()->setText(QStringLiteral("1234567890 Road"));
  pressNext(d);
  EXPECT_EQ(d->mobileStepLine()->text(), QStringLiteral("Step 2 of 3"));
}

TEST_F(AddPropertyDialogTest, PicturesOfEachStepLightAndDark) {
  if (qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR").isEmpty()) GTEST_SKIP() << "no picture folder";
  screen_ = openProperties(1400);
  ASSERT_TRUE(screen_);
  // Light has to come first, because nothing in the loop switches back from dark. Two themes,
  // three widths and three steps give 18 pictures.
  for (const bool dark : {false, true}) {
    if (dark) useDarkTheme();
    for (const int width : {700, 1000, 1400}) {
      resizeTo(width);
      screen_ = qobject_cast<PropertiesScreen*>(window().routerView()->currentPage());
      AddPropertyDialog* d = screen_->showAddPropertyDialog();
      settle();
      const QString size = QString::number(width) + (dark ? QStringLiteral("_dark") : QStringLiteral("_light"));
      d->addressField()->setText(QStringLiteral("100 Riverside Drive, Southbank"));
      setText(d, "Property Name", QStringLiteral("Riverside Tower"));
      saveShot(d, QStringLiteral("wizard_step1_") + size);
      pressNext(d);
      setText(d, "Build Date", QStringLiteral("1998"));
      setText(d, "Size (m2)", QStringLiteral("320"));
      saveShot(d, QStringLiteral("wizard_step2_") + size);
      pressNext(d);
      setText(d, "Insurance Provider", QStringLiteral("Harbour Insurance"));
      setText(d, "Policy Number", QStringLiteral("HI-77"));
      setText(d, "Insured Value", QStringLiteral("850000"));
      settle();
      saveShot(d, QStringLiteral("wizard_step3_") + size);
      d->close();
      settle();
    }
  }
}
