/*
 * Checks the MCP server client from the inside out: the transport rule and the request bodies
 * first, then calls against the fixture's test service, then replies fixed by the test. Bodies are
 * compared as dumped text, so the order of the keys counts as well as their content. The service
 * test builds on itself: the registration made by the create call is what the later calls list,
 * update and delete. What was sent is read back from the requests the service recorded, and the
 * fixture's log buffer is searched for the secret at the end.
 */
#include <gtest/gtest.h>

#include "kestrova/services/api/mcp_servers_api.h"
#include "tests/kestrova/services/api/logged_api_test_fixture.h"

using namespace kestrova;
using brenk::Json;
using testsupport::runSync;

namespace {

// Derives from the logging fixture because the round trip below has to search the log records,
// which the plain client fixture does not keep.
class McpServersApiTest : public testsupport::LoggedApiClientTest {
 protected:
  // Makes a client for the call at hand, so the tests hold no client between calls and what one
  // call leaves behind for the next sits in the service.
  McpServersApi client() { return api<McpServersApi>(); }
};

}  // namespace

TEST(McpTransport, OnlyStdioIsLocal) {
  // The empty word and websocket, which is not among the listed values, count as remote too: the
  // rule is "anything but stdio", not membership in McpTransport::values.
  for (const char* word : {"sse", "http", "streamable_http", "websocket", ""}) {
    EXPECT_TRUE(McpTransport::isRemote(QString::fromLatin1(word))) << word;
  }
  EXPECT_FALSE(McpTransport::isRemote(QStringLiteral("stdio")));
  EXPECT_EQ(McpTransport::values, (QStringList{"stdio", "sse", "http", "streamable_http"}));
}

TEST(McpRequests, BodiesKeepTheirKeyOrderAndOmissions) {
  CreateMcpServerRequest bare;
  bare.name = QStringLiteral("Docs");
  bare.transport = QStringLiteral("http");
  bare.enabled = true;
  bare.scope = QStringLiteral("user");
  bare.url = QStringLiteral("https://docs.example.test/mcp");
  // Fields that were not set leave no key at all, neither null nor an empty list, so the text ends
  // right after the url.
  EXPECT_EQ(bare.toJson().dump(),
            R"({"name":"Docs","transport":"http","enabled":true,"scope":"user","url":"https://docs.example.test/mcp"})");

  CreateMcpServerRequest full = bare;
  full.transport = QStringLiteral("stdio");
  // The copy brings the url along; resetting it drops the key from the body.
  full.url.reset();
  full.command = QStringLiteral("npx");
  full.args = {QStringLiteral("-y"), QStringLiteral("server")};
  full.env = {QStringLiteral("MODE=ro")};
  full.headers = {QStringLiteral("X-A=1")};
  full.toolAllowlist = {QStringLiteral("search")};
  full.secretEnv = SecretMap{{QStringLiteral("TOKEN"), QStringLiteral("s3cret")}};
  // A map that is set but empty is left out of a create body: the expected text has secretEnv but
  // no secretHeaders. The update further down sends the same empty map as {}.
  full.secretHeaders = SecretMap{};
  EXPECT_EQ(full.toJson().dump(),
            R"({"name":"Docs","transport":"stdio","enabled":true,"scope":"user","command":"npx","args":["-y","server"],)"
            R"("env":["MODE=ro"],"headers":["X-A=1"],"toolAllowlist":["search"],"secretEnv":{"TOKEN":"s3cret"}})");

  // An update differs from a create in three ways seen here: unset lists go out as [], command
  // stands before url, and updateSecrets is written even when false. The secret maps are unset and
  // leave no key.
  UpdateMcpServerRequest keep;
  keep.name = QStringLiteral("Docs");
  keep.transport = QStringLiteral("sse");
  keep.url = QStringLiteral("https://x.test");
  keep.command = QStringLiteral("c");
  keep.enabled = false;
  EXPECT_EQ(keep.toJson().dump(),
            R"({"name":"Docs","transport":"sse","command":"c","url":"https://x.test","enabled":false,"args":[],)"
            R"("env":[],"headers":[],"toolAllowlist":[],"updateSecrets":false})");
  // Here both secret maps are set though empty, and they go out as {} beside updateSecrets true.
  // Unset and empty therefore mean different things in an update.
  UpdateMcpServerRequest replace = keep;
  replace.command.reset();
  replace.secretEnv = SecretMap{};
  replace.secretHeaders = SecretMap{};
  replace.updateSecrets = true;
  EXPECT_EQ(replace.toJson().dump(),
            R"({"name":"Docs","transport":"sse","url":"https://x.test","enabled":false,"args":[],"env":[],"headers":[],)"
            R"("toolAllowlist":[],"secretEnv":{},"secretHeaders":{},"updateSecrets":true})");

  // In a test request the headers are a map and become a JSON object, {"Accept":"json"}, whereas
  // create sends its headers as a list of strings such as "X-A=1".
  TestMcpServerRequest test{QStringLiteral("http"), QStringLiteral("https://x.test")};
  EXPECT_EQ(test.toJson().dump(), R"({"transport":"http","url":"https://x.test"})");
  test.headers = SecretMap{{QStringLiteral("Accept"), QStringLiteral("json")}};
  test.secretHeaders = SecretMap{{QStringLiteral("Authorization"), QStringLiteral("Bearer k")}};
  EXPECT_EQ(test.toJson().dump(),
            R"({"transport":"http","url":"https://x.test","headers":{"Accept":"json"},)"
            R"("secretHeaders":{"Authorization":"Bearer k"}})");
}

TEST_F(McpServersApiTest, RegistrationsRoundTripWithoutTheirSecrets) {
  // Company registrations are made by an owner or admin of the caller's company.
  standin().store().put("users", "c-1", Json{{"id", "c-1"}, {"userType", "COMPANY"}});
  standin().store().put("entity-user-roles", "m-1",
                        Json{{"id", "m-1"}, {"user", {{"id", "user-1"}}}, {"entity", {{"id", "c-1"}}}, {"role", "OWNER"},
                             {"userRoleType", "ENTITY"}, {"status", "ACTIVE"}});
  CreateMcpServerRequest create;
  create.name = QStringLiteral("Search");
  create.transport = QStringLiteral("http");
  create.enabled = true;
  create.scope = QStringLiteral("company");
  create.url = QStringLiteral("https://search.example.test/mcp");
  create.secretHeaders = SecretMap{{QStringLiteral("Authorization"), QStringLiteral("Bearer very-secret")}};
  const McpServer server = runSync(client().createMcpServer(create));
  // The reply names the secret header without its value, so the client can show that one is
  // stored.
  EXPECT_EQ(server.secretHeaderKeys, QStringList{"Authorization"});
  EXPECT_FALSE(server.args);  // unset, not empty

  // The scope filters the list: the company registration is absent under "user". Two list calls
  // have been made by the time the query is checked, hence back() for the later one.
  EXPECT_TRUE(runSync(client().listMcpServers(QStringLiteral("user"))).isEmpty());
  auto listed = runSync(client().listMcpServers(QStringLiteral("company")));
  ASSERT_EQ(listed.size(), 1);
  EXPECT_EQ(standin().requests("GET", "/go-api/account/mcp-servers").back().query, "scope=company");
  EXPECT_EQ(listed[0].scope, "company");

  UpdateMcpServerRequest update;
  update.name = QStringLiteral("Search 2");
  update.transport = QStringLiteral("http");
  update.url = create.url;
  // The update sets neither secret map nor updateSecrets. The header stored by the create must
  // survive this, which the list after it confirms.
  runSync(client().updateMcpServer(server.id, update));
  // Sent exactly as written: full lists, no secret maps, "updateSecrets" last.
  EXPECT_EQ(standin().requests("PUT", "/go-api/account/mcp-servers/" + server.id.toStdString()).at(0).body,
            update.toJson().dump());
  EXPECT_EQ(standin().requests("POST", "/go-api/account/mcp-servers").at(0).body, create.toJson().dump());
  listed = runSync(client().listMcpServers(QStringLiteral("company")));
  EXPECT_EQ(listed[0].name, "Search 2");
  EXPECT_EQ(listed[0].secretHeaderKeys, QStringList{"Authorization"});  // kept: updateSecrets false

  // A target that cannot be tested is an ordinary reply with success false and an error, not a
  // failed task, so runSync returns a value here.
  const auto tested = runSync(client().testMcpServer({QStringLiteral("sse"), QStringLiteral("ftp://x")}));
  EXPECT_FALSE(tested.success);
  EXPECT_TRUE(tested.error);
  runSync(client().deleteMcpServer(server.id));
  EXPECT_TRUE(runSync(client().listMcpServers(QStringLiteral("company"))).isEmpty());
  // Searched last so that the records of the calls above are covered, among them the create whose
  // body carried the secret.
  EXPECT_EQ(logRecordsContaining("very-secret"), 0);
}

TEST_F(McpServersApiTest, RepliesAreReadAsTheServiceSendsThem) {
  // The fixed reply names no tools, and the missing list reads as an empty one.
  answer("POST", "/go-api/account/mcp-servers/test", 200, R"({"success":true})");
  const auto result = runSync(client().testMcpServer({QStringLiteral("http"), QStringLiteral("https://x")}));
  EXPECT_TRUE(result.success);
  EXPECT_TRUE(result.tools.isEmpty());

  // The element 7 is no object and is skipped, so one server is left of two elements. In that one
  // the missing enabled reads as false, the number 1 is dropped from args, and a null env stays
  // unset.
  answer("GET", "/go-api/account/mcp-servers", 200,
         R"({"mcpServers":[7,{"id":"s","name":"n","transport":"stdio","createdAt":"2026-01-01T00:00:00Z",)"
         R"("updatedAt":"2026-01-01T00:00:00Z","args":["a",1],"env":null}]})");
  const auto servers = runSync(client().listMcpServers(QStringLiteral("user")));
  ASSERT_EQ(servers.size(), 1);
  EXPECT_FALSE(servers[0].enabled);
  EXPECT_EQ(servers[0].args, QStringList{"a"});
  EXPECT_FALSE(servers[0].env);

  // The leniency ends at the required fields: dates that cannot be read, a missing id and an empty
  // body each fail the whole list instead of skipping the entry.
  for (const char* bad : {R"({"mcpServers":[{"id":"s","name":"n","transport":"stdio","createdAt":"x","updatedAt":"x"}]})",
                          R"({"mcpServers":[{"name":"n","transport":"stdio"}]})", ""}) {
    answer("GET", "/go-api/account/mcp-servers", 200, bad);
    EXPECT_NE(failureText(client().listMcpServers(QStringLiteral("user"))), "no failure") << bad;
  }
  // The empty request does not matter here, since the reply is fixed. A created server without its
  // fields is a type error.
  answer("POST", "/go-api/account/mcp-servers", 201, "{}");
  EXPECT_NE(failureText(client().createMcpServer({})).find("TypeError"), std::string::npos);
}
