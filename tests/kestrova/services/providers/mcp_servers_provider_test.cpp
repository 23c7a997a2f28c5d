#include <gtest/gtest.h>

#include <QObject>
#include <string>

#include "holder_test_support.h"
#include "kestrova/services/providers/mcp_servers_provider.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/loopback_tool_server.h"

namespace {

using brenk::Json;
using kestrova::McpServersState;
using kestrova::mcpServersProvider;

const QString kUser = QStringLiteral("user");
const QString kCompany = QStringLiteral("company");

class McpServersProviderTest : public testsupport::HolderTest {
 protected:
  void SetUp() override {
    HolderTest::SetUp();
    addAccount(kAnn, "u-ann");
    // Ann owns a company, whose registrations are shared.
    standin().store().put("users", "c-ann", Json{{"id", "c-ann"}, {"userType", "COMPANY"}});
    // This role ties u-ann to c-ann as an active owner. The entity id has to stay equal to the
    // owner that addServer writes for company registrations.
    standin().store().put("entity-user-roles", "m-ann",
                          Json{{"id", "m-ann"}, {"user", {{"id", "u-ann"}}}, {"entity", {{"id", "c-ann"}}},
                               {"role", "OWNER"}, {"userRoleType", "ENTITY"}, {"status", "ACTIVE"}});
  }
  // A registration of Ann's (or, for "company", her company's), listed in the order they are added.
  void addServer(const std::string& id, const std::string& scope) {
    // The owner follows from the scope: "company" gives c-ann and any other text gives u-ann. So
    // addServer("c1", "company") stores "Server c1" owned by the company, and addServer("u1",
    // "user") stores "Server u1" owned by Ann.
    standin().store().put("mcp-servers", id,
                          Json{{"id", id}, {"name", "Server " + id}, {"transport", "http"}, {"enabled", true},
                               {"scope", scope}, {"url", "https://tools.example.test/" + id},
                               {"createdAt", "2026-01-02T03:04:05Z"}, {"updatedAt", "2026-01-02T03:04:05Z"},
                               {"owner", scope == "company" ? "c-ann" : "u-ann"}});
  }
  // Keeps list order and repeated ids, so comparisons against it check position and duplicates as
  // well as membership.
  static QStringList ids(const McpServersState& state) {
    QStringList out;
    for (const auto& server : state.servers) out << server.id;
    return out;
  }
  kestrova::McpServersNotifier& notifier(const QString& scope) { return container().notifier(mcpServersProvider(scope)); }
  // Reads the state as it is now, without waiting for a load. Call it after settled() or a
  // finished notifier call, when the provider holds a value.
  McpServersState current(const QString& scope) { return container().read(mcpServersProvider(scope)).value(); }
  static kestrova::CreateMcpServerRequest creation(const QString& name, const QString& scope) {
    kestrova::CreateMcpServerRequest request;
    request.name = name;
    request.transport = QStringLiteral("http");
    request.scope = scope;
    request.url = QStringLiteral("https://new.example.test/mcp");
    return request;
  }
};

// Follows one user list and one company list side by side, so that a change leaking from one scope
// to the other would show in the ids.
TEST_F(McpServersProviderTest, EachScopeHasItsOwnHolderAndList) {
  addServer("u1", "user");
  addServer("c1", "company");
  addServer("u2", "user");
  signIn(kAnn);
  EXPECT_EQ(mcpServersProvider(kUser).name(), QStringLiteral("mcpServersProvider(user)"));
  // The second argument is a separate QString with the same text, so the holder must be found by
  // the value of the scope and not by the string object.
  EXPECT_EQ(&notifier(kUser), &notifier(QStringLiteral("user")));
  EXPECT_NE(static_cast<void*>(&notifier(kUser)), static_cast<void*>(&notifier(kCompany)));
  EXPECT_EQ(notifier(kCompany).scope(), kCompany);

  // Both subscriptions stay in scope to the end of the test, so the two lists remain in use while
  // the later steps change and read them.
  auto holdUser = container().subscribe(mcpServersProvider(kUser));
  auto holdCompany = container().subscribe(mcpServersProvider(kCompany));
  EXPECT_EQ(ids(settled(mcpServersProvider(kUser)).value()), (QStringList{"u1", "u2"}));
  EXPECT_EQ(ids(settled(mcpServersProvider(kCompany)).value()), (QStringList{"c1"}));
  const auto listed = requests("GET", "/go-api/account/mcp-servers");
  // A fatal check, because the next line indexes both entries.
  ASSERT_EQ(listed.size(), 2u);
  // The two loads may arrive in either order. If the first request is the user one its query is
  // compared, otherwise the second must be, so exactly "scope=user" has to appear in one of them.
  EXPECT_EQ(listed[0].queryParam("scope") == "user" ? listed[0].query : listed[1].query, "scope=user");

  // A creation shows first in its own scope only, without a reload.
  const kestrova::McpServer created = run(notifier(kUser).createMcpServer(creation(QStringLiteral("Search"), kUser)));
  EXPECT_EQ(created.name, QStringLiteral("Search"));
  EXPECT_EQ(ids(current(kUser)), (QStringList{created.id, "u1", "u2"}));
  EXPECT_EQ(ids(current(kCompany)), (QStringList{"c1"}));
  // Still the two GETs of the first loads, one for each scope, so the new entry came from the
  // creation's reply and not from a reload.
  EXPECT_EQ(sent("GET", "/go-api/account/mcp-servers"), 2u);

  // A connection test answers the service's result and changes no list.
  testsupport::LoopbackToolServer tools;
  kestrova::TestMcpServerRequest probe;
  probe.transport = QStringLiteral("http");
  probe.url = QString::fromStdString(tools.url("/mcp"));
  const kestrova::TestMcpServerResult tested = run(notifier(kUser).testMcpServer(probe));
  EXPECT_TRUE(tested.success);
  EXPECT_EQ(tested.tools, (QStringList{"search", "fetch_page"}));
  // Three entries are the created one, u1 and u2. The probed server was not added.
  EXPECT_EQ(ids(current(kUser)).size(), 3);
}

// Checks that removal goes by id and not by position, and that the list changes only when the
// service accepts the deletion.
TEST_F(McpServersProviderTest, DeleteRemovesEveryEntryWithTheIdAndAFailedOneKeepsTheList) {
  addServer("a", "user");
  addServer("b", "user");
  signIn(kAnn);
  // A list that names one server twice.
  standin().overrideRoute("GET", "/go-api/account/mcp-servers",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            const auto server = [](const char* id, const char* transport) {
                              return Json{{"id", id}, {"name", id}, {"transport", transport},
                                          {"createdAt", "2026-01-02T03:04:05Z"}, {"updatedAt", "2026-01-02T03:04:05Z"}};
                            };
                            const Json one = server("a", "stdio");
                            const Json two = server("b", "http");
                            const Json three = server("c", "sse");
                            res.status = 200;
                            // The reply lists one, two, one, three, which gives the ids a, b, a,
                            // c. Server c exists only in this reply and not in the store.
                            res.set_content(Json{{"mcpServers", {one, two, one, three}}}.dump(), "application/json");
                          });
  auto hold = container().subscribe(mcpServersProvider(kUser));
  // A copy taken before any deletion. Its indexes stay valid for the later calls even though the
  // provider's own list shrinks.
  const McpServersState before = settled(mcpServersProvider(kUser)).value();
  ASSERT_EQ(ids(before), (QStringList{"a", "b", "a", "c"}));

  // Entry 0 has id a, and so has entry 2. One DELETE must remove both, leaving b and c.
  run(notifier(kUser).deleteMcpServer(before.servers[0]));
  EXPECT_EQ(ids(current(kUser)), (QStringList{"b", "c"}));
  EXPECT_EQ(requests("DELETE", "/go-api/account/mcp-servers/a").size(), 1u);

  standin().injectStatus("DELETE", "/go-api/account/mcp-servers/b", 403, R"({"error":"company admins only"})");
  // In the earlier copy index 1 is still b, although b has moved to index 0 in the current list.
  const std::exception_ptr failed = caught(notifier(kUser).deleteMcpServer(before.servers[1]));
  ASSERT_TRUE(failed);
  // The 403 must reach the caller as an AuthorizationError, not as a general failure.
  EXPECT_THROW(std::rethrow_exception(failed), brenk::AuthorizationError);
  EXPECT_EQ(ids(current(kUser)), (QStringList{"b", "c"}));
  // One GET for the whole test: neither the successful nor the refused deletion loads the list
  // again.
  EXPECT_EQ(sent("GET", "/go-api/account/mcp-servers"), 1u);
}

TEST_F(McpServersProviderTest, UpdateLoadsTheScopeAgainThroughLoading) {
  addServer("u1", "user");
  signIn(kAnn);
  auto hold = container().subscribe(mcpServersProvider(kUser));
  const McpServersState before = settled(mcpServersProvider(kUser)).value();
  // Filled by the listener below. The listener is added after the first load has settled, so only
  // changes caused by the update are recorded.
  QList<bool> loading;
  QObject context;
  auto watch = container().listen(mcpServersProvider(kUser), &context,
                                  [&](const brenk::AsyncValue<McpServersState>& v) { loading << v.isLoading(); });

  kestrova::UpdateMcpServerRequest change;
  change.name = QStringLiteral("Renamed");
  change.transport = QStringLiteral("http");
  change.url = QStringLiteral("https://tools.example.test/u1");
  run(notifier(kUser).updateMcpServer(before.servers[0], change));
  EXPECT_EQ(requests("PUT", "/go-api/account/mcp-servers/u1").size(), 1u);
  // The reload passes through a loading state and then ends, one notification for each.
  EXPECT_EQ(loading, (QList<bool>{true, false}));
  EXPECT_EQ(current(kUser).servers[0].name, QStringLiteral("Renamed"));
  // The first load and the reload after the update.
  EXPECT_EQ(sent("GET", "/go-api/account/mcp-servers"), 2u);

  // The update itself succeeded: a reload that fails ends in the error value, not in a failure.
  standin().injectStatus("GET", "/go-api/account/mcp-servers", 403, "{}");
  change.name = QStringLiteral("Again");
  // The injected 403 matches only GET, so the PUT goes through and just the reload fails. run()
  // would report a failed call, so returning normally is part of the check.
  run(notifier(kUser).updateMcpServer(current(kUser).servers[0], change));
  EXPECT_TRUE(container().read(mcpServersProvider(kUser)).hasError());
  // The list now holds an error, so the new name is looked up in the service's store instead.
  EXPECT_EQ(standin().store().get("mcp-servers", "u1")->at("name"), "Again");
}

TEST_F(McpServersProviderTest, AFailedLoadNamesItsScopeInTheLog) {
  signIn(kAnn);
  // Set up before the subscription starts the load, so that the load's error record lands in the
  // buffer.
  testsupport::ScopedLogBuffer logs;
  // The refresh at the end of the test needs a normal reply, so this 403 must be used up by the
  // first load.
  standin().injectStatus("GET", "/go-api/account/mcp-servers", 403, R"({"error":"no company"})");
  auto hold = container().subscribe(mcpServersProvider(kCompany));
  const auto failed = settled(mcpServersProvider(kCompany));
  ASSERT_TRUE(failed.hasError());
  const std::string expected = "Failed to load MCP servers (scope=company): " + failed.errorText().toStdString();
  int lines = 0;
  int reports = 0;
  for (const Json& record : logs->bufferedRecords()) {
    // Each comparison adds 0 or 1. The whole message and the level must match here, while the next
    // line counts records by context alone, so a second report with different wording would still
    // be noticed.
    lines += record.value("message", std::string()) == expected && record.value("level", std::string()) == "error";
    reports += record.value("context", std::string()) == "mcpServersProvider";
  }
  EXPECT_EQ(lines, 1) << expected;
  EXPECT_EQ(reports, 1);

  // A server created meanwhile leaves the error in place; a refresh shows it.
  const kestrova::McpServer created =
      run(notifier(kCompany).createMcpServer(creation(QStringLiteral("Shared"), kCompany)));
  EXPECT_TRUE(container().read(mcpServersProvider(kCompany)).hasError());
  run(notifier(kCompany).refresh());
  // The creation was stored although the list could not show it, so the refresh brings back
  // exactly that one server.
  EXPECT_EQ(ids(current(kCompany)), (QStringList{created.id}));
}

}  // namespace
