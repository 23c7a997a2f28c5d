/*
 * Checks the texts and change bodies behind a property's detail view. The first group turns costs,
 * dates, assessments and documents into labels, with a fixed wording wherever a value is absent.
 * The second follows an editable field from its shown text through input filtering to the JSON
 * change that is sent, and then does the same for a picked address. Bodies are compared as dumped
 * strings, so key order and number format count as well as the values.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/event.h"
#include "kestrova/services/properties/editable_detail_field.h"
#include "kestrova/services/properties/property_detail_rules.h"

using namespace kestrova::properties;

namespace {

// The id doubles as the name, which lets the history test compare plain ids. The creation date has
// no default, so a caller that wants none has to say so.
std::shared_ptr<brenk::Assessment> assessment(const char* id, std::optional<brenk::DateTime> created,
                                              std::optional<brenk::DateTime> inspected = std::nullopt) {
  auto a = std::make_shared<brenk::Assessment>(QString::fromLatin1(id));
  a->name = QString::fromLatin1(id);
  a->createdAt = created;
  a->dateInspected = inspected;
  return a;
}

// The hour is fixed at 12, so values made here differ by their day alone.
brenk::DateTime at(int y, int m, int d) { return brenk::DateTime::fromParts(y, m, d, 12, 0, 0, 0, 0, true); }

}  // namespace

// The cost is rounded to whole dollars and grouped by thousands, 12345.6 becoming "$12,346". A
// missing cost reads the same as zero, while a missing date gets words of its own.
TEST(PropertyDetailRules, HeaderCostAndDates) {
  EXPECT_EQ(totalCostText(12345.6), QStringLiteral("$12,346"));
  EXPECT_EQ(totalCostText(0.0), QStringLiteral("$0"));
  EXPECT_EQ(totalCostText(std::nullopt), QStringLiteral("$0"));
  EXPECT_EQ(headerDateText(at(2025, 3, 5)), QStringLiteral("Mar 5, 2025"));
  EXPECT_EQ(headerDateText(std::nullopt), QStringLiteral("Not available"));
  QStringList wide, narrow;
  for (int i = 0; i < 5; ++i) {
    wide << propertyDetailTabLabel(i, false);
    narrow << propertyDetailTabLabel(i, true);
  }
  EXPECT_EQ(wide.join(','), QStringLiteral("Property Details,Contacts,Assessment History,Documents,Team"));
  EXPECT_EQ(narrow.join(','), QStringLiteral("Info,Contacts,History,Files,Team"));
}

// The history joins the property's own assessments with those of its events and sorts them by
// creation date. "inspected" has no creation date and comes last, although its inspection on 5
// March is later than the creation of "twice" on 1 March: the inspection date does not count for
// the order.
TEST(PropertyDetailRules, HistoryListsEachAssessmentOnceNewestFirst) {
  brenk::Property p;
  const auto shared = assessment("shared", at(2025, 2, 1));
  const auto own = assessment("own", at(2025, 4, 1));
  const auto inspectedOnly = assessment("inspected", std::nullopt, at(2025, 3, 5));
  const auto twice = assessment("twice", at(2025, 3, 1));
  p.assessments = {shared, own};
  auto e1 = std::make_shared<brenk::Event>();
  // Both kinds of repetition are set up: "shared" hangs on the property and on an event, "twice"
  // on two events.
  e1->assessments = {shared, twice, inspectedOnly};
  auto e2 = std::make_shared<brenk::Event>();
  e2->assessments = {twice};
  p.events = {e1, e2};
  QStringList ids;
  for (const auto& a : assessmentHistory(p)) ids << a->id;
  EXPECT_EQ(ids.join(','), QStringLiteral("own,twice,shared,inspected"));
  // With no creation date the inspection date is shown instead. The day is padded to two digits
  // here, unlike the "Mar 5" of the header.
  EXPECT_EQ(assessmentDateText(*inspectedOnly), QStringLiteral("Mar 05, 2025"));
  EXPECT_EQ(assessmentDateText(*assessment("none", std::nullopt)), QStringLiteral("Unknown date"));
}

// Values are rounded without grouping: 1500.4 gives 1500 and 1234.5 goes up to 1235. Without a
// currency symbol the dollar sign is used, and zero counts as no value.
TEST(PropertyDetailRules, HistoryValuesStatusesAndWhereAnAssessmentOpens) {
  brenk::Assessment a(QStringLiteral("a1"));
  a.damageValue = 1500.4;
  a.currencySymbol = QStringLiteral("€");
  EXPECT_EQ(assessmentValueText(a), QStringLiteral("€1500"));
  a.currencySymbol.reset();
  a.damageValue = 1234.5;
  EXPECT_EQ(assessmentValueText(a), QStringLiteral("$1235"));
  a.damageValue = 0;
  EXPECT_EQ(assessmentValueText(a), QStringLiteral("N/A"));
  a.damageValue.reset();
  EXPECT_EQ(assessmentValueText(a), QStringLiteral("N/A"));
  EXPECT_EQ(assessmentStatusLabel(std::nullopt), QStringLiteral("Unknown"));
  // A status text that is not recognised still converts to a status, labelled "Not Started".
  // "Unknown" is kept for an assessment with no status at all.
  EXPECT_EQ(assessmentStatusLabel(brenk::processingStatusFromString(QStringLiteral("SOMETHING_NEW"))),
            QStringLiteral("Not Started"));
  EXPECT_EQ(assessmentStatusLabel(brenk::ProcessingStatus::queued), QStringLiteral("Pending"));
  EXPECT_EQ(assessmentStatusLabel(brenk::ProcessingStatus::succeeded), QStringLiteral("Completed"));
  EXPECT_EQ(assessmentLocation(a), QStringLiteral("/assessments/a1"));
  // The category alone moves the assessment to the tender route; the id stays the last part of the
  // path.
  a.category = QStringLiteral("TENDERASSESSMENT");
  EXPECT_EQ(assessmentLocation(a), QStringLiteral("/assessments/tender/a1"));
}

// The file name is what follows the last slash of the key, or the whole key when it has none.
TEST(PropertyDetailRules, DocumentNamesDatesAndIcons) {
  brenk::S3Object d;
  d.key = QStringLiteral("properties/p1/report.pdf");
  EXPECT_EQ(documentFileName(d), QStringLiteral("report.pdf"));
  d.key = QStringLiteral("report.pdf");
  EXPECT_EQ(documentFileName(d), QStringLiteral("report.pdf"));
  EXPECT_EQ(documentUploadDateText(d), QStringLiteral("Upload date unknown"));
  d.createdAt = at(2025, 3, 5);
  EXPECT_EQ(documentUploadDateText(d), QStringLiteral("Uploaded on March 5, 2025"));
  EXPECT_EQ(documentIcon(std::nullopt), DocumentIcon::document);
  EXPECT_EQ(documentIcon(QStringLiteral("image/jpeg")), DocumentIcon::image);
  EXPECT_EQ(documentIcon(QStringLiteral("application/pdf")), DocumentIcon::document);
  // This type contains both "document" and "spreadsheet", and the document rule wins. Changing the
  // order of those checks would change this icon.
  EXPECT_EQ(documentIcon(QStringLiteral("application/vnd.document+spreadsheet")), DocumentIcon::document);
  EXPECT_EQ(documentIcon(QStringLiteral("application/vnd.ms-excel")), DocumentIcon::spreadsheet);
  EXPECT_EQ(documentIcon(QStringLiteral("video/mp4")), DocumentIcon::video);
  EXPECT_EQ(documentIcon(QStringLiteral("text/plain")), DocumentIcon::file);
}

TEST(EditableDetailField, TextsInputAndTheChangeSent) {
  brenk::Property p;
  p.squareMeter = 85;
  EXPECT_EQ(fieldShownText(p, EditableFieldType::squareMeter), QStringLiteral("85.0"));
  // No room height was set on this property, yet 2.4 is shown. The unit belongs to the shown text
  // only; the editor gets the bare number.
  EXPECT_EQ(fieldShownText(p, EditableFieldType::roomHeight), QStringLiteral("2.4 m"));
  EXPECT_EQ(fieldEditorText(p, EditableFieldType::roomHeight), QStringLiteral("2.4"));
  EXPECT_EQ(fieldShownText(p, EditableFieldType::name), QStringLiteral("Not specified"));
  EXPECT_EQ(fieldShownText(p, EditableFieldType::description), QStringLiteral("No description available for this property."));
  EXPECT_EQ(toString(EditableFieldType::roomHeight), QStringLiteral("EditableFieldType.roomHeight"));
  EXPECT_EQ(filteredFieldInput(EditableFieldType::squareMeter, QStringLiteral("12x")), QStringLiteral("12"));
  // The letter is dropped first and the rest cut to four digits: "19a845" becomes "19845", then
  // "1984".
  EXPECT_EQ(filteredFieldInput(EditableFieldType::yearBuilt, QStringLiteral("19a845")), QStringLiteral("1984"));

  struct Case {
    EditableFieldType type;
    const char* text;
    const char* body;
  };
  // An emptied field is sent as an explicit null, not left out of the body. Text is trimmed first,
  // so three blanks count as empty. A lone "." holds no number and gives null, while "1." is read
  // as 1.0. The year is written as an integer, without the ".0" of the measurements.
  const Case cases[] = {
      {EditableFieldType::yearBuilt, "", R"({"yearBuilt":null})"},
      {EditableFieldType::name, "   ", R"({"name":null})"},
      {EditableFieldType::squareMeter, "12", R"({"squareMeter":12.0})"},
      {EditableFieldType::squareMeter, ".", R"({"squareMeter":null})"},
      {EditableFieldType::squareMeter, "1.", R"({"squareMeter":1.0})"},
      {EditableFieldType::roomHeight, "2.4", R"({"roomHeight":2.4})"},
      {EditableFieldType::yearBuilt, "1984", R"({"yearBuilt":1984})"},
      {EditableFieldType::roofType, " Tile ", R"({"roofType":"Tile"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    const auto change = fieldChange(fieldKey(c.type), fieldValueOf(c.type, QString::fromLatin1(c.text)));
    // Has to be an ASSERT, because the next line dereferences the optional.
    ASSERT_TRUE(change);
    EXPECT_EQ(change->dump(), c.body);
  }
  EXPECT_EQ(fieldChange(QStringLiteral("propertyType"), brenk::PropertyType::commercial)->dump(),
            R"({"propertyType":"COMMERCIAL"})");
  // The property type differs from the emptied texts above: no value means no change at all, not a
  // null.
  EXPECT_FALSE(fieldChange(QStringLiteral("propertyType"), std::monostate{}));
}

// The first pick sends neither the building's name, as "Villa" is already set, nor the height 2.4,
// which such a property shows anyway. With the name removed and a height of 3.2 both are sent. The
// year is taken from "May 1987", but "1990s" gives none, so the key is absent.
TEST(EditableDetailField, APickedAddressChangesWhatItKnows) {
  brenk::Property p;
  p.name = QStringLiteral("Villa");
  brenk::Address a;
  a.fullAddress = QStringLiteral("2 Mill Lane");
  a.country = QStringLiteral("NZ");
  a.buildingHeight = 2.4;
  a.constructionDate = QStringLiteral("May 1987");
  a.building = QStringLiteral("The Old Mill");
  EXPECT_EQ(addressPickChange(p, a).dump(), R"({"address":"2 Mill Lane","country":"NZ","yearBuilt":1987})");
  p.name.reset();
  a.constructionDate = QStringLiteral("1990s");
  a.buildingHeight = 3.2;
  EXPECT_EQ(addressPickChange(p, a).dump(),
            R"({"address":"2 Mill Lane","country":"NZ","roomHeight":3.2,"name":"The Old Mill"})");
  // An address that knows nothing yields an empty object, so no field is overwritten with null.
  EXPECT_TRUE(addressPickChange(p, brenk::Address{}).empty());
}
