#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "brenk_common/api/api_error.h"
#include "holder_test_support.h"
#include "kestrova/services/providers/paginated_properties_provider.h"
#include "kestrova/services/providers/properties_providers.h"

namespace {

using brenk::Json;
using kestrova::PaginatedPropertiesResult;
using testsupport::nextTurn;
using testsupport::waitUntil;

// Adds seeding and reading helpers to the shared holder fixture. Seeding writes straight into the
// service's store, so a holder that is already loaded sees new rows only after a reload.
class PropertiesProvidersTest : public testsupport::HolderTest {
 protected:
  // `n` properties of the user, each with its role record (in creation order).
  void seedProperties(int n, const std::string& user = "u-ann", const std::string& prefix = "p") {
    // Numbering restarts at 00 on each call, so a second batch in one test needs another prefix:
    // 45 with "p" gives p00 to p44, then 5 with "q" gives q00 to q04. The two digits keep the ids
    // in the same order as text and as numbers up to 99.
    for (int i = 0; i < n; ++i) {
      char id[32];
      std::snprintf(id, sizeof id, "%s%02d", prefix.c_str(), i);
      standin().store().put("properties", id,
                            Json{{"id", id}, {"address", std::string("Street ") + id}, {"propertyType", "RESIDENTIAL"}});
      // The property record itself names no user. This role record is the link between the two.
      standin().store().put("property-user-roles", std::string("role-") + id,
                            Json{{"id", std::string("role-") + id},
                                 {"user", {{"id", user}}},
                                 {"role", "OWNER"},
                                 {"userRoleType", "PROPERTY"},
                                 {"status", "ACTIVE"},
                                 {"property", {{"id", id}}}});
    }
  }
  // Dereferences the holder's value unchecked, so the paged holder must have loaded before this is
  // called. The result is a copy: one taken earlier does not follow later page changes.
  PaginatedPropertiesResult page() {
    return *container().read(kestrova::paginatedPropertiesProvider).valueOrNull();
  }
  static std::string code(std::exception_ptr error) {
    // An exception_ptr can only be inspected by throwing it again, so it must not be null. An
    // ApiError without a code gives an empty string, which stays distinct from the text returned
    // for other exception types.
    try {
      std::rethrow_exception(error);
    } catch (const brenk::ApiError& e) {
      return e.code().value_or(QString()).toStdString();
    } catch (...) {
    }
    return "not an ApiError";
  }
};

// Walks 45 properties forwards and back, checking the rows shown together with the number of
// requests behind them.
TEST_F(PropertiesProvidersTest, PagesOf20WithTheirTotals) {
  addAccount(kAnn, "u-ann");
  seedProperties(45);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  // Kept in a local so the subscription lasts until the test ends, with the holder listened to
  // throughout.
  auto hold = holders.subscribe(kestrova::paginatedPropertiesProvider);
  auto& pages = holders.notifier(kestrova::paginatedPropertiesProvider);
  run(holders.future(kestrova::paginatedPropertiesProvider));
  struct Expected {
    int page, shown;
    bool hasMore;
    qint64 total;
    const char* first;
  };
  // The holder asks for 21 rows to fill a page of 20; the extra row is not shown and only proves
  // that another page exists. The total is the offset plus the rows received: 0 + 21 = 21, 20 + 21
  // = 41, then 40 + 5 = 45. Until the last page it is therefore a lower bound, not the real count.
  const Expected expected[] = {{0, 20, true, 21, "p00"}, {1, 20, true, 41, "p20"}, {2, 5, false, 45, "p40"}};
  for (const Expected& e : expected) {
    // Page 0 came with the holder's first load, so only pages 1 and 2 need a call.
    if (e.page > 0) run(pages.loadNextPage());
    const PaginatedPropertiesResult now = page();
    EXPECT_EQ(now.pagination.currentPage, e.page);
    EXPECT_EQ(now.properties.size(), e.shown) << e.page;
    EXPECT_EQ(now.pagination.hasMore, e.hasMore) << e.page;
    EXPECT_EQ(now.pagination.totalItems, e.total) << e.page;
    EXPECT_EQ(now.properties.front()->id, QString::fromLatin1(e.first));
    EXPECT_FALSE(now.isLoading);
  }
  const auto asked = requests("GET", "/go-api/properties");
  ASSERT_EQ(asked.size(), 3u);
  // Page 2 starts at 2 × 20 = 40, and first stays 21 even where fewer rows remain.
  EXPECT_EQ(asked[2].target, "/go-api/properties?first=21&offset=40");
  run(pages.loadNextPage());  // on the last page: nothing
  EXPECT_EQ(requests("GET", "/go-api/properties").size(), 3u);
  run(pages.loadPreviousPage());
  EXPECT_EQ(page().pagination.currentPage, 1);
  // Two quick calls fetch one page.
  auto a = pages.loadPreviousPage();
  // Both tasks are created before either is awaited, so the second call arrives while the first is
  // still loading.
  auto b = pages.loadPreviousPage();
  run(std::move(a));
  run(std::move(b));
  EXPECT_EQ(page().pagination.currentPage, 0);
  // Three requests going forwards, one for going back to page 1 and one for the pair of calls.
  // Going back loads again instead of reusing earlier rows, and a second request from the pair
  // would make this six.
  EXPECT_EQ(requests("GET", "/go-api/properties").size(), 5u);
  run(pages.loadPreviousPage());  // on page 0: nothing
  EXPECT_EQ(requests("GET", "/go-api/properties").size(), 5u);
}

TEST_F(PropertiesProvidersTest, ExactlyOnePageHasNoMoreAndAFailedPageChangeKeepsThePage) {
  addAccount(kAnn, "u-ann");
  seedProperties(20);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto hold = holders.subscribe(kestrova::paginatedPropertiesProvider);
  run(holders.future(kestrova::paginatedPropertiesProvider));
  // 21 rows were asked for and 20 came back, so a full page alone must not be taken as a sign of
  // more.
  EXPECT_FALSE(page().pagination.hasMore);
  EXPECT_EQ(page().pagination.totalItems, 20);

  // 25 properties now exist, so after the refresh the 21st row turns up and a next page can be
  // asked for.
  seedProperties(5, "u-ann", "q");
  run(holders.notifier(kestrova::paginatedPropertiesProvider).refresh());
  ASSERT_TRUE(page().pagination.hasMore);
  // Injected after the refresh, so that the failure meets the page change and not the reload
  // before it.
  standin().injectStatus("GET", "/go-api/properties", 400, R"({"message": "bad page"})");
  const auto error = caught(holders.notifier(kestrova::paginatedPropertiesProvider).loadNextPage());
  EXPECT_EQ(code(error), "PROPERTY_LOAD_ERROR");
  // The page number must move only on success. Had it been raised before the request, the holder
  // would now say page 1 while showing the rows of page 0.
  EXPECT_EQ(page().pagination.currentPage, 0);
  EXPECT_FALSE(page().isLoading);
  EXPECT_EQ(page().properties.size(), 20);
}

TEST_F(PropertiesProvidersTest, SignedOutShowsEmptyListsWithoutRequests) {
  brenk::ProviderContainer& holders = container();
  auto paged = holders.subscribe(kestrova::paginatedPropertiesProvider);
  // Without a user the futures still complete, with empty lists instead of an error.
  EXPECT_TRUE(run(holders.future(kestrova::propertiesProvider)).isEmpty());
  EXPECT_TRUE(run(holders.future(kestrova::teamPropertiesProvider)).isEmpty());
  const PaginatedPropertiesResult empty = run(holders.future(kestrova::paginatedPropertiesProvider));
  EXPECT_TRUE(empty.properties.isEmpty());
  // With hasMore still true, the last-page rule cannot be what keeps loadNextPage below from
  // sending a request.
  EXPECT_TRUE(empty.pagination.hasMore);
  run(holders.notifier(kestrova::paginatedPropertiesProvider).loadNextPage());
  EXPECT_TRUE(page().properties.isEmpty());
  EXPECT_TRUE(requests("GET", "/go-api/properties").empty());
  const auto adding = caught(holders.notifier(kestrova::propertiesProvider).addProperty(QStringLiteral("1 Main St"),
                                                                                         brenk::PropertyType::commercial));
  EXPECT_EQ(code(adding), "PROPERTY_CREATION_ERROR");
  // The inner error is kept as text inside the outer message, while the code that callers see is
  // the outer one. The signed-out cause can thus be read only from the message.
  EXPECT_EQ(brenk::errorText(adding),
            QStringLiteral("ApiError: Failed to add property: ApiError: User not logged in (code: NOT_AUTHENTICATED) "
                           "(code: PROPERTY_CREATION_ERROR)"));
  EXPECT_TRUE(requests("POST", "/go-api/properties").empty());
}

// Takes one property through creation, update and deletion while both lists are subscribed, then
// repeats the operations on a property the service does not know.
TEST_F(PropertiesProvidersTest, ChangesReachTheServiceAndReloadBothLists) {
  addAccount(kAnn, "u-ann");
  seedProperties(2);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto list = holders.subscribe(kestrova::propertiesProvider);
  auto paged = holders.subscribe(kestrova::paginatedPropertiesProvider);
  auto& properties = holders.notifier(kestrova::propertiesProvider);
  ASSERT_EQ(run(holders.future(kestrova::propertiesProvider)).size(), 2);
  // Both first loads finish before any change, so the counts awaited below can only come from
  // reloads.
  run(holders.future(kestrova::paginatedPropertiesProvider));

  const auto created = run(properties.addProperty(QStringLiteral("9 Harbour St"), brenk::PropertyType::commercial));
  ASSERT_TRUE(created);
  const auto posted = requests("POST", "/go-api/properties");
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].body, R"({"address":"9 Harbour St","propertyType":"COMMERCIAL"})");
  // Read without waiting: the full list has been reloaded by the time addProperty's task ends. The
  // paged list follows on its own, hence the wait after this.
  EXPECT_EQ(holders.read(kestrova::propertiesProvider).valueOrNull()->size(), 3);
  EXPECT_TRUE(waitUntil([&] {
    const auto v = holders.read(kestrova::paginatedPropertiesProvider);
    // A reloading holder can still carry its former value, so loading must have ended before the
    // rows are counted.
    return !v.isLoading() && v.hasValue() && v.valueOrNull()->properties.size() == 3;
  }));

  run(properties.updateProperty(created, Json{{"name", "Warehouse"}}));
  // Compared as parsed JSON, so only the content counts. The patch carries just the changed field,
  // not the whole property.
  EXPECT_EQ(Json::parse(requests("PATCH", "/go-api/properties/" + created->id.toStdString())[0].body),
            (Json{{"name", "Warehouse"}}));
  // The list answers the newest first.
  EXPECT_EQ(kestrova::PropertyList(*holders.read(kestrova::propertiesProvider).valueOrNull()).front()->name,
            std::optional<QString>(QStringLiteral("Warehouse")));
  // The paged list's reload after the update ends before the next change starts its own.
  EXPECT_TRUE(waitUntil([&] {
    const auto v = holders.read(kestrova::paginatedPropertiesProvider);
    return !v.isLoading() && v.hasValue();
  }));

  run(properties.deleteProperty(created));
  EXPECT_EQ(holders.read(kestrova::propertiesProvider).valueOrNull()->size(), 2);
  EXPECT_TRUE(waitUntil([&] {
    const auto v = holders.read(kestrova::paginatedPropertiesProvider);
    return !v.isLoading() && v.hasValue() && v.valueOrNull()->properties.size() == 2;
  }));

  // Failures carry the operation's code; nothing is reloaded after them.
  const auto gone = std::make_shared<brenk::Property>(QStringLiteral("gone"));
  // Counted after the wait for the paged list, so no earlier reload can add to the number while
  // the failures run.
  const auto listed = requests("GET", "/go-api/properties").size();
  EXPECT_EQ(code(caught(properties.updateProperty(gone, Json{{"name", "x"}}))), "PROPERTY_UPDATE_ERROR");
  EXPECT_EQ(code(caught(properties.deleteProperty(gone))), "PROPERTY_DELETE_ERROR");
  brenk::S3Object document(QStringLiteral("doc-1"));
  EXPECT_EQ(code(caught(properties.deleteDocument(document, gone))), "DOCUMENT_DELETE_ERROR");
  EXPECT_EQ(requests("GET", "/go-api/properties").size(), listed);
}

// Starts two reloads of the same holder and lets the first one answer last. The holder must keep
// what the later reload brought.
TEST_F(PropertiesProvidersTest, AnOlderReloadAnsweringLastDoesNotReplaceTheNewerList) {
  addAccount(kAnn, "u-ann");
  seedProperties(2);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto holdList = holders.subscribe(kestrova::propertiesProvider);
  auto holdPages = holders.subscribe(kestrova::paginatedPropertiesProvider);
  run(holders.future(kestrova::propertiesProvider));
  run(holders.future(kestrova::paginatedPropertiesProvider));

  // From now on the first answer of each pair still lists both properties but is held back until
  // the second, sent after a property went away, has been answered with one.
  auto calls = std::make_shared<std::atomic<int>>(0);
  standin().overrideRoute("GET", "/go-api/properties",
                          [calls](const standin::Request&, standin::Response& res, const standin::Params&) {
                            // Calls 0 and 2 answer with p00 and p01, calls 1 and 3 with p00 alone.
                            // The first loads ran before this route was set, so counting starts
                            // with the refreshes.
                            const bool older = (*calls)++ % 2 == 0;
                            Json roles = Json::array();
                            for (const char* id : {"p00", "p01"}) {
                              if (!older && std::string(id) == "p01") continue;
                              // The route answers with role records that each nest their property,
                              // whereas the store keeps the two apart.
                              roles.push_back({{"id", std::string("role-") + id},
                                               {"role", "OWNER"},
                                               {"userRoleType", "PROPERTY"},
                                               {"status", "ACTIVE"},
                                               {"user", {{"id", "u-ann"}}},
                                               {"property", {{"id", id}, {"address", "Street"}, {"propertyType", "RESIDENTIAL"}}}});
                            }
                            standin::StandinServer::sendJson(res, 200, Json{{"userRoles", roles}});
                          });

  auto& list = holders.notifier(kestrova::propertiesProvider);
  auto& pages = holders.notifier(kestrova::paginatedPropertiesProvider);
  // The -1 stands for no value, so a holder in error cannot pass for an empty list.
  const auto shown = [&] {
    const auto value = holders.read(kestrova::propertiesProvider);
    return value.hasValue() ? value.valueOrNull()->size() : -1;
  };
  // The newer reload starts once the service holds the older one's answer.
  const auto holdOlder = [&] { standin().injectFault(standin::FaultKind::HoldAnswer, "GET", "/go-api/properties"); };
  // Without this wait the newer request might reach the service first, take the longer answer and
  // be the one held, which would swap the two roles.
  const auto olderHeld = [&] { return standin().heldCount() == 1; };
  // Needed before each pair, because the fault holds a single answer: the second refresh completes
  // while the first is still held.
  holdOlder();
  // A QCoro task runs up to its first suspension as soon as it is created, so the request goes out
  // here although the task is awaited only later.
  QCoro::Task<> olderList = list.refresh();
  ASSERT_TRUE(waitUntil(olderHeld));
  run(list.refresh());
  standin().releaseHeld();
  // The late answer has to be processed before the check. Otherwise a size of 1 would only show
  // that it had not arrived yet.
  run(std::move(olderList));
  EXPECT_EQ(shown(), 1);

  // The same race for the paged list, which has its own reload and so needs its own guard against
  // late answers.
  holdOlder();
  QCoro::Task<> olderPages = pages.refresh();
  ASSERT_TRUE(waitUntil(olderHeld));
  run(pages.refresh());
  standin().releaseHeld();
  run(std::move(olderPages));
  EXPECT_EQ(page().properties.size(), 1);
  // Two refreshes for each holder with one request apiece. An additional request would shift the
  // even and odd turns and give the answers to the wrong reloads.
  EXPECT_EQ(calls->load(), 4);
}

TEST_F(PropertiesProvidersTest, TheSameDocumentIsRegisteredEachTimeButAttachedOnce) {
  openStorage();
  addAccount(kAnn, "u-ann");
  seedProperties(1);
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto list = holders.subscribe(kestrova::propertiesProvider);
  const auto property = run(holders.future(kestrova::propertiesProvider)).front();
  const QByteArray bytes("%PDF-1.4 survey");
  const brenk::PickedFile file{QStringLiteral("survey.pdf"), bytes.size(), std::nullopt, bytes};
  run(holders.notifier(kestrova::propertiesProvider).addDocumentToProperty(file, property));
  // Passes the property object obtained before the first upload, without reading the holder again
  // in between.
  run(holders.notifier(kestrova::propertiesProvider).addDocumentToProperty(file, property));
  // Each upload registers a file, so two POSTs are expected here, while the request that attaches
  // it to p00 goes out only the first time.
  EXPECT_EQ(sent("POST", "/go-api/user/files"), 2u);
  EXPECT_EQ(sent("POST", "/go-api/properties/p00/documents"), 1u);
  EXPECT_EQ(run(holders.future(kestrova::propertiesProvider)).front()->documents.size(), 1);
}

TEST_F(PropertiesProvidersTest, RecentAndFilteredLists) {
  addAccount(kAnn, "u-ann");
  // The dates are out of step with the ids, so a list left in id order would fail. The empty entry
  // stands for a property without a creation date.
  const char* const dates[] = {"2026-01-03T00:00:00Z", "", "2026-01-07T00:00:00Z", "2026-01-01T00:00:00Z",
                               "2026-01-05T00:00:00Z", "2026-01-02T00:00:00Z", "2026-01-06T00:00:00Z"};
  for (int i = 0; i < 7; ++i) {
    const std::string id = "p" + std::to_string(i);
    // Only p2 has the searched word in its address, and the odd ids p1, p3 and p5 are the
    // commercial ones.
    Json doc{{"id", id}, {"address", i == 2 ? "12 harbour road" : "Elm street " + id},
             {"propertyType", i % 2 ? "COMMERCIAL" : "RESIDENTIAL"}};
    if (*dates[i]) doc["createdAt"] = dates[i];
    standin().store().put("properties", id, doc);
    standin().store().put("property-user-roles", "r" + id,
                          Json{{"id", "r" + id}, {"user", {{"id", "u-ann"}}}, {"role", "OWNER"},
                               {"userRoleType", "PROPERTY"}, {"property", {{"id", id}}}});
  }
  signIn(kAnn);
  brenk::ProviderContainer& holders = container();
  auto recent = holders.subscribe(kestrova::recentPropertiesProvider);
  auto filtered = holders.subscribe(kestrova::filteredPropertiesProvider);
  // The derived lists are read as plain values without a loading state, so the list they are built
  // from has to be loaded first.
  run(holders.future(kestrova::propertiesProvider));
  const auto ids = [](const kestrova::PropertyList& list) {
    QStringList out;
    for (const auto& p : list) out << p->id;
    return out;
  };
  // The five newest by date, from 7 January down to 2 January. p3 with 1 January and p1 without a
  // date fall outside.
  EXPECT_EQ(ids(holders.read(kestrova::recentPropertiesProvider)), (QStringList{"p2", "p6", "p4", "p0", "p5"}));
  EXPECT_EQ(holders.read(kestrova::filteredPropertiesProvider).size(), 7);
  holders.set(kestrova::propertySearchQueryProvider, QStringLiteral("HARBOUR"));
  // The address is stored as "12 harbour road", so the match ignores case.
  EXPECT_EQ(ids(holders.read(kestrova::filteredPropertiesProvider)), QStringList{"p2"});
  // The query is cleared first so that the type filter is tested alone. With both active, p2 would
  // match the query but not the type and nothing would be left.
  holders.set(kestrova::propertySearchQueryProvider, QString());
  holders.set(kestrova::propertyTypeFilterProvider, QStringLiteral("commercial"));
  // In the list's order: the service's, newest first (p1 has no date).
  EXPECT_EQ(ids(holders.read(kestrova::filteredPropertiesProvider)), (QStringList{"p5", "p3", "p1"}));
  EXPECT_EQ(holders.read(kestrova::propertyStatusFilterProvider), QStringLiteral("all"));
}

TEST_F(PropertiesProvidersTest, PeopleAreManagedByOwnersAndAdminsOfTheProperty) {
  addAccount(kAnn, "u-ann");
  brenk::ProviderContainer& holders = container();
  const auto withRole = [](const char* word) {
    // The role record has neither a status nor a role type, so the outcome rests on the role word
    // and the user id.
    return brenk::Property::fromJson(
        Json{{"id", "p"}, {"userRoles", Json::array({{{"id", "r"}, {"role", word}, {"user", {{"id", "u-ann"}}}}})}});
  };
  // The same owner property is refused before sign-in and allowed after it: the answer depends on
  // who is signed in, not just on the property's roles.
  EXPECT_FALSE(kestrova::canEditProperty(withRole("OWNER"), holders));
  signIn(kAnn);
  EXPECT_TRUE(kestrova::canEditProperty(withRole("OWNER"), holders));
  EXPECT_TRUE(kestrova::canEditProperty(withRole("ADMIN"), holders));
  EXPECT_FALSE(kestrova::canEditProperty(withRole("USER"), holders));
}

}  // namespace
