/*
 * Checks how change order summaries and details are read from JSON, which defaults fill the gaps,
 * and the exact text written back. Both forms share the same leading fields; a summary then writes
 * a delta of counts, while a detail writes its line items. Absent optional values are left out of
 * the output, and values of the wrong kind fail the read.
 */
#include "brenk_common/models/change_order.h"
#include "record_test_support.h"

using namespace brenk;
using namespace recordtest;

TEST(ChangeOrder, SummaryReadsDefaultsAndWritesEveryCount) {
  // Null and absent are treated alike: revision becomes 1 and the delta is written with four
  // zeros. An empty respondedAt is dropped and does not fail as a date. Fractions are cut towards
  // zero, so 2.7 gives 2 and -2.5 gives -2.
  const RoundTrip cases[] = {
      {R"({})",
       R"({"customerQuoteUID":"","assessmentUID":"","title":"","revision":1,"customerName":"","delta":{"added":0,"removed":0,"changed":0,"unchanged":0}})"},
      {R"({"delta":null,"respondedAt":"","revision":null})",
       R"({"customerQuoteUID":"","assessmentUID":"","title":"","revision":1,"customerName":"","delta":{"added":0,"removed":0,"changed":0,"unchanged":0}})"},
      {R"({"customerQuoteUID":"q","assessmentUID":"p","title":"Roof","revision":2.7,"customerName":"Ann",
          "respondedAt":"2024-05-01T09:30:00Z","delta":{"added":1.9,"changed":-2.5}})",
       R"({"customerQuoteUID":"q","assessmentUID":"p","title":"Roof","revision":2,"customerName":"Ann","respondedAt":"2024-05-01T09:30:00.000Z","delta":{"added":1,"removed":0,"changed":-2,"unchanged":0}})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(ChangeOrderSummary::fromJson(parse(c.in)).toJson()), c.out) << c.in;

  // The defaults cover gaps, not wrong kinds: a revision of "2" fails even though its text is a
  // number.
  expectFailures({{R"({"title":5})", Failure::type},
                  {R"({"revision":"2"})", Failure::type},
                  {R"({"delta":[]})", Failure::type},
                  {R"({"delta":{"added":"1"}})", Failure::type},
                  {R"({"respondedAt":"later"})", Failure::format}},
                 [](const Json& j) { return ChangeOrderSummary::fromJson(j); });
}

TEST(ChangeOrder, DetailReadsLinesInOrder) {
  // A line's status ignores letter case, and null or an unknown word such as GONE becomes
  // UNCHANGED. Prices, quantities and costs appear when they were given, and a missing list is
  // written as [].
  const RoundTrip cases[] = {
      {R"({"title":"T"})",
       R"({"customerQuoteUID":"","assessmentUID":"","title":"T","revision":1,"customerName":"","lineItems":[]})"},
      {R"({"lineItems":[{"status":"added","name":"Gutter","newUnitPrice":3,"newQuantity":2.5,"newCost":7.5},
                        {"sourceUID":"s","cloneUID":"c","status":null,"oldCost":1},
                        {"status":"GONE"}]})",
       R"({"customerQuoteUID":"","assessmentUID":"","title":"","revision":1,"customerName":"","lineItems":[{"sourceUID":"","cloneUID":"","name":"Gutter","status":"ADDED","newUnitPrice":3.0,"newQuantity":2.5,"newCost":7.5},{"sourceUID":"s","cloneUID":"c","name":"","status":"UNCHANGED","oldCost":1.0},{"sourceUID":"","cloneUID":"","name":"","status":"UNCHANGED"}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(dump(ChangeOrderDetail::fromJson(parse(c.in)).toJson()), c.out) << c.in;

  // One bad line fails the whole detail. An unknown status word is accepted, but a status that is
  // a number is not.
  expectFailures({{R"({"lineItems":{}})", Failure::type},
                  {R"({"lineItems":[1]})", Failure::type},
                  {R"({"lineItems":[{"oldCost":"1"}]})", Failure::type},
                  {R"({"lineItems":[{"status":1}]})", Failure::type},
                  {R"({"lineItems":[{"name":true}]})", Failure::type}},
                 [](const Json& j) { return ChangeOrderDetail::fromJson(j); });
}
