#include "tools/standin/demo_seed.h"

#include <gtest/gtest.h>

#include "tests/support/standin_fixture.h"

namespace {

class DemoSeedTest : public testsupport::StandinTest {};

}  // namespace

TEST_F(DemoSeedTest, NotesThePagesOfTheDemoRecordsOnceAndKeepsThemOnReseeding) {
  standin::seedDemoData(standin());
  const standin::Json routes = standin::demoRouteParameters(standin().store());
  struct Case {
    const char* pattern;
    const char* param;
    const char* collection;
  } cases[] = {
      {"/assessments/:id", "id", "assessments"},
      {"/properties/:propertyId", "propertyId", "properties"},
      {"/reports/:reportId/edit", "reportId", "reports"},
      {"/assessments/:assessmentId/quotes/:quoteRequestId", "quoteRequestId", "quote-requests"},
      {"/assessments/:assessmentId/customer-quotes/:customerQuoteId", "customerQuoteId", "customer-quotes"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(routes.contains(c.pattern)) << c.pattern;
    const std::string id = routes.at(c.pattern).at(c.param).get<std::string>();
    EXPECT_TRUE(standin().store().get(c.collection, id)) << c.pattern << " names a record that is not there";
  }
  // A data folder seeded before keeps its records and their pages.
  standin::seedDemoData(standin());
  EXPECT_EQ(standin::demoRouteParameters(standin().store()), routes);
}
