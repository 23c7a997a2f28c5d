/*
 * Checks the text side of the line item edit form: the texts a form opens with, the coupling of
 * markup and margin while typing, and the changes gathered on saving. An item is turned into
 * texts, the texts are edited, and comparing them with the same item yields a JSON object of
 * differences that can be applied to a copy. Margins are fractions in the item and percentages in
 * the texts, so 0.2 is shown as "20.0".
 */
#include "kestrova/services/line_items/line_item_edit_form.h"

#include <gtest/gtest.h>

using namespace kestrova::lineitems;
using brenk::Json;

namespace {

// The margin of 0.2 is chosen for its round counterpart: 0.2 / (1 - 0.2) gives a markup of 25
// percent.
brenk::LineItem editFormItem() {
  brenk::LineItem item(QStringLiteral("li-9"));
  item.name = QStringLiteral("Gutter");
  item.lineItemType = QStringLiteral("MATERIAL");
  item.quantity = 2;
  item.unit = QStringLiteral("m");
  item.unitPrice = 30;
  item.margin = 0.2;
  item.discount = 0.05;
  return item;
}

}  // namespace

TEST(LineItemEditForm, OpeningTextsKeepTheExactNumberWritingAndTheNameRule) {
  struct NameCase {
    const char* name;
    const char* material;
    const char* explanation;
    const char* expected;
  };
  // An empty name falls through to the material name, and with neither set the cost explanation is
  // cut at its first separator. A colon at the very start does not cut, and "2 × 3 m" is cut at
  // the multiplication sign, well before the line break.
  for (const NameCase& c : {NameCase{"Gutter", "Steel", "x", "Gutter"}, NameCase{"", "Steel", "x", "Steel"},
                            NameCase{nullptr, nullptr, "Plasterboard 10mm: 12 sheets", "Plasterboard 10mm"},
                            NameCase{nullptr, nullptr, "Paint - 2 coats @ 4 m2", "Paint"},
                            NameCase{nullptr, nullptr, ":leading colon only", ":leading colon only"},
                            NameCase{nullptr, nullptr, "2 × 3 m\nmore", "2"}}) {
    SCOPED_TRACE(c.expected);
    brenk::LineItem item(QStringLiteral("x"));
    if (c.name) item.name = QString::fromUtf8(c.name);
    if (c.material) item.materialName = QString::fromUtf8(c.material);
    item.costExplanation = QString::fromUtf8(c.explanation);
    EXPECT_EQ(resolveEditDisplayName(item), QString::fromUtf8(c.expected));
  }

  // Quantity, price, margin and unit are unset here, so the defaults show: one unit at no cost,
  // with "hours" following from the LABOUR type. The description is taken from the cost
  // explanation.
  brenk::LineItem bare(QStringLiteral("b"));
  bare.lineItemType = QStringLiteral("LABOUR");
  bare.costExplanation = QStringLiteral("From the quote");
  const LineItemEditTexts empty = initialLineItemEditTexts(bare);
  EXPECT_EQ(empty.quantity, "1.0");
  EXPECT_EQ(empty.unitPrice, "0.0");
  EXPECT_EQ(empty.margin, "0.0");
  EXPECT_EQ(empty.markup, "0");
  EXPECT_EQ(empty.unit, "hours");
  EXPECT_EQ(empty.description, "From the quote");
  EXPECT_EQ(empty.type, brenk::LineItemType::labour);

  brenk::LineItem odd = editFormItem();
  // 0.07 * 100 is not exactly 7 in double arithmetic, and the opening text keeps every digit
  // instead of rounding.
  odd.margin = 0.07;
  EXPECT_EQ(initialLineItemEditTexts(odd).margin, "7.000000000000001");
  const LineItemEditTexts texts = initialLineItemEditTexts(editFormItem());
  EXPECT_EQ(texts.margin, "20.0");
  EXPECT_EQ(texts.markup, "25");
  EXPECT_EQ(texts.quantity, "2.0");
}

TEST(LineItemEditForm, MarkupAndMarginFollowEachOther) {
  // Margin is markup / (100 + markup), here 25 / 125. The reverse is margin / (100 - margin), so
  // 15 / 85 gives 17.65 after rounding to two decimals.
  EXPECT_EQ(marginTextForMarkup("25"), "20");
  EXPECT_EQ(markupTextForMargin("20"), "25");
  EXPECT_EQ(markupTextForMargin("50"), "100");
  EXPECT_EQ(markupTextForMargin("15"), "17.65");
  EXPECT_EQ(marginTextForMarkup("14.2857"), "12.5");
  EXPECT_EQ(markupTextForMargin("-10"), "-9.09");
  // A negative markup yields no text, while the negative margin above is still converted. A margin
  // of 100 would divide by zero, and text that is not a number has no counterpart either.
  EXPECT_EQ(marginTextForMarkup("-5"), std::nullopt);
  EXPECT_EQ(markupTextForMargin("100"), std::nullopt);
  EXPECT_EQ(markupTextForMargin("abc"), std::nullopt);
  EXPECT_EQ(formatCouplingPercent(0.0), "0");
}

TEST(LineItemEditForm, ChangesHoldOnlyWhatDiffersAndAMarginFromOneHundredIsRefused) {
  const brenk::LineItem item = editFormItem();
  LineItemEditTexts texts = initialLineItemEditTexts(item);
  // Starts as true so that the check below proves the call clears it.
  bool marginError = true;
  EXPECT_EQ(collectLineItemChanges(item, texts, &marginError), Json::object());
  EXPECT_FALSE(marginError);

  // The name is trimmed before it is compared, and the unreadable price is left out of the changes
  // without an error. The discount was not touched, so it is absent too.
  texts.name = QStringLiteral(" Quad gutter ");
  texts.quantity = QStringLiteral("3");
  texts.unitPrice = QStringLiteral("not a number");
  texts.margin = QStringLiteral("25");
  texts.type = brenk::LineItemType::labour;
  const Json changes = collectLineItemChanges(item, texts, &marginError);
  // Comparing the dumped text also fixes the order of the keys, and shows the margin going back to
  // a fraction.
  EXPECT_EQ(changes.dump(), R"({"name":"Quad gutter","quantity":3.0,"lineItemType":"LABOUR","margin":0.25})");

  // A refused margin discards the whole result, although the name, quantity and type still differ
  // from the item.
  for (const char* margin : {"100", "-1", "250"}) {
    texts.margin = QString::fromLatin1(margin);
    EXPECT_EQ(collectLineItemChanges(item, texts, &marginError), Json::object()) << margin;
    EXPECT_TRUE(marginError);
  }

  // The changes go onto a copy; the price has no key in them and so keeps its 30.
  brenk::LineItem saved = item;
  applyLineItemChanges(saved, changes);
  EXPECT_EQ(*saved.name, "Quad gutter");
  EXPECT_EQ(*saved.quantity, 3.0);
  EXPECT_EQ(*saved.lineItemType, "LABOUR");
  EXPECT_EQ(*saved.margin, 0.25);
  EXPECT_EQ(*saved.unitPrice, 30.0);
}
