/*
 * Covers the property list from its labels to the form that creates a new entry. The view rules
 * are plain functions over a property or a page of results, giving row and card texts, paging,
 * tabs and the changes of an edit. The wizard form holds raw texts that are checked step by step,
 * filled or reset by a chosen address, and finally turned into a request whose JSON body is
 * compared exactly. The last test drives the list model and its ticks through page changes.
 */
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include "kestrova/services/properties/property_list_model.h"
#include "kestrova/services/properties/property_view_rules.h"
#include "kestrova/services/properties/property_wizard_form.h"
#include "kestrova/services/providers/properties_providers.h"

using namespace kestrova;
using namespace kestrova::properties;

namespace {

// Texts that are not given stay nullopt instead of becoming empty strings, because the title,
// owner and insurer rules below fall back on absence.
std::shared_ptr<brenk::Property> property(const char* id, std::optional<QString> name, std::optional<QString> address,
                                          std::optional<QString> owner = std::nullopt,
                                          std::optional<QString> insurer = std::nullopt,
                                          brenk::PropertyType type = brenk::PropertyType::residential) {
  auto p = std::make_shared<brenk::Property>();
  p->id = QString::fromLatin1(id);
  p->name = std::move(name);
  p->address = std::move(address);
  p->propertyOwner = std::move(owner);
  p->insurer = std::move(insurer);
  p->propertyType = type;
  return p;
}

// Pages count from zero, so page 1 is the second one. The entries are all alike, as only their
// number matters to the paging texts.
PaginatedPropertiesResult pageOf(int page, int count, bool more, bool loading = false) {
  PaginatedPropertiesResult r;
  for (int i = 0; i < count; ++i) r.properties << property("x", QStringLiteral("n"), std::nullopt);
  r.pagination = PaginationState::forPage(page, count, more);
  r.isLoading = loading;
  return r;
}

// The two heights are separate arguments because the wizard takes the building height first and
// the plain height when that is missing.
brenk::Address addressWith(std::optional<double> buildingHeight, std::optional<double> height,
                           std::optional<QString> constructed, std::optional<QString> building = std::nullopt) {
  brenk::Address a;
  a.id = QStringLiteral("a");
  a.country = QStringLiteral("AU");
  a.fullAddress = QStringLiteral("100 Riverside Drive, Southbank");
  a.buildingHeight = buildingHeight;
  a.height = height;
  a.constructionDate = std::move(constructed);
  a.building = std::move(building);
  return a;
}

}  // namespace

// A title is the name, else the address, else a fallback that differs between row and card. The
// address line appears only when a name already holds the title: property 2 has just "7 Quay St",
// which moves up into the title and leaves the line empty.
TEST(PropertyViewRules, RowAndCardTextsFollowWhatThePropertyHas) {
  struct Case {
    std::shared_ptr<brenk::Property> p;
    const char* rowTitle;
    const char* cardTitle;
    std::optional<QString> addressLine;
    const char* rowOwner;
    const char* cardOwner;
    std::optional<QString> cardInsurer;
  };
  const Case cases[] = {
      {property("1", std::nullopt, std::nullopt), "Unnamed", "Unnamed Property", std::nullopt, "-", "N/A", std::nullopt},
      {property("2", std::nullopt, QStringLiteral("7 Quay St")), "7 Quay St", "7 Quay St", std::nullopt, "-", "N/A",
       std::nullopt},
      {property("3", QStringLiteral("Villa"), QStringLiteral("7 Quay St"), QStringLiteral("Ann"), QStringLiteral("SCM")),
       "Villa", "Villa", QStringLiteral("7 Quay St"), "Ann", "Ann", QStringLiteral("SCM")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.p->id.toStdString());
    EXPECT_EQ(propertyTitle(*c.p, PropertyTextPlace::row), QString::fromLatin1(c.rowTitle));
    EXPECT_EQ(propertyTitle(*c.p, PropertyTextPlace::card), QString::fromLatin1(c.cardTitle));
    EXPECT_EQ(propertyAddressLine(*c.p), c.addressLine);
    EXPECT_EQ(propertyOwnerText(*c.p, PropertyTextPlace::row), QString::fromLatin1(c.rowOwner));
    EXPECT_EQ(propertyOwnerText(*c.p, PropertyTextPlace::card), QString::fromLatin1(c.cardOwner));
    EXPECT_EQ(propertyInsurerText(*c.p, PropertyTextPlace::card), c.cardInsurer);
    // A row always has an insurer text, "-" at the least, so the optional can be dereferenced
    // here. A card gets no value instead and can leave the insurer out.
    EXPECT_EQ(*propertyInsurerText(*c.p, PropertyTextPlace::row), c.cardInsurer.value_or(QStringLiteral("-")));
  }
}

TEST(PropertyViewRules, PagingTextsAndButtons) {
  const auto second = pageOf(1, 20, true);
  // The range starts after the earlier pages: 1 * 20 + 1 = 21, up to 40. As more entries follow,
  // the total is one above those seen, 41.
  EXPECT_EQ(pageSummaryText(second), QStringLiteral("Showing 21-40 of 41+ properties"));
  EXPECT_EQ(pageRangeText(second), QStringLiteral("21-40"));
  EXPECT_TRUE(canGoToPreviousPage(second));
  EXPECT_TRUE(canGoToNextPage(second));
  const auto third = pageOf(2, 5, false);
  // The start uses the fixed page size of 20 and not the five entries present: 2 * 20 + 1 = 41,
  // ending at 45. The total equals the end on the last page, but the plus sign stays.
  EXPECT_EQ(pageSummaryText(third), QStringLiteral("Showing 41-45 of 45+ properties"));
  EXPECT_FALSE(canGoToNextPage(third));
  const auto first = pageOf(0, 3, false);
  EXPECT_FALSE(canGoToPreviousPage(first));
  // The same page that allowed both directions above allows neither while it is loading.
  const auto moving = pageOf(1, 20, true, true);
  EXPECT_FALSE(canGoToPreviousPage(moving));
  EXPECT_FALSE(canGoToNextPage(moving));
  PaginatedPropertiesResult nothing;
  nothing.pagination.totalItems = 0;
  EXPECT_EQ(pageSummaryText(nothing), QStringLiteral("Showing 0 properties"));
}

TEST(PropertyViewRules, TabsTheirLabelsAndTheirCount) {
  QStringList wide, narrow;
  for (int i = 0; i < 5; ++i) {
    wide << propertiesTabLabel(i, false);
    narrow << propertiesTabLabel(i, true);
  }
  EXPECT_EQ(wide.join(','), QStringLiteral("All Properties,Residential,Commercial,Recently Added,Team"));
  EXPECT_EQ(narrow.join(','), QStringLiteral("All,Home,Business,New,Team"));
  EXPECT_EQ(wantedTabCount({}), 4);
  // One listed property is enough to bring the fifth tab, the team's.
  EXPECT_EQ(wantedTabCount({property("t", std::nullopt, std::nullopt)}), 5);
  // With four tabs the valid indexes are 0 to 3, so a selected index 4 falls back to the first
  // tab. Index 2 still exists among five and is kept.
  EXPECT_EQ(tabAfterCountChange(4, 4), 0);
  EXPECT_EQ(tabAfterCountChange(2, 5), 2);
}

TEST(PropertyViewRules, DeleteQuestionNamesTheAddressWithoutAName) {
  EXPECT_EQ(deletePropertyQuestion(*property("1", std::nullopt, QStringLiteral("7 Quay St"))),
            QStringLiteral("Are you sure you want to delete \"7 Quay St\"? This action cannot be undone."));
  EXPECT_EQ(deletePropertyName(*property("1", QStringLiteral("Villa"), QStringLiteral("7 Quay St"))),
            QStringLiteral("Villa"));
}

// The texts start as a copy of the property, and only differences from it enter the body. An
// emptied name is sent as an empty string, whereas an emptied year sends nothing. The insurer was
// never set, so clearing its text is no difference.
TEST(PropertyViewRules, EditChangesHoldOnlyWhatChanged) {
  auto p = property("1", QStringLiteral("Villa"), QStringLiteral("7 Quay St"), QStringLiteral("Ann"));
  p->yearBuilt = 1990;
  struct Case {
    const char* what;
    std::function<void(PropertyEditTexts&)> edit;
    const char* body;
    bool refused;
  };
  const Case cases[] = {
      {"nothing", [](PropertyEditTexts&) {}, "{}", false},
      {"owner only", [](PropertyEditTexts& t) { t.propertyOwner = QStringLiteral("Bo"); }, R"({"propertyOwner":"Bo"})",
       false},
      {"emptied name", [](PropertyEditTexts& t) { t.name.clear(); }, R"({"name":""})", false},
      {"empty insurer stays unsent", [](PropertyEditTexts& t) { t.insurer.clear(); }, "{}", false},
      {"emptied year", [](PropertyEditTexts& t) { t.yearBuilt.clear(); }, "{}", false},
      {"same year", [](PropertyEditTexts& t) { t.yearBuilt = QStringLiteral("1990"); }, "{}", false},
      {"new year after the texts", [](PropertyEditTexts& t) {
         // The year is edited first and still comes last in the body: the order of the keys does
         // not follow the order of the edits.
         t.yearBuilt = QStringLiteral("2001");
         t.policyNumber = QStringLiteral("P-1");
       },
       R"({"policyNumber":"P-1","yearBuilt":2001})", false},
      {"year not a whole number", [](PropertyEditTexts& t) {
         // An unreadable year refuses the edit as a whole; the new name, valid in itself, is not
         // in the changes either.
         t.yearBuilt = QStringLiteral("19a9");
         t.name = QStringLiteral("Other");
       },
       "{}", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Made afresh for each case, so that one case's edits do not reach the next.
    PropertyEditTexts texts = PropertyEditTexts::of(*p);
    c.edit(texts);
    const PropertyEditChanges out = propertyEditChanges(*p, texts);
    EXPECT_EQ(out.changes.dump(), c.body);
    EXPECT_EQ(out.error.has_value(), c.refused);
    if (c.refused) {
      EXPECT_EQ(*out.error, QStringLiteral("Please enter a valid year"));
    }
  }
}

TEST(PropertyWizardForm, StepChecksRefuseWithTheirTexts) {
  // The year is passed in, which keeps the limits independent of the clock: five years ahead,
  // 2031, passes and 2032 does not. The lower limit is 1800, itself allowed.
  const int year = 2026;
  struct Case {
    int step;
    const char* address;
    const char* yearBuilt;
    const char* roomHeight;
    std::optional<QString> refusal;
  };
  const std::optional<QString> ok;
  // Step 0 looks at the address, trimmed before it is measured: " 123456789 " has 11 characters
  // but nine that count, and ten are needed. Step 1 looks at the year and the room height and
  // accepts both when empty; a height of 0 is refused and 10 is still allowed. Step 2 passes even
  // with texts that step 1 would refuse.
  const Case cases[] = {
      {0, "   ", "", "2.4", QStringLiteral("Address is required")},
      {0, " 123456789 ", "", "2.4", QStringLiteral("Please enter a complete address")},
      {0, "1234567890", "", "2.4", ok},
      {1, "", "1799", "2.4", QStringLiteral("Please enter a realistic year")},
      {1, "", "2032", "2.4", QStringLiteral("Please enter a realistic year")},
      {1, "", "1800", "2.4", ok},
      {1, "", "2031", "2.4", ok},
      {1, "", "19a9", "2.4", QStringLiteral("Please enter a valid year")},
      {1, "", "", "0", QStringLiteral("Room height should be between 0 and 10 meters")},
      {1, "", "", "10.01", QStringLiteral("Room height should be between 0 and 10 meters")},
      {1, "", "", "10", ok},
      {1, "", "", "abc", QStringLiteral("Please enter a valid room height")},
      {1, "", "", "", ok},
      {2, "", "19a9", "abc", ok},
  };
  for (const Case& c : cases) {
    // The first part is made a std::string because two C strings cannot be joined with a plus.
    SCOPED_TRACE(std::string(c.address) + "|" + c.yearBuilt + "|" + c.roomHeight);
    PropertyWizardForm form;
    form.address = QString::fromLatin1(c.address);
    form.yearBuilt = QString::fromLatin1(c.yearBuilt);
    form.roomHeight = QString::fromLatin1(c.roomHeight);
    EXPECT_EQ(form.checkStep(c.step, year), c.refusal);
  }
}

TEST(PropertyWizardForm, AChosenAddressFillsAndEditingItAwayTakesBack) {
  PropertyWizardForm form;
  form.addressChosen(addressWith(25.0, std::nullopt, QStringLiteral("1998-05-01"), QStringLiteral("Riverside Tower")));
  EXPECT_EQ(form.yearBuilt, QStringLiteral("1998"));
  // The height is written without needless decimals, 25.0 as "25". It is filled in unchecked, so
  // the step check below can refuse a value that came from the address.
  EXPECT_EQ(form.roomHeight, QStringLiteral("25"));
  EXPECT_EQ(form.name, QStringLiteral("Riverside Tower"));
  EXPECT_EQ(form.country, std::optional<QString>(QStringLiteral("AU")));
  EXPECT_EQ(form.checkStep(1, 2026), std::optional<QString>(QStringLiteral("Room height should be between 0 and 10 meters")));
  // A year typed over the filled one is cleared as well when the address is taken back. The room
  // height returns to its starting value 2.4 and does not become empty.
  form.yearBuilt = QStringLiteral("1900");
  form.addressChosen(std::nullopt);
  EXPECT_EQ(form.yearBuilt, QString());
  EXPECT_EQ(form.roomHeight, QStringLiteral("2.4"));
  EXPECT_FALSE(form.country);

  form.name = QStringLiteral("Mine");
  // A typed name is not replaced by the building's. The year must stand at the start of the date
  // text: "1998-05-01" and "1850" give one, "circa 1850" does not. With no building height, the
  // plain height 3.1 is used.
  form.addressChosen(addressWith(std::nullopt, 3.1, QStringLiteral("circa 1850"), QStringLiteral("The Old Mill")));
  EXPECT_EQ(form.name, QStringLiteral("Mine"));
  EXPECT_EQ(form.yearBuilt, QString());
  EXPECT_EQ(form.roomHeight, QStringLiteral("3.1"));
  form.addressChosen(addressWith(std::nullopt, std::nullopt, QStringLiteral("1850")));
  EXPECT_EQ(form.yearBuilt, QStringLiteral("1850"));
}

// An untouched form still sends its type and the starting room height, while texts left empty are
// omitted from the body.
TEST(PropertyWizardForm, TheCreateBodyInKeyOrder) {
  PropertyWizardForm minimal;
  minimal.address = QStringLiteral("7 Quay Street, Auckland");
  NewPropertyRequest r = minimal.request();
  EXPECT_EQ(newPropertyBody(r.address, r.type, r.details).dump(),
            R"({"address":"7 Quay Street, Auckland","propertyType":"RESIDENTIAL","roomHeight":2.4})");

  PropertyWizardForm full;
  // The address is chosen before the other fields are set, since choosing one fills the year and
  // height texts that are cleared further down.
  full.addressChosen(addressWith(2.8, std::nullopt, QStringLiteral("2004")));
  full.name = QStringLiteral("Villa");
  full.address = QStringLiteral("100 Riverside Drive, Southbank");
  full.type = brenk::PropertyType::commercial;
  full.size = QStringLiteral("120.5");
  full.bedrooms = QStringLiteral("3");
  // Not a number, so the request drops it silently and the body ends with the bedrooms.
  full.bathrooms = QStringLiteral("two");
  full.yearBuilt.clear();  // the chosen address's year still goes
  full.roomHeight.clear();  // and so does its height
  full.insurer = QStringLiteral("SCM");
  full.policyNumber = QStringLiteral("P-9");
  r = full.request();
  EXPECT_EQ(newPropertyBody(r.address, r.type, r.details).dump(),
            R"({"name":"Villa","address":"100 Riverside Drive, Southbank","insurer":"SCM","policyNumber":"P-9",)"
            R"("yearBuilt":2004,"propertyType":"COMMERCIAL","country":"AU","roomHeight":2.8,"squareMeter":120.5,)"
            R"("bedrooms":3})");
  // The description is handed over separately from the creation request, and an empty one gives
  // nothing to store.
  EXPECT_FALSE(full.descriptionToStore());
  full.description = QStringLiteral("Corner site");
  EXPECT_EQ(full.descriptionToStore(), std::optional<QString>(QStringLiteral("Corner site")));
}

TEST(PropertyListModel, KeepsTicksOfListedIdsAndFollowsSelectAll) {
  PropertyListModel model;
  // Attached before the first change, so it follows every later one and aborts the run if the
  // model breaks Qt's rules for item models.
  QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  const auto a = property("a", QStringLiteral("A"), std::nullopt);
  const auto b = property("b", std::nullopt, QStringLiteral("B street"));
  model.setProperties({a, b});
  EXPECT_EQ(model.rowCount(), 2);
  EXPECT_EQ(model.index(1).data(PropertyListModel::RowTitleRole).toString(), QStringLiteral("B street"));
  // A missing insurer is an invalid QVariant and not an empty string, which lets a delegate tell
  // the two apart.
  EXPECT_FALSE(model.index(1).data(PropertyListModel::CardInsurerRole).isValid());
  model.setChecked(0, true);
  EXPECT_FALSE(model.allChecked());
  // A tick set through the check state role joins those made with setChecked, so the second row
  // completes the selection.
  model.setData(model.index(1), Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(model.allChecked());
  model.setChecked(0, false);
  EXPECT_FALSE(model.allChecked());
  model.setAllChecked(true);
  EXPECT_EQ(model.checkedIds().size(), 2);
  // A new page keeps nothing of the ticks of the old one.
  model.setProperties({property("c", QStringLiteral("C"), std::nullopt)});
  EXPECT_TRUE(model.checkedIds().isEmpty());
  EXPECT_FALSE(model.allChecked());
  // An empty list does not count as fully ticked, although no row in it is unticked.
  model.setProperties({});
  EXPECT_FALSE(model.allChecked());
}
