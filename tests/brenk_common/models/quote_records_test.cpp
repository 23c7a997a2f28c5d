/*
 * Checks the JSON reading and writing of quote requests, contractor quotes, customer quotes and
 * the shorter list row of a customer quote. Some of these records fill in a missing date from the
 * global clock, so the fixture puts a fake clock in place before each test and the expected text
 * can hold a fixed moment. Results are compared as exact JSON text, and refused input is checked
 * for the kind of error it raises.
 */
#include <gtest/gtest.h>

#include "brenk_common/models/customer_quote.h"
#include "brenk_common/models/line_item.h"
#include "brenk_common/models/quote_request.h"
#include "tests/brenk_common/models/record_test_support.h"
#include "tests/support/fake_clock.h"

using namespace brenk;
using recordtest::Failure;
using recordtest::parse;

namespace {

// Pins "now" for records that date themselves at reading.
class QuoteRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    // These parts spell the same moment as kNow below; change one and the other must follow.
    Clock::setGlobal(std::make_shared<testsupport::FakeClock>(DateTime::fromParts(2026, 2, 3, 4, 5, 6, 0, 0, true)));
  }
  // The clock is global to the process, so the fake one must be taken out again or later tests
  // would run on its time.
  void TearDown() override { Clock::setGlobal(nullptr); }
};

constexpr const char* kNow = "2026-02-03T04:05:06.000Z";

template <typename Record>
std::string written(const char* in) {
  return Record::fromJson(parse(in)).toJson().dump();
}

}  // namespace

TEST_F(QuoteRecords, StatusWordsInAnyCaseWithTheirFallbacks) {
  EXPECT_EQ(quoteRequestStatusFromString(QStringLiteral("Closed")), QuoteRequestStatus::closed);
  // SUBMITTED is a status of a contractor quote but not of a quote request, so here it counts as
  // unknown and falls back to open. The fallback for a customer quote is draft.
  EXPECT_EQ(quoteRequestStatusFromString(QStringLiteral("SUBMITTED")), QuoteRequestStatus::open);
  EXPECT_EQ(quoteRequestStatusFromString(std::nullopt), QuoteRequestStatus::open);
  EXPECT_EQ(contractorQuoteStatusFromString(QStringLiteral("applied")), ContractorQuoteStatus::applied);
  EXPECT_EQ(contractorQuoteStatusFromString(QStringLiteral("ARCHIVED")), ContractorQuoteStatus::open);
  EXPECT_EQ(customerQuoteStatusFromString(QStringLiteral("superseded")), CustomerQuoteStatus::superseded);
  EXPECT_EQ(customerQuoteStatusFromString(QStringLiteral("EXPIRED")), CustomerQuoteStatus::draft);
  EXPECT_EQ(toWire(CustomerQuoteStatus::cancelled), QStringLiteral("CANCELLED"));
}

TEST_F(QuoteRecords, ContractorQuoteAndLinesWriteOnlyWhatIsSet) {
  // Older and newer key names are both read: "uid" fills the id, and sourceLineItemUID wins over
  // sourceLineItemId when both are given, so "x" is kept and "y" dropped. The output uses one name
  // for each.
  const ContractorQuote q = ContractorQuote::fromJson(parse(
      R"({"id":"cq1","contractorName":"Bo","status":"submitted","submittedAt":"","totalAmount":100,)"
      R"("quoteLines":[{"uid":"l1","sourceLineItemUID":"x","sourceLineItemId":"y","unitPrice":10,"quantity":2}]})"));
  EXPECT_FALSE(q.submittedAt.has_value());
  EXPECT_EQ(q.toJson().dump(), R"({"id":"cq1","contractorName":"Bo","status":"SUBMITTED","totalAmount":100.0,)"
                               R"("quoteLines":[{"id":"l1","sourceLineItemId":"x","unitPrice":10.0,"quantity":2.0}]})");
  // A missing id is read as the empty text here and does not raise an error.
  EXPECT_EQ(written<ContractorQuote>("{}"), R"({"id":"","contractorName":"","status":"OPEN"})");
  EXPECT_EQ(QuoteLine::fromJson(parse(R"({"sourceLineItemId":"y"})")).sourceLineItemId, QStringLiteral("y"));
  EXPECT_EQ(q["status"].value<ContractorQuoteStatus>(), ContractorQuoteStatus::submitted);
  // Amounts are strict: "100" as text is a type error and is not converted. A date that is text
  // but cannot be read is a format error.
  recordtest::expectFailures({{R"({"totalAmount":"100"})", Failure::type},
                              {R"({"quoteLines":[1]})", Failure::type},
                              {R"({"quoteLines":[{"unitPrice":"1"}]})", Failure::type},
                              {R"({"appliedAt":"later"})", Failure::format}},
                             [](const Json& j) { return ContractorQuote::fromJson(j); });
}

TEST_F(QuoteRecords, QuoteRequestDatesItselfAndPrefersTheScopeList) {
  EXPECT_EQ(written<QuoteRequest>(R"({"id":"q1"})"),
            std::string(R"({"id":"q1","title":"","status":"OPEN","createdAt":")") + kNow + R"(","updatedAt":")" + kNow + R"("})");
  const char* item = R"({"id":"li1","name":"Gutter"})";
  const std::string both = std::string(R"({"id":"q","scopeLineItems":[],"lineItems":[)") + item + "]}";
  // The presence of scopeLineItems decides, not its content: an empty scope list still wins over a
  // filled lineItems.
  EXPECT_TRUE(QuoteRequest::fromJson(parse(both)).lineItems.isEmpty());
  const QuoteRequest onlyItems = QuoteRequest::fromJson(parse(std::string(R"({"id":"q","lineItems":[)") + item + "]}"));
  ASSERT_EQ(onlyItems.lineItems.size(), 1);
  EXPECT_EQ(onlyItems.lineItems.front()->id, QStringLiteral("li1"));
  const QuoteRequest full = QuoteRequest::fromJson(parse(
      R"({"uid":"q2","title":"Roof","notes":"n","status":"Closed","createdAt":"2025-05-01T10:00:00Z",)"
      R"("updatedAt":"2025-05-02T10:00:00Z","contractorQuotes":[{"id":"c","contractorName":"Al"}]})"));
  EXPECT_EQ(full.toJson().dump(),
            R"({"id":"q2","title":"Roof","notes":"n","status":"CLOSED","createdAt":"2025-05-01T10:00:00.000Z",)"
            R"("updatedAt":"2025-05-02T10:00:00.000Z","contractorQuotes":[{"id":"c","contractorName":"Al","status":"OPEN"}]})");
  EXPECT_EQ(full["contractorQuotes"].value<QList<std::shared_ptr<ContractorQuote>>>().size(), 1);
  // The clock stands in for a missing date, not for an unreadable one, which still fails.
  recordtest::expectFailures({{R"({"images":[null]})", Failure::type},
                              {R"({"files":{}})", Failure::type},
                              {R"({"updatedAt":"soon"})", Failure::format}},
                             [](const Json& j) { return QuoteRequest::fromJson(j); });
}

TEST_F(QuoteRecords, CustomerQuoteAndItsListRow) {
  EXPECT_EQ(written<CustomerQuote>(R"({"id":"c1"})"),
            std::string(R"({"id":"c1","title":"","status":"DRAFT","customerName":"","revision":1,"createdAt":")") + kNow + R"("})");
  const char* full =
      R"({"uid":"c2","title":"Kitchen","notes":"n","status":"sent","customerName":"Kim","customerEmail":"k@x.test",)"
      R"("revision":2.0,"totalAmount":100,"currency":"NZD","taxRate":0.15,"createdAt":"2025-01-01T00:00:00Z",)"
      R"("sentAt":"2025-01-02T00:00:00Z","link":"https://q.test/c2","lineItems":[{"id":"li"}]})";
  const CustomerQuote quote = CustomerQuote::fromJson(parse(full));
  // 2.0 is accepted as a whole number and is written back as 2, while the text "2" is refused
  // further down.
  EXPECT_EQ(quote.revision, 2);
  EXPECT_EQ(quote.toJson().dump(),
            R"({"id":"c2","title":"Kitchen","notes":"n","status":"SENT","customerName":"Kim","customerEmail":"k@x.test",)"
            R"("revision":2,"totalAmount":100.0,"currency":"NZD","taxRate":0.15,"createdAt":"2025-01-01T00:00:00.000Z",)"
            R"("sentAt":"2025-01-02T00:00:00.000Z","link":"https://q.test/c2",)"
            R"("lineItems":[{"id":"li","isChecked":true,"isSelected":false,"orderKey":null}]})");
  // The JSON above has 14 keys, the field map 18, because the map also lists fields that have no
  // value. A field added to the map changes this count.
  EXPECT_EQ(quote.toMap().size(), 18);
  // A null revision is treated like a missing one and starts at 1.
  EXPECT_EQ(CustomerQuote::fromJson(parse(R"({"revision":null})")).revision, 1);
  // A list row never carries the quote's notes, tax rate, link or lists.
  EXPECT_EQ(written<CustomerQuoteSummary>(full),
            R"({"id":"c2","title":"Kitchen","customerName":"Kim","customerEmail":"k@x.test","status":"SENT","revision":2,)"
            R"("totalAmount":100.0,"currency":"NZD","createdAt":"2025-01-01T00:00:00.000Z","sentAt":"2025-01-02T00:00:00.000Z"})");
  recordtest::expectFailures({{R"({"revision":"2"})", Failure::type},
                              {R"({"respondedAt":"never"})", Failure::format},
                              {R"({"lineItems":[3]})", Failure::type}},
                             [](const Json& j) { return CustomerQuote::fromJson(j); });
}
