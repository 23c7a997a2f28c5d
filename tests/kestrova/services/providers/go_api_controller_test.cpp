/*
 * Drives the controller that searches addresses and the state it publishes. Each search has two
 * outcomes to check: what its caller receives, and what shown() reads from the state afterwards.
 * The client appears some time after sign-in, so cases wait for hasService() before they search.
 * The scripted service echoes the query as the address id, which lets a case tell whose answer the
 * state holds.
 */
#include <gtest/gtest.h>

#include "kestrova/services/providers/go_api_controller.h"
#include "tests/kestrova/services/providers/holder_test_support.h"

using namespace brenk;
using namespace kestrova;

namespace {

using testsupport::runSync;
using testsupport::waitUntil;

// An absent list and an empty one both come out empty, so a case that must tell them apart checks
// has_value() itself.
QStringList idsOf(const std::optional<QList<Address>>& addresses) {
  QStringList ids;
  if (addresses) {
    for (const Address& a : *addresses) ids << a.id;
  }
  return ids;
}

class GoApiControllerTest : public testsupport::HolderTest {
 protected:
  // The address search refuses (400) queries containing "bad"; others answer one address whose id
  // is the query.
  void scriptSearch() {
    standin().overrideRoute("GET", "/go-api/addresses/search",
                            [](const standin::Request& req, standin::Response& res, const standin::Params&) {
                              const std::string q = req.get_param_value("q");
                              // The word is found anywhere in the query, so both "bad one" and
                              // "bad 12 Harb" are refused.
                              if (q.find("bad") != std::string::npos) {
                                return standin::StandinServer::sendError(res, 400, "BAD_QUERY", "unusable query");
                              }
                              standin::StandinServer::sendJson(
                                  res, 200, Json{{"addresses", Json::array({{{"id", q}, {"formattedAddress", q}}})}});
                            });
  }
  // The controller is looked up again after the wait because the client's arrival replaces it, and
  // a reference taken earlier would belong to the old one. The subscription goes into hold_ so
  // that the returned reference stays usable after this function ends.
  GoApiController& signedInController() {
    addPoolUser(kAnn, Json::object());
    signIn(kAnn);
    hold_ = container().subscribe(goApiControllerProvider);
    EXPECT_TRUE(waitUntil([&] { return container().notifier(goApiControllerProvider).hasService(); }));
    return container().notifier(goApiControllerProvider);
  }
  GoApiOperationState shown() { return container().read(goApiControllerProvider); }

  // Keeps the controller watched for the rest of the case. As a member of the derived fixture it
  // is released before the base's members are destroyed.
  ProviderSubscription hold_;
};

TEST_F(GoApiControllerTest, WithoutAClientNothingIsSentAndTheClientsArrivalStartsAfresh) {
  addPoolUser(kAnn, Json::object());
  ProviderContainer& holders = container();
  hold_ = holders.subscribe(goApiControllerProvider);
  GoApiController& early = holders.notifier(goApiControllerProvider);
  ASSERT_FALSE(early.hasService());
  // Without a client the caller gets an empty list instead of an exception. The reason is recorded
  // in the state, whose address list stays absent, not empty.
  EXPECT_TRUE(run(early.searchAddresses("12 Harbour")).isEmpty());
  EXPECT_EQ(shown().error, std::optional<QString>("Go API service not available"));
  EXPECT_FALSE(shown().addresses.has_value());

  signIn(kAnn);
  ASSERT_TRUE(waitUntil([&] { return holders.notifier(goApiControllerProvider).hasService(); }));
  EXPECT_FALSE(shown().error.has_value());  // a new controller, a fresh state
  EXPECT_EQ(run(holders.notifier(goApiControllerProvider).searchAddresses("harbour")).size(), 2);
  EXPECT_EQ(idsOf(shown().addresses), (QStringList{"addr-1", "addr-2"}));
  // The count covers both searches, so the early one never reached the service.
  EXPECT_EQ(sent("GET", "/go-api/addresses/search"), 1u);
}

TEST_F(GoApiControllerTest, AFailureKeepsTheListAndTheNextSuccessClearsTheError) {
  scriptSearch();
  GoApiController& controller = signedInController();
  EXPECT_EQ(idsOf(run(controller.searchAddresses(" 7 Queen "))), QStringList{" 7 Queen "});  // sent unchanged

  // The failure reaches the caller as an exception and the state as text, while the list of the
  // previous success stays on show.
  EXPECT_FALSE(failure(controller.searchAddresses("bad one")).isEmpty());
  ASSERT_TRUE(shown().error.has_value());
  EXPECT_TRUE(shown().error->contains("400") || shown().error->contains("unusable")) << shown().error->toStdString();
  EXPECT_EQ(idsOf(shown().addresses), QStringList{" 7 Queen "});

  EXPECT_EQ(idsOf(run(controller.searchAddresses("221 Baker"))), QStringList{"221 Baker"});
  EXPECT_FALSE(shown().error.has_value());
  EXPECT_EQ(idsOf(shown().addresses), QStringList{"221 Baker"});
}

// An earlier query that finishes after a later one answers its own caller but leaves the state
// with the later query's answer, whether it succeeds or fails.
TEST_F(GoApiControllerTest, TheStateShowsTheLatestQueryNotTheLastToFinish) {
  scriptSearch();
  GoApiController& controller = signedInController();
  struct Case {
    const char* older;
    bool olderFails;
  };
  for (const Case& c : {Case{"12 Harb", false}, Case{"bad 12 Harb", true}}) {
    SCOPED_TRACE(c.older);
    // The older query is held at the stand-in until the newer one has been answered.
    standin().injectFault(standin::FaultKind::Hold, "GET", "/go-api/addresses/search");
    QCoro::Task<QList<Address>> older = controller.searchAddresses(c.older);
    // The older query must have arrived before the newer one is sent. Otherwise the newer one
    // could be caught by the hold, and the order under test would be reversed.
    ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
    EXPECT_EQ(idsOf(run(controller.searchAddresses("12 Harbour St"))), QStringList{"12 Harbour St"});
    standin().releaseHeld();
    if (c.olderFails) {
      EXPECT_FALSE(failure(std::move(older)).isEmpty());
    } else {
      EXPECT_EQ(idsOf(run(std::move(older))), QStringList{c.older});
    }
    // The older query has finished by now in both rounds, so this shows that neither its late
    // answer nor its late error is written to the state.
    EXPECT_EQ(idsOf(shown().addresses), QStringList{"12 Harbour St"});
    EXPECT_FALSE(shown().error.has_value());
  }
}

}  // namespace
