/*
 * Pins the wording a line item is shown with: money, quantities, rates, names, approvals, totals
 * and source citations. The functions under test turn plain values or model objects into text, so
 * most checks are tables of input and expected string, with no fixture or shared state. Models are
 * often built from JSON, which lets a case leave out fields and reach the fallbacks.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/user.h"
#include "kestrova/services/line_items/line_item_texts.h"

using namespace kestrova::lineitems;
using brenk::Json;

namespace {

brenk::LineItemCitation citationFrom(const Json& json) { return brenk::LineItemCitation::fromJson(json); }

}  // namespace

TEST(LineItemTexts, MoneyQuantitiesAndRates) {
  struct CostCase {
    double value;
    const char* text;
  };
  // Rounding comes before grouping and the sign: 999.995 carries over into "1,000.00", and -0.001
  // becomes "0.00" with no minus left.
  for (const CostCase& c : {CostCase{0, "0.00"}, {4180, "4,180.00"}, {1234567.5, "1,234,567.50"}, {-1234.567, "-1,234.57"},
                            {999.995, "1,000.00"}, {-0.001, "0.00"}}) {
    EXPECT_EQ(formatCost(c.value), QString::fromLatin1(c.text)) << c.value;
  }
  // The amount is split at the decimal point; the currency sign goes with the whole part and the
  // point with the decimals.
  const CostTextParts parts = costTextParts(1234.5);
  EXPECT_EQ(parts.whole, QStringLiteral("$1,234"));
  EXPECT_EQ(parts.decimals, QStringLiteral(".50"));

  struct QuantityCase {
    std::optional<QString> unit;
    double quantity;
    const char* text;
  };
  // A unit that starts with a digit reads as a pack size, so the quantity is joined to it with
  // "x": 2.5 of "20kg" is "2.50 x 20kg". Whole quantities drop their decimals, and a blank unit
  // counts as none.
  for (const QuantityCase& c : {QuantityCase{QStringLiteral("m2"), 2, "2 m2"}, {QStringLiteral("20kg"), 2.5, "2.50 x 20kg"},
                                {QStringLiteral("2.5 L"), 3, "3 x 2.5 L"}, {QStringLiteral("  "), 4, "4"}, {std::nullopt, 1.25, "1.25"},
                                {QStringLiteral("m"), 6, "6 m"}}) {
    EXPECT_EQ(formatQuantityWithUnit(c.unit, c.quantity), QString::fromUtf8(c.text)) << c.text;
  }
  EXPECT_EQ(formatRatePercentage(0.2), QStringLiteral("20.0%"));
  EXPECT_EQ(formatRatePercentage(std::nullopt), QStringLiteral("0.0%"));
  // The same stored margin serves both chips: 0.2 is shown as it is, or as 0.2 / 0.8 = 25% markup.
  // At a margin of 1.0 that divisor is zero, hence "N/A".
  EXPECT_EQ(marginChipText(0.2, false), QStringLiteral("Margin 20.0%"));
  EXPECT_EQ(marginChipText(0.2, true), QStringLiteral("Markup 25.0%"));
  EXPECT_EQ(marginChipText(1.0, true), QStringLiteral("Markup N/A"));
  EXPECT_EQ(beforeMarginText(175, true), QStringLiteral("Before markup: $175.00"));
  EXPECT_EQ(beforeMarginText(175, false), QStringLiteral("Before margin: $175.00"));
  // The percentage is rounded, 79.5 to 80, and values outside 0 to 1 are clamped before they are
  // shown.
  EXPECT_EQ(confidenceLevel(0.795).text(), QStringLiteral("80% High"));
  EXPECT_EQ(confidenceLevel(1.7).text(), QStringLiteral("100% High"));
  EXPECT_EQ(confidenceLevel(0.5).text(), QStringLiteral("50% Medium"));
  EXPECT_EQ(confidenceLevel(-2).text(), QStringLiteral("0% Low"));
}

TEST(LineItemTexts, DisplayNamesLabelsAndApprovals) {
  struct NameCase {
    Json fields;
    const char* name;
  };
  // These cases walk down the fallbacks: a name that is not blank, then the description, the
  // material name, the cut cost explanation, the label of the type, and "Line Item" when nothing
  // is set. An unknown type is labelled "Material".
  const NameCase cases[] = {
      {{{"name", "Tiles"}, {"description", "ignored"}}, "Tiles"},
      {{{"name", "  "}, {"description", "Clay tiles"}}, "Clay tiles"},
      {{{"materialName", "Colorbond"}}, "Colorbond"},
      {{{"costExplanation", "Scaffold @ $450 per week"}}, "Scaffold"},
      {{{"costExplanation", ":Labour: 3 hours"}}, ":Labour"},  // cut at a later separator
      {{{"costExplanation", "@"}}, "@"},  // a separator at the start does not cut
      {{{"lineItemType", "BOGUS"}}, "Material"},
      {{{"costExplanation", "Two - parts\nmore"}}, "Two"},
      {{{"lineItemType", "SITESERVICE"}}, "Site Service"},
      {Json::object(), "Line Item"},
  };
  for (const NameCase& c : cases) {
    // The table entry is const, so the id is added to a copy.
    Json json = c.fields;
    json["id"] = "li";
    EXPECT_EQ(displayName(brenk::LineItem::fromJson(json)), QString::fromUtf8(c.name)) << json.dump();
  }
  EXPECT_EQ(typeLabel(std::optional<QString>(QStringLiteral("nonsense"))), QStringLiteral("Material"));
  EXPECT_EQ(typeLabel(brenk::LineItemType::bug), QStringLiteral("Bug"));

  brenk::LineItem item(QStringLiteral("li"));
  EXPECT_FALSE(approvalSummary(item).has_value());
  brenk::EditLog entry;
  // An entry with neither user nor time is enough to count as approved; the parts of the text are
  // then added one at a time.
  item.approvedBy = {entry};
  EXPECT_EQ(approvalSummary(item), QStringLiteral("Approved"));
  auto user = std::make_shared<brenk::User>(QStringLiteral("u"));
  user->firstName = QStringLiteral("Ann");
  user->lastName = QStringLiteral("Lee");
  item.approvedBy.last().user = user;
  EXPECT_EQ(approvalSummary(item), QStringLiteral("Approved by Ann Lee"));
  // The afternoon hour shows the 12-hour clock: 15:07 becomes 3:07 PM, with the minutes padded.
  const QDateTime when(QDate(2026, 3, 4), QTime(15, 7));
  item.approvedBy.last().createdAt = brenk::DateTime::fromQDateTime(when);
  EXPECT_EQ(approvalSummary(item), QStringLiteral("Approved by Ann Lee · Mar 4, 2026 3:07 PM"));
  // Without a user the "by" part goes, but the time stays.
  item.approvedBy.last().user.reset();
  EXPECT_EQ(approvalSummary(item), QStringLiteral("Approved · Mar 4, 2026 3:07 PM"));
}

TEST(LineItemTexts, TotalsTexts) {
  // The tax is 100 * 0.1 = 10, and the last amount is the sum of both. With no rate the text ends
  // in "total" and the tax name is not used.
  EXPECT_EQ(totalsSummaryText(2, 100, 0.1, QStringLiteral("GST")), QStringLiteral("2 items • $100.00 + GST $10.00 = $110.00 incl."));
  EXPECT_EQ(totalsSummaryText(12, 4180, std::nullopt, QStringLiteral("GST")), QStringLiteral("12 items • $4,180.00 total"));
  EXPECT_EQ(totalsSummaryText(1, 5, std::nullopt, QStringLiteral("GST")), QStringLiteral("1 items • $5.00 total"));
  // The compact form gives just the amount with tax included, and is empty when there is no rate.
  EXPECT_EQ(compactTaxText(100, 0.1, QStringLiteral("VAT")), QStringLiteral("• inc VAT $110.00"));
  EXPECT_EQ(compactTaxText(100, std::nullopt, QStringLiteral("VAT")), QString());
}

TEST(LineItemTexts, CitationLabelsTooltipsKeysAndTargets) {
  struct Case {
    Json json;
    const char* label;
    const char* tooltip;
    bool target;
  };
  // The label is the trimmed one if given, then the file name with its page, the page alone, and
  // last a word for the kind of source. The tooltip puts the excerpt or file name under the label.
  // A file id, an image id or an https address makes a target; an ftp address or one without a
  // scheme does not.
  const Case cases[] = {
      {{{"label", "  Data sheet "}, {"excerpt", "Rated 5 kPa"}}, "Data sheet", "Data sheet\nRated 5 kPa", false},
      {{{"fileName", "Plan.pdf"}, {"fileId", "f-1"}, {"pageNumber", 3}}, "Plan.pdf p.3", "Plan.pdf p.3\nPlan.pdf", true},
      {{{"pageNumber", 3}}, "Page 3", "Page 3\nPage 3", false},  // a page label has no "p."
      {{{"sourceUrl", "https://example.com/a"}}, "Source", "Source", true},
      {{{"sourceUrl", "ftp://example.com/a"}}, "Source", "Source", false},
      {{{"sourceUrl", "example.com/a"}}, "Source", "Source", false},
      {{{"imageId", "img-1"}}, "Photo", "Photo", true},
      {Json::object(), "Citation", "Citation", false},
  };
  for (const Case& c : cases) {
    const auto citation = citationFrom(c.json);
    const QString label = labelForLineItemCitation(citation);
    EXPECT_EQ(label, QString::fromUtf8(c.label)) << c.json.dump();
    EXPECT_EQ(tooltipForLineItemCitation(citation, label), QString::fromUtf8(c.tooltip)) << c.json.dump();
    EXPECT_EQ(citationHasTarget(citation), c.target) << c.json.dump();
  }
  EXPECT_EQ(keyForLineItemCitation(citationFrom({{"id", "c-9"}})), QStringLiteral("line_item_citation_c-9"));
  // Without an id the key is built from the type, the content and the page, so equal citations
  // share a key and another file id changes it. A missing type is written as "source".
  const QString fileKey = keyForLineItemCitation(citationFrom({{"type", "document"}, {"fileId", "f-1"}, {"pageNumber", 2}}));
  EXPECT_TRUE(fileKey.startsWith(QStringLiteral("line_item_citation_document_"))) << fileKey.toStdString();
  EXPECT_TRUE(fileKey.endsWith(QStringLiteral("_2")));
  EXPECT_EQ(fileKey, keyForLineItemCitation(citationFrom({{"type", "document"}, {"fileId", "f-1"}, {"pageNumber", 2}})));
  EXPECT_NE(fileKey, keyForLineItemCitation(citationFrom({{"type", "document"}, {"fileId", "f-2"}, {"pageNumber", 2}})));
  EXPECT_TRUE(keyForLineItemCitation(citationFrom(Json::object())).startsWith(QStringLiteral("line_item_citation_source_")));

  // Measurement references join as citations, once per annotation not already cited.
  const auto item = brenk::LineItem::fromJson(
      {{"id", "li"},
       {"citations", Json::array({Json{{"id", "c-1"}, {"type", "measurement"}, {"annotationId", "a-1"}}})},
       {"measurementRefs", Json::array({Json{{"annotationId", "a-1"}}, Json{{"annotationId", "a-2"}, {"label", "Wall"}},
                                        Json{{"annotationId", "a-2"}}})}});
  // a-1 is already cited by c-1, so its reference adds nothing. a-2 is referenced twice and joins
  // once, after the existing citation, with the label "Wall" of its first reference.
  const auto shown = lineItemCitationsForDisplay(item);
  ASSERT_EQ(shown.size(), 2);
  EXPECT_EQ(shown[1].type, QStringLiteral("measurement"));
  EXPECT_EQ(shown[1].annotationId, QStringLiteral("a-2"));
  EXPECT_EQ(labelForLineItemCitation(shown[1]), QStringLiteral("Wall"));
}
