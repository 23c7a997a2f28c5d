#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "brenk_common/widgets/theme_manager.h"
#include "kestrova/screens/assessments/quotes/quote_comparison_view.h"
#include "tests/kestrova/screens/quotes/quote_screen_test_support.h"

namespace {

using namespace kestrova;
using brenk::ContractorQuoteStatus;
using brenk::Json;
using testsupport::runSync;

// Leaving out the quantity gives an item without a scope quantity, which is how the tests build
// the parent items of a tree.
std::shared_ptr<brenk::LineItem> comparedItem(const QString& id, std::optional<double> quantity = std::nullopt,
                                              QList<std::shared_ptr<brenk::LineItem>> children = {}) {
  auto item = std::make_shared<brenk::LineItem>(id);
  item->name = QStringLiteral("Item ") + id;
  item->quantity = quantity;
  item->childLineItems = std::move(children);
  return item;
}

// No total amount is set, so a test that needs one in the header has to assign it afterwards.
std::shared_ptr<brenk::ContractorQuote> bidder(const QString& id, ContractorQuoteStatus status,
                                               QList<std::shared_ptr<brenk::QuoteLine>> lines = {}) {
  auto quote = std::make_shared<brenk::ContractorQuote>(id);
  quote->contractorName = QStringLiteral("Name ") + id;
  quote->status = status;
  quote->quoteLines = std::move(lines);
  return quote;
}

// A bid is tied to its row through sourceLineItemId, which must equal the id of a compared item.
// The total is stored as given and not worked out from unit price and quantity, so the two may
// disagree on purpose. The line's own id repeats when two contractors bid on the same item.
std::shared_ptr<brenk::QuoteLine> bid(const QString& item, std::optional<double> unit, std::optional<double> quantity,
                                      std::optional<double> total) {
  auto line = std::make_shared<brenk::QuoteLine>(QStringLiteral("b-") + item);
  line->sourceLineItemId = item;
  line->unitPrice = unit;
  line->quantity = quantity;
  line->totalPrice = total;
  return line;
}

class QuoteComparisonViewTest : public testsupport::QuoteScreenTest {
 protected:
  // The prompts are replaced before the view is shown, so a click on an apply button is answered
  // by the fixture.
  std::unique_ptr<QuoteComparisonView> view(brenk::QuoteRequest request) {
    auto shown = std::make_unique<QuoteComparisonView>(container(), std::move(request), brenk::Assessment("A1"));
    shown->prompts = answeringPrompts();
    shown->resize(900, 600);
    shown->show();
    settle();
    return shown;
  }
};

TEST_F(QuoteComparisonViewTest, OnlySubmittedQuotesGetColumnsAndAllOpenShowsTheEmptyNote) {
  brenk::QuoteRequest request(QStringLiteral("Q1"));
  request.lineItems = {comparedItem("x", 2)};
  request.contractorQuotes = {bidder("o", ContractorQuoteStatus::open)};
  auto shown = view(request);
  EXPECT_TRUE(visible(shown.get(), "comparisonEmpty"));
  EXPECT_FALSE(shown->header()->isVisibleTo(shown.get()));

  // An applied quote counts as submitted for this purpose and gets a column too, while the open
  // one stays in the request but gets none.
  request.contractorQuotes << bidder("a", ContractorQuoteStatus::submitted) << bidder("b", ContractorQuoteStatus::applied);
  request.contractorQuotes.last()->totalAmount = 1234.5;
  shown->setRequest(request);
  settle();
  EXPECT_FALSE(visible(shown.get(), "comparisonEmpty"));
  EXPECT_TRUE(shown->header()->isVisibleTo(shown.get()));
  // Two contractors give 300 + 2 × 180 = 660; a column for the open quote would make it 840. The
  // window is 900 wide, so this also shows that the columns are not stretched to fill it. Header
  // and table must agree or the columns would no longer line up.
  EXPECT_EQ(shown->header()->width(), 300 + 2 * 180);
  EXPECT_EQ(shown->table()->width(), 300 + 2 * 180);
  EXPECT_FALSE(shown->applyButton("o"));
  EXPECT_EQ(shown->applyButton("a")->text(), QStringLiteral("Apply Quote"));
  EXPECT_EQ(shown->applyButton("b")->text(), QStringLiteral("Reapply"));
  EXPECT_TRUE(visible(shown->header(), "comparisonApplied"));
  EXPECT_EQ(labelText(shown->header(), "comparisonContractorTotal"), QStringLiteral("$1234.50"));
}

TEST_F(QuoteComparisonViewTest, CellsShowTheStoredTotalOverTheUnitLineAndScopeQuantities) {
  // In the first row 45 × 10 is 450 but the stored total is 500, and the stored one must be shown.
  // The second has a unit price only, which then serves as the amount as well. With neither value
  // the amount is a dash and the unit line is empty.
  const struct {
    std::optional<double> unit, quantity, total;
    const char* amount;
    const char* unitLine;
  } cases[] = {
      {45, 10, 500, "$500.00", "@$45.00 × 10"},
      {45, std::nullopt, std::nullopt, "$45.00", "@$45.00"},
      {std::nullopt, std::nullopt, 80, "$80.00", ""},
      {std::nullopt, std::nullopt, std::nullopt, "—", ""},
  };
  for (const auto& c : cases) {
    // The choice of total before unit price is made here in the test, so these rows check how a
    // finished cell is worded, not how the table picks its amount.
    quotes::ComparisonCell cell{c.total.has_value() || c.unit.has_value()
                                    ? (c.total ? c.total : c.unit)
                                    : std::nullopt,
                                c.unit, c.quantity, false};
    EXPECT_EQ(QuoteComparisonTable::cellAmountText(cell), QString::fromUtf8(c.amount));
    EXPECT_EQ(QuoteComparisonTable::cellUnitText(cell), QString::fromUtf8(c.unitLine));
  }
  // A whole quantity prints without decimals and a fractional one with two, so 3.0 reads 3 and 2.5
  // reads 2.50. A unit that is present but empty adds no trailing space, and a unit without a
  // quantity gives no text at all.
  const struct {
    std::optional<double> quantity;
    std::optional<QString> unit;
    const char* text;
  } scopes[] = {{2.5, std::nullopt, "Scope: 2.50"}, {3.0, QStringLiteral("m2"), "Scope: 3 m2"},
                {3.0, QString(), "Scope: 3"}, {std::nullopt, QStringLiteral("m"), ""}};
  for (const auto& s : scopes) {
    auto item = comparedItem("s", s.quantity);
    item->unit = s.unit;
    EXPECT_EQ(QuoteComparisonTable::scopeText(*item), QString::fromUtf8(s.text));
  }
  // Each level adds 22 pixels to a base of 16, so depth 3 starts its content at 82, to the right
  // of its last guide at 66.
  EXPECT_EQ(QuoteComparisonTable::contentIndent(3), 16 + 66);
  EXPECT_EQ(QuoteComparisonTable::guidePositions(3), (QList<int>{22, 44, 66}));
  EXPECT_TRUE(QuoteComparisonTable::guidePositions(0).isEmpty());
}

TEST_F(QuoteComparisonViewTest, TheTableDrawsGuidesAndMarksTheLowestBidInGreen) {
  brenk::QuoteRequest request(QStringLiteral("Q1"));
  const auto deep = comparedItem(
      "d0", std::nullopt,
      {comparedItem("d1", std::nullopt,
                    {comparedItem("d2", std::nullopt, {comparedItem("d3", std::nullopt, {comparedItem("leaf", 1)})})})});
  request.lineItems = {comparedItem("x", 10), deep};
  // Contractor a must win. Its total is 500, while b has no total and comes to 55 × 10 = 550.
  // Setting b's bare unit price of 55 against a's total of 500 would wrongly pick b.
  request.contractorQuotes = {bidder("a", ContractorQuoteStatus::submitted, {bid("x", 45, 10, 500)}),
                              bidder("b", ContractorQuoteStatus::submitted, {bid("x", 55, 10, std::nullopt)})};
  auto shown = view(request);
  QuoteComparisonTable* table = shown->table();
  // The tree is flattened with parents before children: x, d0, d1, d2, d3, leaf. Index 4 is
  // therefore d3, at depth 3 because d0 counts as depth 0.
  ASSERT_EQ(table->rows().size(), 6u);
  EXPECT_EQ(table->rows()[4].depth, 3);
  EXPECT_TRUE(table->rows()[4].group);
  // Row rectangles are used below directly as pixel positions in this image, which needs a device
  // pixel ratio of 1.
  const QImage picture = table->viewport()->grab().toImage();
  const brenk::ThemeData& theme = brenk::currentTheme();
  // A guide line at x = 22 + 22 * i runs through the row at depth 3, and not past its last one.
  const QRect depth3 = table->rowRect(4);
  const int middle = depth3.center().y();
  const QColor background = picture.pixelColor(30, middle);  // between two guides
  for (const int x : {22, 44, 66}) EXPECT_NE(picture.pixelColor(x, middle), background) << x;
  // 76 lies between the last guide at 66 and the start of the content at 82, so neither a line nor
  // text should be drawn there.
  EXPECT_EQ(picture.pixelColor(76, middle), background);
  // The lowest bid's cell is tinted green; the other contractor's is not.
  const QRect x = table->rowRect(0);
  // Samples 6 pixels in from the lower left corner of each contractor's cell: the first column
  // starts at 300 and the second at 300 + 180.
  const QColor lowest = picture.pixelColor(300 + 6, x.bottom() - 6);
  const QColor other = picture.pixelColor(300 + 180 + 6, x.bottom() - 6);
  const QColor green = brenk::semanticColors(theme).success;
  // Compares how far green exceeds red in each cell instead of an exact colour, so the check does
  // not depend on the strength of the tint.
  EXPECT_GT(lowest.greenF() - lowest.redF(), other.greenF() - other.redF());
  EXPECT_TRUE(table->rows()[0].cells[0].lowest);
  EXPECT_FALSE(table->rows()[0].cells[1].lowest);
  (void)green;
}

TEST_F(QuoteComparisonViewTest, AFailedApplyIsShownOnceWithoutItsExceptionPrefix) {
  standin().store().put("contractor-quotes", "a",
                        Json{{"id", "a"}, {"contractorName", "Name a"}, {"status", "SUBMITTED"},
                             {"quoteRequest", {{"id", "Q1"}}}});
  brenk::QuoteRequest request(QStringLiteral("Q1"));
  request.lineItems = {comparedItem("x", 1)};
  // Only a is in the server's store. z is needed just as the quote already applied, and its
  // reapply is declined at the end, so no request for it is expected.
  request.contractorQuotes = {bidder("a", ContractorQuoteStatus::submitted),
                              bidder("z", ContractorQuoteStatus::applied)};
  auto shown = view(request);
  standin().overrideRoute("POST", R"(/go-api/contractor-quotes/a/apply)",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            standin::StandinServer::sendError(res, 409, "REFUSED", "Exception: refused");
                          });
  // The answer waits at the stand-in until the view has been looked at while it applies.
  standin().injectFault(standin::FaultKind::Hold, "POST", R"(/go-api/contractor-quotes/a/apply)");
  shown->applyButton("a")->click();
  ASSERT_EQ(confirmations_.size(), 1u);
  EXPECT_EQ(confirmations_[0].title, QStringLiteral("Apply quote?"));
  EXPECT_TRUE(confirmations_[0].text.endsWith(QStringLiteral("Name z will no longer be marked as applied.")));
  EXPECT_TRUE(shown->isApplying());
  // Waits until the request is held at the server, so the disabled button below is observed while
  // the apply is truly under way.
  ASSERT_TRUE(testsupport::waitUntil([&] { return standin().heldCount() == 1; }));
  settle();
  EXPECT_FALSE(shown->applyButton("z")->isEnabled());
  // The hold has to be released before waiting for the apply to end, since the view stays in its
  // applying state until an answer comes.
  standin().releaseHeld();
  ASSERT_TRUE(testsupport::waitUntil([&] { return !shown->isApplying(); }, std::chrono::seconds(10)));
  // The failure is shown on a turn after the view's rebuild: wait for it, then for any second one.
  ASSERT_TRUE(testsupport::waitUntil([&] { return !toasts_.isEmpty(); }));
  settle();
  settle();
  // An ASSERT, because the lines below index the first toast.
  ASSERT_EQ(toasts_.size(), 1) << toasts_.join(" | ").toStdString();
  EXPECT_FALSE(toasts_[0].contains(QStringLiteral("Exception: "))) << toasts_[0].toStdString();
  EXPECT_TRUE(toasts_[0].contains(QStringLiteral("refused")));
  // Rebuilding again does not show it a second time.
  shown->setRequest(request);
  settle();
  EXPECT_EQ(toasts_.size(), 1);
  // A failed apply must leave the button usable, so that the user can try again.
  EXPECT_TRUE(shown->applyButton("a")->isEnabled());

  // Reapply asks with its own words and mentions nobody else.
  answers_ = {false};
  // The prompt is answered with no, so the click must end without an apply being started.
  shown->applyButton("z")->click();
  EXPECT_EQ(confirmations_.back().title, QStringLiteral("Reapply quote?"));
  EXPECT_FALSE(confirmations_.back().text.contains(QStringLiteral("Name a")));
  EXPECT_FALSE(shown->isApplying());
}

}  // namespace
