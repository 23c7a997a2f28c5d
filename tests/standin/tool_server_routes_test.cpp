/*
 * Checks who may see, add, change and remove tool server entries, and what the connection test
 * reports about an address. The fixture puts accounts and company roles straight into the store,
 * while the entries themselves are made through the route, so that their owner follows from the
 * caller's token. Each request names the person it is signed for, which lets one test switch
 * between callers. The connection test is run against loopback servers that live as long as the
 * test.
 */
#include <gtest/gtest.h>

#include "tests/support/http_probe.h"
#include "tests/support/loopback_tool_server.h"
#include "tests/support/standin_fixture.h"

namespace {

using standin::Json;
using testsupport::httpProbe;
using testsupport::ProbeReply;

// Company "c1" with Olga (OWNER), Adam (ADMIN) and Mia (USER); Dan belongs to no company.
class ToolServerRoutesTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    // The cognitoId is "sub-" plus the id, the same subject that call() signs for. If the two
    // differed, a caller would no longer match the stored account.
    for (const char* id : {"u-olga", "u-adam", "u-mia", "u-dan"}) {
      standin().store().put("users", id, Json{{"id", id}, {"cognitoId", std::string("sub-") + id}});
    }
    // The company is itself a document among the users, told apart by its userType.
    standin().store().put("users", "c1", Json{{"id", "c1"}, {"firstName", "Acme"}, {"userType", "COMPANY"}});
    putRole("m-olga", "u-olga", "OWNER");
    putRole("m-adam", "u-adam", "ADMIN");
    putRole("m-mia", "u-mia", "USER");
  }
  // Ties a user to company c1 with an active role. The user and the company are held by id only,
  // so both must match ids stored in SetUp.
  void putRole(const std::string& id, const std::string& user, const std::string& role) {
    standin().store().put("entity-user-roles", id,
                          Json{{"id", id}, {"user", {{"id", user}}}, {"entity", {{"id", "c1"}}}, {"role", role},
                               {"userRoleType", "ENTITY"}, {"status", "ACTIVE"}});
  }
  // A null body is sent as no body at all, which the GET and DELETE requests rely on.
  ProbeReply call(const std::string& as, const QByteArray& method, const QString& path, const Json& body = nullptr) {
    const QByteArray token = signedToken(3600, "sub-" + as).toUtf8();
    return httpProbe(method, url(path), body.is_null() ? QByteArray() : QByteArray::fromStdString(body.dump()),
                     {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
  }
  // Each entry is sent with a secret header, so the answer and the store can be checked for it.
  // Returns the created entry, or null when the status is not 201, which the refused cases ignore.
  Json create(const std::string& as, const std::string& scope, const std::string& name, int expected = 201) {
    const ProbeReply reply = call(as, "POST", QStringLiteral("/go-api/account/mcp-servers"),
                                  Json{{"name", name}, {"transport", "http"}, {"enabled", true}, {"scope", scope},
                                       {"url", "https://tools.example.com/mcp"},
                                       {"secretHeaders", {{"Authorization", "Bearer s3cret"}}}});
    EXPECT_EQ(reply.status, expected) << as << " " << scope << " " << reply.body.toStdString();
    return reply.status == 201 ? Json::parse(reply.body.toStdString())["mcpServer"] : Json();
  }
  // Keeps the order of the answer. Comparing the result with a list of one name also proves that
  // nobody else's entry is shown.
  std::vector<std::string> names(const std::string& as, const std::string& scope) {
    const ProbeReply reply =
        call(as, "GET", QStringLiteral("/go-api/account/mcp-servers?scope=") + QString::fromStdString(scope));
    const Json answer = Json::parse(reply.body.toStdString());
    std::vector<std::string> out;
    for (const Json& s : answer["mcpServers"]) out.push_back(s.value("name", std::string()));
    return out;
  }
};

TEST_F(ToolServerRoutesTest, PersonalServersAreEachCallersAndCompanyServersAreSharedButChangedByManagersOnly) {
  create("u-mia", "user", "Mia's tools");
  create("u-dan", "user", "Dan's tools");
  const Json shared = create("u-adam", "company", "Shared");
  // Mia belongs to the company but only as a USER, and Dan has no company to share with; both get
  // 403.
  create("u-mia", "company", "By a member", 403);
  create("u-dan", "company", "No company", 403);
  // The scope "team" is neither "user" nor "company", so the request itself is wrong: 400 and not
  // 403.
  EXPECT_EQ(call("u-mia", "POST", QStringLiteral("/go-api/account/mcp-servers"),
                 Json{{"name", "x"}, {"transport", "http"}, {"scope", "team"}})
                .status,
            400);

  EXPECT_EQ(names("u-mia", "user"), std::vector<std::string>{"Mia's tools"});
  EXPECT_EQ(names("u-dan", "user"), std::vector<std::string>{"Dan's tools"});
  EXPECT_EQ(names("u-mia", "company"), std::vector<std::string>{"Shared"});
  EXPECT_EQ(names("u-olga", "company"), std::vector<std::string>{"Shared"});
  EXPECT_TRUE(names("u-dan", "company").empty());
  // Secrets keep their names only.
  EXPECT_EQ(shared["secretHeaderKeys"], Json::array({"Authorization"}));
  // Searches the whole stored document, so the secret must not turn up under any key.
  EXPECT_EQ(standin().store().get("mcp-servers", shared["id"])->dump().find("s3cret"), std::string::npos);

  const QString path = QStringLiteral("/go-api/account/mcp-servers/") + QString::fromStdString(shared["id"]);
  const Json change{{"name", "Renamed"}, {"transport", "http"}, {"url", "https://tools.example.com/mcp"}};
  struct Case {
    std::string caller;
    QByteArray method;
    int status;
  };
  // The order matters because all cases act on the same entry: the refused ones come first, then
  // Olga's change, and Adam's delete last, since nothing is left after it. Mia can see the entry
  // and gets 403; Dan cannot see it and gets 404, as if it did not exist.
  const Case cases[] = {
      {"u-mia", "PUT", 403}, {"u-dan", "PUT", 404}, {"u-mia", "DELETE", 403}, {"u-dan", "DELETE", 404},
      {"u-olga", "PUT", 200}, {"u-adam", "DELETE", 200},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(call(c.caller, c.method, path, c.method == "PUT" ? change : Json()).status, c.status)
        << c.caller << " " << c.method.toStdString();
  }
  // The refused deletes left the entry for Olga to change, and Adam's delete then removed it for
  // the whole company.
  EXPECT_TRUE(names("u-olga", "company").empty());
}

// The connection test tries the address (loopback servers here): a tool server's tools, or why
// it could not be reached or did not answer as one.
TEST_F(ToolServerRoutesTest, TheConnectionTestTriesTheAddressAndAnswersWhatItFound) {
  testsupport::LoopbackToolServer open;
  // Answers only requests that carry this header with exactly this value; others get 401.
  testsupport::LoopbackToolServer guarded("Authorization", "Bearer t");
  // Nothing listens on this port, so connecting is refused at once.
  const std::string nowhere = "http://127.0.0.1:" + std::to_string(testsupport::unusedLoopbackPort()) + "/mcp";
  struct Case {
    Json body;
    bool success;
    std::string error;
  };
  const Case cases[] = {
      {{{"transport", "http"}, {"url", open.url("/mcp")}}, true, ""},
      {{{"transport", "streamable_http"}, {"url", open.url("/mcp")}}, true, ""},
      {{{"transport", "sse"}, {"url", open.url("/sse")}}, true, ""},
      {{{"transport", "http"}, {"url", nowhere}}, false,
       "Could not reach " + nowhere.substr(7, nowhere.size() - 11) + ": the connection was refused"},
      {{{"transport", "sse"}, {"url", nowhere}}, false,
       "Could not reach " + nowhere.substr(7, nowhere.size() - 11) + ": the connection was refused"},
      {{{"transport", "http"}, {"url", open.url("/garbage")}}, false,
       "The server did not answer as a tool server (no reply to initialize)"},
      {{{"transport", "sse"}, {"url", open.url("/garbage")}}, false,
       "The server did not answer as a tool server (its event stream named no endpoint)"},
      {{{"transport", "http"}, {"url", guarded.url("/mcp")}}, false, "The server answered 401 Unauthorized"},
      {{{"transport", "sse"}, {"url", guarded.url("/sse")}, {"secretHeaders", {{"Authorization", ""}}}}, false,
       "The server answered 401 Unauthorized"},
      {{{"transport", "http"}, {"url", guarded.url("/mcp")}, {"secretHeaders", {{"Authorization", "Bearer t"}}}}, true, ""},
      {{{"transport", "sse"}, {"url", guarded.url("/sse")}, {"headers", {{"Authorization", "Bearer t"}}}}, true, ""},
      {{{"transport", "sse"}, {"url", "https://down.invalid/sse"}}, false,
       "Could not reach down.invalid: the host name does not resolve"},
      {{{"transport", "http"}, {"url", "ftp://tools.example.com"}}, false,
       "The server address must start with http:// or https://"},
  };
  for (const Case& c : cases) {
    const ProbeReply reply = call("u-mia", "POST", QStringLiteral("/go-api/account/mcp-servers/test"), c.body);
    // A failed connection is still a 200, as the test itself ran; the outcome is in the body.
    ASSERT_EQ(reply.status, 200) << c.body.dump();
    const Json answer = Json::parse(reply.body.toStdString());
    EXPECT_EQ(answer["success"], c.success) << c.body.dump();
    // An error that is missing or null reads as an empty string, which is what the successful
    // cases expect.
    EXPECT_EQ(answer.value("error", Json()).is_string() ? answer["error"].get<std::string>() : std::string(), c.error)
        << c.body.dump();
    // On success the loopback server's two tools come back in this order; on failure the list is
    // present but empty.
    EXPECT_EQ(answer["tools"], c.success ? Json::array({"search", "fetch_page"}) : Json::array()) << c.body.dump();
  }
}

}  // namespace
