#include "brenk_common/api/http_client_wrapper.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QEvent>
#include <QTcpServer>
#include <mutex>
#include <set>

#include "brenk_common/api/network_access_manager.h"
#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/support/driven_reply_deadlines.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using testsupport::runSync;

namespace {

// googletest builds a new fixture for each test, so the waits and token counts start empty. A test
// that loops over cases has to reset them itself.
class HttpClientWrapperTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    // A lifetime of 3600 is well above the 599 that the token test below treats as about to
    // expire, so a client takes this token from the source once and keeps it.
    token_ = signedToken(3600, "first");
    tokens_->cached = {token_};
    // The label differs from the first token's, so a recorded Authorization header shows whether a
    // request went out before or after a refresh.
    tokens_->refreshed = {signedToken(3600, "refreshed")};
    // Echoes what arrived, so tests see the body and headers as the service got them.
    for (const char* method : {"GET", "POST", "PUT", "PATCH", "DELETE"}) {
      // The body comes back as a JSON string, not as parsed JSON. Tests can therefore compare the
      // exact text that was sent, including key order and spacing.
      standin().overrideRoute(method, "/go-api/echo", [](const standin::Request& req, standin::Response& res,
                                                         const standin::Params&) {
        standin::StandinServer::sendJson(res, 200, Json{{"method", req.method}, {"body", req.body}});
      });
    }
  }

  // Replaces any sleeper in the options with one that records the wait and finishes at once, so
  // waits of 1000 and 2000 ms cost no time. The sleeper captures the fixture, so a client must not
  // be used after its test ends.
  std::shared_ptr<HttpClientWrapper> makeClient(HttpClientWrapper::Options options = {}) {
    options.sleeper = [this](std::chrono::milliseconds d) -> QCoro::Task<> {
      waits_.push_back(d.count());
      co_return;
    };
    // The client holds the same source object as the fixture, so tokens scripted after this call
    // still reach it and its calls show up in the fixture's counters.
    return std::make_shared<HttpClientWrapper>(tokens_, std::move(options));
  }

  // Copies out the recorded requests for one exact path, in recorded order and whatever their
  // method. Tests that mix verbs on a path filter with requests(method, path) instead.
  std::vector<standin::RecordedRequest> sent(const std::string& path) const {
    std::vector<standin::RecordedRequest> out;
    // standin() cannot be called on a const fixture, hence the cast. The loop only reads.
    for (const auto& r : const_cast<HttpClientWrapperTest*>(this)->standin().requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }

  // The scripted entries are optionals: an entry without a value stands for a source that has no
  // token to give.
  std::shared_ptr<testsupport::ScriptedTokenSource> tokens_ = std::make_shared<testsupport::ScriptedTokenSource>();
  QString token_;
  // Waits in milliseconds, in the order they were asked for, from every client that makeClient
  // built in this test.
  std::vector<qint64> waits_;
};

// Runs the task to its end and returns its ApiError, or null if it succeeded. The clone outlives
// the handler and keeps the derived type, which the dynamic_cast in StatusTable needs. An
// exception of another type passes through and fails the test.
std::shared_ptr<const ApiError> failureOf(QCoro::Task<HttpResponse> task) {
  try {
    runSync(std::move(task), std::chrono::seconds(20));
  } catch (const ApiError& e) {
    return e.clone();
  }
  return nullptr;
}

// The failure a task begun with startTask ended in, or none.
std::shared_ptr<const ApiError> failureIn(const testsupport::detail::SyncState<HttpResponse>& ended) {
  try {
    // Rethrowing is the way to get at the type inside a stored exception. Callers wait for done
    // first, because before that a missing error would look like success.
    if (ended.error) std::rethrow_exception(ended.error);
  } catch (const ApiError& e) {
    return e.clone();
  }
  return nullptr;
}

TEST_F(HttpClientWrapperTest, StatusTable) {
  struct Case {
    int status;
    std::string body;
    int sends;
    QString kind;
    std::optional<QString> code;
    QString message;
  };
  // The 422 rows cover how the body is read. An object supplies the message from "error" or
  // "message" and the code from "code", with the number 42 becoming the text "42". Plain text or a
  // JSON list falls back to HTTP_422 and a fixed message.
  const std::vector<Case> cases = {
      {400, "name missing", 1, "ValidationError", "VALIDATION_ERROR", "Invalid request: name missing"},
      {401, "expired", 3, "AuthenticationError", "TOKEN_EXPIRED", "Authentication failed. Please login again."},
      {403, "not yours", 1, "AuthorizationError", "FORBIDDEN", "Access denied: not yours"},
      {404, "gone", 1, "ApiError", "HTTP_404", "HTTP error 404: gone"},
      {409, "clash", 1, "ApiError", "HTTP_409", "HTTP error 409: clash"},
      {422, R"({"error":"Quote is locked","code":"QUOTE_LOCKED"})", 1, "ApiError", "QUOTE_LOCKED", "Quote is locked"},
      {422, R"({"message":"Too many","code":42})", 1, "ApiError", "42", "Too many"},
      {422, "not json", 1, "ApiError", "HTTP_422", "Unprocessable request"},
      {422, R"(["list"])", 1, "ApiError", "HTTP_422", "Unprocessable request"},
      {500, "oops", 3, "ServerError", "SERVER_ERROR", "Server error occurred. Please try again later."},
      {503, "busy", 3, "ServerError", "SERVER_ERROR", "Server error occurred. Please try again later."},
  };
  for (const auto& c : cases) {
    // The rows share one fixture, so leftovers would add up: without this reset the single send of
    // the 400 row would turn the three sends of the 401 row into four.
    standin().clearRequests();
    standin().clearFaults();
    waits_.clear();
    tokens_->refreshCalls = 0;
    // A count of -1 keeps the fault up for every try. With 1, as in the next test, the second try
    // would get through.
    standin().injectStatus("GET", "/go-api/things", c.status, c.body, -1);
    auto client = makeClient();
    const auto error = failureOf(client->get(url("/go-api/things")));
    // Stops the test on a missing error, because the lines below dereference it.
    ASSERT_TRUE(error) << c.status;
    EXPECT_EQ(error->errorTypeName(), c.kind) << c.status;
    EXPECT_EQ(error->code(), c.code) << c.status;
    EXPECT_EQ(error->message(), c.message) << c.status;
    // The details hold the body as it was received, even where the message is a fixed text that
    // leaves it out.
    EXPECT_EQ(error->detailsText(), QString::fromStdString(c.body)) << c.status;
    EXPECT_EQ(static_cast<int>(sent("/go-api/things").size()), c.sends) << c.status;
    // Three sends have two gaps between them, so there are two waits, the second twice the first.
    // Nothing is waited for after the last try.
    if (c.sends == 3) {
      EXPECT_EQ(waits_, (std::vector<qint64>{1000, 2000})) << c.status;
    } else {
      EXPECT_TRUE(waits_.empty()) << c.status;
    }
    // The cast to a reference throws if the error is not a ServerError, so it is tried only for
    // the 5xx rows.
    if (c.status >= 500) {
      EXPECT_EQ(dynamic_cast<const ServerError&>(*error).statusCode(), c.status);
    }
    // Two refreshes go with the three sends of a 401, one for each repeat. Other statuses leave
    // the token alone.
    EXPECT_EQ(tokens_->refreshCalls, c.status == 401 ? 2 : 0) << c.status;
  }
}

TEST_F(HttpClientWrapperTest, RepeatAfterARejectedTokenCarriesTheRefreshedToken) {
  // Only the first request is refused, so the repeat reaches the echo route and succeeds.
  standin().injectStatus("GET", "/go-api/echo", 401, "expired", 1);
  auto client = makeClient();
  const auto response = runSync(client->get(url("/go-api/echo")));
  EXPECT_EQ(response.statusCode, 200);
  const auto requests = sent("/go-api/echo");
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer " + token_.toStdString());
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + tokens_->refreshed.front().value().toStdString());
  EXPECT_EQ(tokens_->refreshCalls, 1);
}

TEST_F(HttpClientWrapperTest, SuccessfulAnswersAndTheirBodies) {
  standin().overrideRoute("GET", "/go-api/empty", [](const standin::Request&, standin::Response& res,
                                                     const standin::Params&) { res.status = 204; });
  standin().overrideRoute("GET", "/go-api/latin", [](const standin::Request&, standin::Response& res,
                                                     const standin::Params&) {
    // The single byte E9 is "é" in Latin-1 and is not valid UTF-8 on its own. The content type
    // names no charset, so the expected "café" shows that such text is read as Latin-1.
    res.set_content(std::string("caf\xe9"), "text/plain");
  });
  auto client = makeClient();
  const auto empty = runSync(client->get(url("/go-api/empty")));
  EXPECT_EQ(empty.statusCode, 204);
  // An answer with an empty body has no JSON value, which is reported as an empty result and not
  // as a parse failure.
  EXPECT_FALSE(empty.json());
  EXPECT_EQ(runSync(client->get(url("/go-api/latin"))).body, QStringLiteral("café"));

  const auto created = runSync(client->post(url("/go-api/echo"), Json{{"name", "Ünïcode"}, {"n", 2}}));
  EXPECT_EQ(created.statusCode, 200);
  // Compares exact text: keys stay in the order they were given, where sorting would put "n"
  // before "name", and non-ASCII letters go out as UTF-8 without escapes.
  EXPECT_EQ(created.json()->at("body"), R"({"name":"Ünïcode","n":2})");
  EXPECT_EQ(runSync(client->post(url("/go-api/echo"), QStringLiteral("raw text"))).json()->at("body"), "raw text");
  // The "replace" argument must not show up in what is sent; the body is the JSON alone.
  EXPECT_EQ(runSync(client->put(url("/go-api/echo"), "replace", Json{{"a", 1}})).json()->at("body"), R"({"a":1})");
  EXPECT_EQ(runSync(client->patch(url("/go-api/echo"), Json{{"b", true}})).json()->at("body"), R"({"b":true})");
  EXPECT_EQ(runSync(client->del(url("/go-api/echo"), Json{{"ids", {1, 2}}})).json()->at("body"), R"({"ids":[1,2]})");
  EXPECT_EQ(runSync(client->del(url("/go-api/echo"))).json()->at("body"), "");

  // Covers all six echo requests above, so the JSON content type is expected even on the raw text
  // POST and on the DELETE without a body.
  for (const auto& r : sent("/go-api/echo")) {
    EXPECT_EQ(r.header("Content-Type"), "application/json") << r.method;
    EXPECT_EQ(r.header("Authorization"), "Bearer " + token_.toStdString()) << r.method;
  }
  EXPECT_EQ(tokens_->cachedCalls, 1);  // the fresh token is kept for later requests
}

// A JSON answer sent in chunks has no length to compare, so its own text tells whether it is
// whole: cut text fails as a cut connection, malformed text is an answer that fails to read as
// the limited reader fails it, and a whole one reads as that reader reads it, however often it is
// asked and from a copy of the answer too. Text of another kind, or in another charset, is taken
// as it came.
TEST_F(HttpClientWrapperTest, AJsonAnswerInChunksIsTakenByTheEndOfItsText) {
  struct Case {
    const char* name;
    std::string text;
    std::string contentType;
    // Value and Malformed both arrive as successful answers and differ only once json() is called.
    // CutOff fails the request itself, and for Text only the decoded body is compared.
    enum { Value, CutOff, Malformed, Text } expected;
  };
  // The cut rows are beginnings that more text could complete, while the malformed one is already
  // wrong at the comma after the colon. The 600 nested arrays are well formed and fail on depth
  // alone.
  const std::vector<Case> cases = {
      {"whole", R"({"a":[1,2.0],"b":"café","a":3})", "application/json", Case::Value},
      {"whole, in UTF-8 named", R"(["café"])", "application/json; charset=UTF-8", Case::Value},
      {"cut", R"({"a":[1,2)", "application/json", Case::CutOff},
      {"cut inside a text", R"({"a":"caf)", "application/json; charset=utf-8", Case::CutOff},
      {"malformed", R"({"a":,1})", "application/json", Case::Malformed},
      {"deeper than the limit", std::string(600, '[') + std::string(600, ']'), "application/json", Case::Malformed},
      {"cut, but not JSON", R"({"a":[1,2)", "text/plain", Case::Text},
      // Read from its decoded text: the two bytes of UTF-8 "é" are two characters in Latin-1.
      {"in Latin-1", R"(["café"])", "application/json; charset=iso-8859-1", Case::Value},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin().clearRequests();
    // The case is captured by value here and again in the provider, so the text stays valid for as
    // long as the server needs it.
    standin().overrideRoute("GET", "/go-api/chunked", [c](const standin::Request&, standin::Response& res,
                                                          const standin::Params&) {
      res.set_chunked_content_provider(c.contentType, [c](size_t, httplib::DataSink& sink) {
        sink.write(c.text.data(), c.text.size());
        sink.done();
        return true;
      });
    });
    auto client = makeClient();
    std::optional<HttpResponse> answer;
    std::shared_ptr<const ApiError> failure;
    try {
      // A single attempt brings a NetworkError straight out instead of sending the request again.
      // Both the answer and the failure are kept, because which one is expected depends on the
      // case.
      answer = runSync(client->get(url("/go-api/chunked"), {}, RetryConfig::singleAttempt()));
    } catch (const ApiError& e) {
      failure = e.clone();
    }
    if (c.expected == Case::CutOff) {
      ASSERT_TRUE(failure);
      EXPECT_EQ(failure->errorTypeName(), "NetworkError");
      EXPECT_EQ(failure->code(), "NETWORK_ERROR");
      EXPECT_TRUE(errorText(failure->cause()).contains("bytes, cut off")) << errorText(failure->cause()).toStdString();
      continue;
    }
    ASSERT_TRUE(answer) << (failure ? failure->toString().toStdString() : "");
    EXPECT_EQ(sent("/go-api/chunked").size(), 1u);
    EXPECT_EQ(answer->header("Transfer-Encoding").toLower(), "chunked");
    EXPECT_EQ(answer->bodyBytes.toStdString(), c.text);
    const QByteArray decoded = answer->body.toUtf8();
    // Picks the bytes the expected value is parsed from. In the Latin-1 row the two bytes C3 A9
    // decode to two characters, which take four bytes when written as UTF-8 again, so parsing the
    // received bytes would give a different string.
    const QByteArray read = c.contentType.find("iso-8859-1") != std::string::npos ? decoded : answer->bodyBytes;
    if (c.expected == Case::Text) {
      EXPECT_EQ(answer->body, QString::fromStdString(c.text));
    } else if (c.expected == Case::Value) {
      const Json expected = json::parse(read);
      // Copied before either answer has been asked for its JSON, so the copy has to manage its own
      // first read.
      const HttpResponse copy = *answer;
      // Asks twice, because a second read must give the same value as the first.
      for (int i = 0; i < 2; ++i) EXPECT_EQ(answer->json()->dump(), expected.dump()) << "read " << i + 1;
      EXPECT_EQ(copy.json()->dump(), expected.dump());
    } else {
      QString expected;
      // The expected wording is taken from the parser itself, so this test needs no change when
      // the parser's messages do.
      try {
        json::parse(read);
      } catch (const FormatError& e) {
        expected = e.toString();
      }
      // An empty text means the parser accepted the input, so the row would prove nothing; the
      // test stops here.
      ASSERT_FALSE(expected.isEmpty());
      for (int i = 0; i < 2; ++i) {
        try {
          answer->json();
          ADD_FAILURE() << "read " << i + 1 << " gave a value";
        } catch (const FormatError& e) {
          EXPECT_EQ(e.toString(), expected);
        }
      }
    }
  }
}

TEST_F(HttpClientWrapperTest, DefaultHeadersAreAddedAndWinOverTheBuiltOnes) {
  HttpClientWrapper::Options options;
  // Content-Type is a header the client also sets itself, so this entry shows which of the two
  // wins, while X-User-Email shows a plain addition.
  options.defaultHeaders = {{"X-User-Email", "ann@example.test"}, {"Content-Type", "application/vnd.kestrova+json"}};
  auto client = makeClient(options);
  runSync(client->get(url("/go-api/echo")));
  const auto r = sent("/go-api/echo").at(0);
  EXPECT_EQ(r.header("X-User-Email"), "ann@example.test");
  EXPECT_EQ(r.header("Content-Type"), "application/vnd.kestrova+json");
}

TEST_F(HttpClientWrapperTest, TokensAreFetchedWhenMissingOrAboutToExpire) {
  HttpClientWrapper::Options options;
  // This token still has 599 left but is already replaced, while the 1200 one further down is
  // kept. The client renews ahead of expiry, at a limit somewhere between the two.
  options.initialToken = signedToken(599, "stale");
  auto client = makeClient(options);
  runSync(client->get(url("/go-api/echo")));
  EXPECT_EQ(tokens_->cachedCalls, 1);
  EXPECT_EQ(sent("/go-api/echo").at(0).header("Authorization"), "Bearer " + token_.toStdString());

  options.initialToken = signedToken(1200, "fresh");
  auto keeps = makeClient(options);
  runSync(keeps->get(url("/go-api/echo")));
  // The count is still 1 from the first client, so the second one never asked the source and sent
  // its initial token.
  EXPECT_EQ(tokens_->cachedCalls, 1);
  EXPECT_EQ(sent("/go-api/echo").at(1).header("Authorization"), "Bearer " + options.initialToken->toStdString());
}

TEST_F(HttpClientWrapperTest, NoTokenFailsEveryRequestWithoutSending) {
  tokens_->cached = {std::nullopt};
  auto client = makeClient();
  // The requests are wrapped in functions so that each one starts on its own turn in the loop and
  // not while the list is being built.
  const std::vector<std::function<QCoro::Task<HttpResponse>()>> requests = {
      [&] { return client->get(url("/go-api/echo")); },
      [&] { return client->post(url("/go-api/echo"), Json::object()); }};
  for (const auto& request : requests) {
    const auto error = failureOf(request());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "NO_TOKEN");
    EXPECT_EQ(error->message(), "No authentication token available");
  }
  EXPECT_TRUE(sent("/go-api/echo").empty());
  // A missing token is not treated as a passing fault: no wait is asked for, so there is no second
  // try.
  EXPECT_TRUE(waits_.empty());
}

TEST_F(HttpClientWrapperTest, AStalledReplyEndsInTimeoutWithinTheAttemptLimit) {
  standin().injectFault(standin::FaultKind::Stall, "GET", "/go-api/slow", -1);
  HttpClientWrapper::Options options;
  options.defaultTimeout = std::chrono::milliseconds(300);
  auto client = makeClient(options);
  // The stand-in never answers: only the client's own limit ends each attempt, expired here once
  // the stand-in holds it.
  testsupport::DrivenReplyDeadlines deadlines;
  // The deadlines object is declared before the task starts, so it is in place when the first
  // attempt sets its limit.
  const auto slow = testsupport::startTask(client->get(url("/go-api/slow")));
  for (std::size_t attempt = 1; attempt <= 3; ++attempt) {
    ASSERT_TRUE(testsupport::waitUntil([&] { return sent("/go-api/slow").size() == attempt; })) << attempt;
    deadlines.expireAll();
  }
  ASSERT_TRUE(testsupport::waitUntil([&] { return slow->done; }));
  const auto error = failureIn(*slow);
  ASSERT_TRUE(error);
  // The limits are expired by hand, so this is the check that each was set to the configured 300
  // ms.
  for (const auto limit : deadlines.armed()) EXPECT_EQ(limit, std::chrono::milliseconds(300));
  EXPECT_EQ(error->errorTypeName(), "NetworkError");
  EXPECT_EQ(error->code(), "TIMEOUT");
  EXPECT_EQ(sent("/go-api/slow").size(), 3u);
}

TEST_F(HttpClientWrapperTest, ADripFeedingReplyStillTimesOut) {
  // Bytes keep arriving, so only a limit on the whole attempt stops it.
  standin().overrideRoute("GET", "/go-api/drip", [](const standin::Request&, standin::Response& res,
                                                    const standin::Params&) {
    // Each call sends one byte after 50 ms, so a limit on silence alone would keep starting over.
    // The reply finishes only once the offset passes 200, about 10 seconds in and far beyond the
    // 400 ms allowed, and that end also keeps the server from sending forever.
    res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      sink.write(".", 1);
      if (offset > 200) sink.done();
      return true;
    });
  });
  HttpClientWrapper::Options options;
  options.defaultTimeout = std::chrono::milliseconds(400);
  auto client = makeClient(options);
  const auto error = failureOf(client->get(url("/go-api/drip"), {}, RetryConfig::singleAttempt()));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), "TIMEOUT");
}

TEST_F(HttpClientWrapperTest, AnAnswerBeyondTheSizeCapIsRefusedAndNotRepeated) {
  standin().overrideRoute("GET", "/go-api/huge", [](const standin::Request&, standin::Response& res,
                                                    const standin::Params&) {
    // 5000 spaces and two braces make 5002 bytes, over the cap of 4096. The text is valid JSON, so
    // size is the only ground for refusing it.
    res.set_content(std::string(5000, ' ') + "{}", "application/json");
  });
  HttpClientWrapper::Options options;
  options.maxReplyBytes = 4096;
  auto client = makeClient(options);
  const auto error = failureOf(client->get(url("/go-api/huge")));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), "RESPONSE_TOO_LARGE");
  EXPECT_EQ(sent("/go-api/huge").size(), 1u);
  // The refusal must not spoil the client: a small answer still gets through afterwards.
  EXPECT_EQ(runSync(client->get(url("/go-api/echo"))).statusCode, 200);
}

// Finds a local port with nothing listening on it by letting the system choose one and then
// closing the listener. The port is read before close(), since a closed server reports 0.
quint16 closedPort() {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost, 0);
  const quint16 port = server.serverPort();
  server.close();
  return port;
}

TEST_F(HttpClientWrapperTest, ConnectionRefusedEndsInNetworkErrorAfterThreeTries) {
  auto client = makeClient();
  const QString dead = QStringLiteral("http://127.0.0.1:%1/go-api/things").arg(closedPort());
  const std::vector<std::function<QCoro::Task<HttpResponse>()>> requests = {
      [&] { return client->get(dead); }, [&] { return client->post(dead, Json::object()); }};
  for (const auto& request : requests) {
    // Both requests record into the same list, so it is emptied before each.
    waits_.clear();
    const auto error = failureOf(request());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorTypeName(), "NetworkError");
    EXPECT_EQ(error->code(), "NETWORK_ERROR");
    // Never sent, so even a POST may be tried again.
    EXPECT_EQ(waits_, (std::vector<qint64>{1000, 2000}));
  }
}

TEST_F(HttpClientWrapperTest, PostAndPatchThatMayHaveActedAreNotRepeated) {
  standin().injectStatus("POST", "/go-api/invoices", 503, "busy", -1);
  standin().injectStatus("PATCH", "/go-api/invoices", 500, "oops", -1);
  standin().injectStatus("PUT", "/go-api/invoices", 503, "busy", -1);
  standin().injectFault(standin::FaultKind::Stall, "POST", "/go-api/slow-invoices", -1);
  auto client = makeClient();
  // The same 503 makes a GET go out three times in StatusTable. Here the service may already have
  // stored the invoice, and a repeat could create a second one.
  EXPECT_EQ(failureOf(client->post(url("/go-api/invoices"), Json{{"total", 10}}))->code(), "SERVER_ERROR");
  EXPECT_EQ(failureOf(client->patch(url("/go-api/invoices"), Json{{"total", 10}}))->code(), "SERVER_ERROR");
  {
    // The stalled POST reaches its time-out once the stand-in holds it.
    testsupport::DrivenReplyDeadlines deadlines;
    // The enclosing block limits the driven deadlines to this one request; those before and after
    // it run without them.
    const auto slow = testsupport::startTask(client->post(url("/go-api/slow-invoices"), Json::object()));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !standin().requests("POST", "/go-api/slow-invoices").empty(); }));
    deadlines.expireAll();
    ASSERT_TRUE(testsupport::waitUntil([&] { return slow->done; }));
    const auto error = failureIn(*slow);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), "TIMEOUT");
  }
  EXPECT_EQ(standin().requests("POST", "/go-api/invoices").size(), 1u);
  EXPECT_EQ(standin().requests("PATCH", "/go-api/invoices").size(), 1u);
  EXPECT_EQ(standin().requests("POST", "/go-api/slow-invoices").size(), 1u);
  // Idempotent verbs keep the policy.
  EXPECT_EQ(failureOf(client->put(url("/go-api/invoices"), "replace", Json::object()))->code(), "SERVER_ERROR");
  // All three sends of the PUT are expected, in contrast to the single POST and PATCH on the same
  // path.
  EXPECT_EQ(standin().requests("PUT", "/go-api/invoices").size(), 3u);
  // A refused token is repeated: the service did nothing.
  standin().injectStatus("POST", "/go-api/echo", 401, "expired", 1);
  EXPECT_EQ(runSync(client->post(url("/go-api/echo"), Json::object())).statusCode, 200);
  // One send was refused and one repeated. The repeat depends on the 401 and not on the verb.
  EXPECT_EQ(standin().requests("POST", "/go-api/echo").size(), 2u);
}

TEST_F(HttpClientWrapperTest, MultipartRebuildsItsPartsForEveryAttempt) {
  // One refusal forces exactly one repeat, so the part builder must run twice.
  standin().injectStatus("POST", "/go-api/upload", 401, "expired", 1);
  standin().overrideRoute("POST", "/go-api/upload", [](const standin::Request& req, standin::Response& res,
                                                       const standin::Params&) {
    Json files = Json::array();
    // The server keeps the parts in a map sorted by field name, so "file" comes before "folder"
    // whatever order they were sent in. The indexes checked below rely on that.
    for (const auto& [name, file] : req.files) {
      files.push_back(Json{{"field", name}, {"filename", file.filename}, {"content", file.content}});
    }
    standin::StandinServer::sendJson(res, 201, Json{{"parts", files}});
  });
  int built = 0;
  HttpClientWrapper::Options options;
  options.defaultHeaders = {{"X-User-Email", "ann@example.test"}};
  auto client = makeClient(options);
  // The client is given a function and not finished parts, because a device that one attempt has
  // read cannot supply its bytes to the next.
  const auto response = runSync(client->multipartPost(url("/go-api/upload"), {{"folder", "site"}}, [&built]() {
    ++built;
    std::vector<MultipartFilePart> parts;
    MultipartFilePart part;
    part.fieldName = "file";
    // The quotes sit inside a header value that is itself quoted, so they must not end it early
    // and break the part.
    part.fileName = "roof \"north\".jpg";
    part.contentType = "image/jpeg";
    auto device = std::make_unique<QBuffer>();
    device->setData("JPEGDATA");
    device->open(QIODevice::ReadOnly);
    part.device = std::move(device);
    // The part owns its device through a unique_ptr, so it can be moved but not copied.
    parts.push_back(std::move(part));
    return parts;
  }));
  EXPECT_EQ(response.statusCode, 201);
  EXPECT_EQ(built, 2);
  const Json parts = response.json()->at("parts");
  ASSERT_EQ(parts.size(), 2u);  // the text field and the file
  EXPECT_EQ(parts[0].at("content"), "JPEGDATA");
  EXPECT_EQ(parts[1].at("field"), "folder");
  EXPECT_EQ(parts[1].at("content"), "site");
  const auto requests = standin().requests("POST", "/go-api/upload");
  ASSERT_EQ(requests.size(), 2u);
  // Searches for the type within the header, because a multipart Content-Type also carries a
  // boundary.
  EXPECT_NE(requests[1].header("Content-Type").find("multipart/form-data"), std::string::npos);
  // Default headers are left off multipart requests, unlike the JSON requests above, while the
  // token is still sent.
  EXPECT_FALSE(requests[1].hasHeader("X-User-Email"));
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer " + tokens_->refreshed.front().value().toStdString());
}

TEST_F(HttpClientWrapperTest, AfterDisposeTheNextRequestOpensNewConnections) {
  auto client = makeClient();
  runSync(client->get(url("/go-api/echo")));
  client->dispose();
  EXPECT_EQ(runSync(client->get(url("/go-api/echo"))).statusCode, 200);
}

// A kept-alive connection carries the reads one after another, while every write goes on a
// connection of its own that nothing else uses.
TEST_F(HttpClientWrapperTest, ReadsShareAKeptAliveConnectionAndEachWriteHasItsOwn) {
  // The handlers run on the server's threads, so the list they fill is guarded here and when it is
  // read at the end.
  std::mutex lock;
  std::vector<std::pair<std::string, int>> ports;  // method and the client's port, in order
  for (const char* method : {"GET", "POST", "PATCH"}) {
    standin().overrideRoute(method, "/go-api/port", [&](const standin::Request& req, standin::Response& res,
                                                        const standin::Params&) {
      const std::lock_guard<std::mutex> held(lock);
      // The remote port is the client's end of the connection, so two requests with the same port
      // came over the same connection.
      ports.emplace_back(req.method, req.remote_port);
      standin::StandinServer::sendJson(res, 200, Json::object());
    });
  }
  auto client = makeClient();
  for (int i = 0; i < 3; ++i) runSync(client->get(url("/go-api/port")));
  runSync(client->post(url("/go-api/port"), Json::object()));
  runSync(client->patch(url("/go-api/port"), Json::object()));
  runSync(client->get(url("/go-api/port")));
  const std::lock_guard<std::mutex> held(lock);
  ASSERT_EQ(ports.size(), 6u);
  // The reads are entries 0, 1, 2 and 5, and the writes are 3 and 4. Entry 5 shows that the shared
  // connection is still used after the writes.
  for (int i : {1, 2, 5}) EXPECT_EQ(ports[i].second, ports[0].second) << "read " << i << " opened a connection";
  std::set<int> distinct;
  for (const auto& [method, port] : ports) distinct.insert(port);
  // One port for the four reads and one for each of the two writes makes three.
  EXPECT_EQ(distinct.size(), 3u) << "not one connection for the reads and one for each write";
}

// Redirects are followed for the client (at most the toolkit's limit), and a request that asks to
// see them itself gets the redirect back.
TEST_F(HttpClientWrapperTest, RedirectsAreFollowedUnlessTheRequestAsksForThemItself) {
  for (const int status : {301, 302, 303, 307, 308}) {
    SCOPED_TRACE(status);
    standin().overrideRoute("GET", "/go-api/moved", [status](const standin::Request&, standin::Response& res,
                                                             const standin::Params&) {
      res.status = status;
      res.set_header("Location", "/go-api/echo");
    });
    auto client = makeClient();
    const auto answer = runSync(client->get(url("/go-api/moved")));
    EXPECT_EQ(answer.statusCode, 200);
    EXPECT_EQ(answer.json()->at("method"), "GET");
  }
  standin().overrideRoute("GET", "/go-api/loop", [](const standin::Request&, standin::Response& res,
                                                    const standin::Params&) {
    res.status = 302;
    res.set_header("Location", "/go-api/loop");
  });
  auto client = makeClient();
  // The route redirects to itself, so the request can end only at the redirect limit. A single
  // attempt avoids walking the loop again.
  EXPECT_TRUE(failureOf(client->get(url("/go-api/loop"), {}, RetryConfig::singleAttempt())));

  NetworkAccessManager network;
  QNetworkRequest request{QUrl(url("/go-api/moved"))};
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  // Declared after the manager, so the reply is destroyed first.
  std::unique_ptr<QNetworkReply> reply(network.get(request));
  ASSERT_TRUE(testsupport::waitUntil([&] { return reply->isFinished(); }));
  // The loop above left its last route in place, so this path now answers 308.
  EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 308);
  // The target is the relative address just as the server sent it, not resolved against the
  // request.
  EXPECT_EQ(reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl(), QUrl("/go-api/echo"));
}

// ---- streams

TEST_F(HttpClientWrapperTest, StreamRefusedWithForbiddenIsAnAuthenticationFailure) {
  // For a stream, 403 counts as a failed login just as 401 does, whereas StatusTable expects an
  // AuthorizationError for a 403 on an ordinary request.
  for (int status : {401, 403}) {
    // Only one request is refused, so a client that quietly tried again would open the stream and
    // end at ADD_FAILURE.
    standin().injectStatus("GET", "/go-api/notifications/stream", status, "no", 1);
    auto client = makeClient();
    try {
      runSync(client->sendStreaming({"GET", url("/go-api/notifications/stream"), {}, {}}));
      ADD_FAILURE() << "no failure for " << status;
    } catch (const AuthenticationError& e) {
      EXPECT_EQ(e.message(), "SSE authentication failed");
      EXPECT_EQ(e.code(), "TOKEN_EXPIRED");
      EXPECT_EQ(e.detailsText(), QStringLiteral("HTTP %1").arg(status));
    }
  }
}

TEST_F(HttpClientWrapperTest, StreamOfOtherStatusesIsHandedBack) {
  standin().injectStatus("GET", "/go-api/notifications/stream", 500, "down", 1);
  auto client = makeClient();
  auto response = runSync(client->sendStreaming({"GET", url("/go-api/notifications/stream"), {}, {}}));
  // Only 401 and 403 are raised for streams in these tests. A 500 comes back as a response whose
  // status and body the caller reads itself.
  EXPECT_EQ(response->statusCode(), 500);
  EXPECT_NE(runSync(response->readAll()).indexOf("down"), -1);
}

TEST_F(HttpClientWrapperTest, StreamDeliversChunksAsTheyArrive) {
  standin().overrideRoute("GET", "/go-api/notifications/stream", [this](const standin::Request&,
                                                                        standin::Response& res,
                                                                        const standin::Params&) {
    standin().serveEventStream(res, "notifications");
  });
  HttpClientWrapper::Options options;
  // Accept is also set on the request below, and there the request's own value wins. In the
  // ordinary requests above, a default replaces what the client would send.
  options.defaultHeaders = {{"X-User-Email", "ann@example.test"}, {"Accept", "application/json"}};
  auto client = makeClient(options);
  // The old Authorization value must be replaced: the recorded header is expected to carry the
  // client's current token.
  auto response = runSync(client->sendStreaming(
      {"GET", url("/go-api/notifications/stream"), {{"Accept", "text/event-stream"}, {"Authorization", "Bearer old"}}, {}}));
  ASSERT_EQ(response->statusCode(), 200);
  // The stream has to be open on the server before anything is pushed, so that the first event has
  // a reader.
  ASSERT_TRUE(testsupport::waitUntil([&] { return standin().openStreamCount("notifications") == 1; }));

  standin().pushEvent("notifications", "ping", "first");
  const auto first = runSync(response->nextChunk());
  ASSERT_TRUE(first);
  EXPECT_EQ(*first, "event: ping\ndata: first\n\n");
  // Pushed only after the first chunk has been read, so the two events cannot arrive as one chunk.
  standin().pushEvent("notifications", "ping", "second");
  EXPECT_EQ(runSync(response->nextChunk()).value_or(""), "event: ping\ndata: second\n\n");
  standin().closeStreams("notifications");
  // An empty result marks the end of the stream, as distinct from a chunk.
  EXPECT_FALSE(runSync(response->nextChunk()));

  const auto r = standin().requests("GET", "/go-api/notifications/stream").at(0);
  EXPECT_EQ(r.header("Authorization"), "Bearer " + token_.toStdString());
  EXPECT_EQ(r.header("Accept"), "text/event-stream");
  EXPECT_EQ(r.header("X-User-Email"), "ann@example.test");
}

TEST_F(HttpClientWrapperTest, OpenStreamsNeverHoldBackAnotherStream) {
  // More streams than a connection pool keeps to one host: each is answered while all stay open.
  HttpClientWrapper::Options options;
  // If a stream had to queue behind the open ones, its head would miss this limit and the test
  // would fail instead of hanging.
  options.streamHeadTimeout = std::chrono::seconds(5);
  auto client = makeClient(options);
  std::vector<std::unique_ptr<StreamedResponse>> open;
  // Qt keeps at most six connections to one host for each manager, so with a single shared manager
  // the seventh stream would wait for an earlier one to close.
  for (int i = 0; i < 8; ++i) {
    open.push_back(runSync(client->sendStreaming({"GET", url("/go-api/notifications/stream"), {}, {}})));
    ASSERT_EQ(open.back()->statusCode(), 200) << "stream " << i;
  }
  ASSERT_TRUE(testsupport::waitUntil([&] { return standin().openStreamCount("notifications") == 8; }));
  // Destroying the responses is all a caller does to close its streams; the server must then see
  // every one of them go.
  open.clear();
  EXPECT_TRUE(testsupport::waitUntil([&] { return standin().openStreamCount("notifications") == 0; }));
}

// A disposed client's managers take their replies with them; a stream kept past that (one left
// idle, one with a reader waiting) reads as ended and closes without touching the gone reply.
TEST_F(HttpClientWrapperTest, StreamsKeptPastTheClientsDisposeReadAsEndedAndCloseHarmlessly) {
  // Streams that send nothing of their own: the waiting read can only end.
  standin().overrideRoute("GET", "/go-api/notifications/stream", [this](const standin::Request&,
                                                                        standin::Response& res,
                                                                        const standin::Params&) {
    standin().serveEventStream(res, "notifications");
  });
  auto client = makeClient();
  auto idle = runSync(client->sendStreaming({"GET", url("/go-api/notifications/stream"), {}, {}}));
  auto read = runSync(client->sendStreaming({"GET", url("/go-api/notifications/stream"), {}, {}}));
  ASSERT_TRUE(testsupport::waitUntil([&] { return standin().openStreamCount("notifications") == 2; }));
  // The read is started before dispose() and left pending, so the client is taken down with a
  // reader still waiting.
  QCoro::Task<std::optional<QByteArray>> waiting = read->nextChunk();
  client->dispose();
  // Deferred deletions are not run by a plain sendPostedEvents() call, so they are asked for by
  // type. This makes sure the replies are gone before the streams are used again.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // The waiting read ends: at the end of the stream or with the connection closed.
  bool ended = false;
  try {
    // True only if the read gave no chunk; a chunk arriving here would fail the check below.
    ended = !runSync(std::move(waiting));
  } catch (const SocketFailure&) {
    ended = true;
  }
  EXPECT_TRUE(ended);
  EXPECT_FALSE(runSync(idle->nextChunk()));
  // Closing happens with the reply already deleted, so the stream must notice that and not follow
  // an old pointer.
  idle.reset();
  read.reset();
  // Runs whatever closing has queued while the test is still active, so a late use of the gone
  // reply would show up here.
  QCoreApplication::sendPostedEvents();
  // The client still opens a stream of its own afterwards.
  EXPECT_EQ(runSync(client->sendStreaming({"GET", url("/go-api/notifications/stream"), {}, {}}))->statusCode(), 200);
}

TEST_F(HttpClientWrapperTest, StreamHeadTimeoutIsRaisedAsItIs) {
  // Only one request is stalled, so a repeat would be answered and nothing thrown. The test
  // therefore also shows that the stream is not tried again.
  standin().injectFault(standin::FaultKind::Stall, "GET", "/go-api/notifications/stream", 1);
  HttpClientWrapper::Options options;
  options.streamHeadTimeout = std::chrono::milliseconds(300);
  auto client = makeClient(options);
  // The exception is a TimeoutFailure, not the ApiError with code TIMEOUT that ordinary requests
  // end in, so callers of streams have to catch it separately.
  EXPECT_THROW(runSync(client->sendStreaming({"GET", url("/go-api/notifications/stream"), {}, {}})), TimeoutFailure);
}

}  // namespace
