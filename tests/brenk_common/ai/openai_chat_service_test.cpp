#include <gtest/gtest.h>


#include "brenk_common/ai/openai/openai_chat_service.h"
#include "brenk_common/utils/time_limit.h"
#include "tests/brenk_common/ai/gateway_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

using namespace brenk;
using gatewaytest::fixedText;
using testsupport::runSync;

namespace {

// A history entry whose text carries its own number, so a trimmed history shows which entries
// survived. Odd numbers speak as the assistant and even ones as the user: 3 gives role "assistant"
// with content "turn 3".
class TurnMessage : public AIMessage {
 public:
  explicit TurnMessage(int n) : n_(n) {}
  Json toChatMessage() const override {
    return Json{{"role", n_ % 2 ? "assistant" : "user"}, {"content", "turn " + std::to_string(n_)}};
  }

 private:
  int n_;
};

// Numbering starts at 1, so turns(10) ends with "turn 10" and a count of 0 gives an empty list.
AIMessageList turns(int count) {
  AIMessageList list;
  for (int i = 1; i <= count; ++i) list.push_back(std::make_shared<TurnMessage>(i));
  return list;
}

class OpenAIChatServiceTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    // This override replaces the base set-up, so it has to call it itself. The token must exist
    // before a test calls settings(), which reads it.
    StandinTest::SetUp();
    token_ = signedToken(3600, "user-7");
  }
  // Returns a new value on each call, so a test may change its settings without touching those of
  // another service.
  OpenAIChatServiceSettings settings() const { return gatewaytest::settingsFor(baseUrl(), token_); }
  QString token_;

  // Counts only POSTs to the completions path, so requests to other paths don't disturb the size
  // checks.
  std::vector<standin::RecordedRequest> gatewayRequests() {
    return standin().requests("POST", "/v1/chat/completions");
  }

  // Runs the call and gives its failure.
  template <typename Call>
  OpenAIServiceError failureOf(Call call) {
    // The argument is a callable and not a finished task, so call() runs inside the try as well: a
    // throw while the task is being made is caught like one from awaiting it. Exceptions of other
    // types pass through to the test.
    try {
      runSync(call());
    } catch (const OpenAIServiceError& e) {
      return e;
    }
    // ADD_FAILURE records the failure without leaving the function. The fatal gtest macros can't
    // be used here, as they need a function that returns void, so an empty error is handed back
    // instead.
    ADD_FAILURE() << "the call did not fail";
    return OpenAIServiceError({}, {});
  }
};

}  // namespace

TEST_F(OpenAIChatServiceTest, TextCallSendsTheHeadersAndBodyInOrder) {
  auto s = settings();
  // The padding and the newline must be gone from the header checked below; a line break inside a
  // header value would break the request.
  s.userIdGetter = fixedText(QStringLiteral("  user-7 \n"));
  OpenAIChatService service(s);
  standin().gateway().enqueue(standin::GatewayReply::withContent("Tidy text."));

  auto reply = runSync(service.getChatResponse({}, QStringLiteral("  Rewrite it.  "), QStringLiteral(" the text ")));
  EXPECT_EQ(reply->content(), "Tidy text.");
  EXPECT_EQ(reply->finishReason(), "stop");
  EXPECT_EQ(reply->metadata()["model"], "gpt-test");
  // Fatal on purpose, because the next line dereferences the usage.
  ASSERT_TRUE(reply->usage());
  EXPECT_EQ(reply->usage()->promptTokens, 12);

  const auto sent = gatewayRequests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer " + token_.toStdString());
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].header("Accept"), "application/json");
  EXPECT_EQ(sent[0].header("X-Kestrova-User-UID"), "user-7");
  EXPECT_EQ(sent[0].header("X-Kestrova-Task-Type"), "TEXT_REWRITE");
  // Compared as raw text and not as parsed JSON, so the order of the keys counts too, as does the
  // trimming of both texts. The temperature and token limit are the ones settings() supplies.
  EXPECT_EQ(sent[0].body,
            R"({"model":"gpt-test","messages":[{"role":"system","content":"Rewrite it."},)"
            R"({"role":"user","content":"the text"}],"temperature":0.4,"max_completion_tokens":512})");
}

TEST_F(OpenAIChatServiceTest, ReasoningEffortAndTokenLimitFollowTheSettings) {
  struct Case {
    std::optional<qint64> budget;
    int maxTokens;
    const char* effort;  // nullptr: no key
  };
  // The budgets sit on both sides of each step: none, 0 and -5 send no effort, 1 and 99 give
  // "low", 100 and 1000 "medium", 1001 "high". The token limits do the same for their own key: 0
  // leaves it out, 1 is sent.
  const Case cases[] = {{std::nullopt, 2048, nullptr}, {0, 2048, nullptr}, {-5, 0, nullptr}, {1, 2048, "low"},
                        {99, 2048, "low"},            {100, 0, "medium"}, {1000, 1, "medium"}, {1001, 2048, "high"}};
  for (const Case& c : cases) {
    standin().clearRequests();
    auto s = settings();
    s.thinkingBudget = c.budget;
    s.maxCompletionTokens = c.maxTokens;
    s.temperature = 1.0;
    OpenAIChatService service(s);
    runSync(service.getChatResponse({}, {}, QStringLiteral("hello")));
    const auto sent = gatewayRequests();
    ASSERT_EQ(sent.size(), 1u);
    const Json body = sent[0].jsonBody();
    const std::string label = "budget " + (c.budget ? std::to_string(*c.budget) : std::string("none"));
    // Compares the written form, since a numeric comparison would also accept the integer 1.
    EXPECT_EQ(body["temperature"].dump(), "1.0") << label;
    if (c.maxTokens > 0) {
      EXPECT_EQ(body["max_completion_tokens"], c.maxTokens) << label;
    } else {
      EXPECT_FALSE(body.contains("max_completion_tokens")) << label;
    }
    if (c.effort) {
      EXPECT_EQ(body["reasoning_effort"], c.effort) << label;
      // Holds only while the body keeps its keys in insertion order; sorted keys would put
      // "max_completion_tokens" or "messages" ahead of "model".
      EXPECT_EQ(body.items().begin().key(), "model");
      EXPECT_EQ((--body.end()).key(), "reasoning_effort") << label;
    } else {
      EXPECT_FALSE(body.contains("reasoning_effort")) << label;
    }
  }
}

TEST_F(OpenAIChatServiceTest, MissingCredentialsFailBeforeAnythingIsSent) {
  struct Case {
    std::optional<QString> token;
    std::optional<QString> user;
    const char* message;
  };
  // Each row spoils one credential and leaves the other usable, so the message shows which check
  // fired. An absent value and an empty or blank one must give the same error.
  const Case cases[] = {
      {std::nullopt, QStringLiteral("u"), "Access token is null or empty. User may not be authenticated."},
      {QString(), QStringLiteral("u"), "Access token is null or empty. User may not be authenticated."},
      {QStringLiteral("tok"), std::nullopt, "User UID is required for LLM usage attribution"},
      {QStringLiteral("tok"), QStringLiteral("  "), "User UID is required for LLM usage attribution"},
  };
  for (const Case& c : cases) {
    auto s = settings();
    s.accessTokenGetter = fixedText(c.token);
    s.userIdGetter = fixedText(c.user);
    OpenAIChatService service(s);
    const auto text = failureOf([&] { return service.getChatResponse({}, {}, QStringLiteral("hi")); });
    EXPECT_EQ(text.message(), c.message);
    EXPECT_EQ(text.code(), "AUTHENTICATION_FAILED");
    EXPECT_FALSE(text.statusCode());
    // The image call has to report the same message, without the "Failed to get multi-modal AI
    // response" prefix it puts on other failures.
    const auto vision = failureOf(
        [&] { return service.getChatResponseWithImages({}, QByteArray("img"), QStringLiteral("png"), {}, {}); });
    EXPECT_EQ(vision.message(), c.message);
  }
  auto s = settings();
  s.accessTokenGetter = [] () -> QCoro::Task<std::optional<QString>> {
    throw StateError(QStringLiteral("signed out"));
    // Never reached, but its presence makes the lambda a coroutine. The exception is then stored
    // in the task and comes out where the task is awaited, not where the getter is called.
    co_return std::nullopt;
  };
  OpenAIChatService service(s);
  const auto failure = failureOf([&] { return service.getChatResponse({}, {}, QStringLiteral("hi")); });
  // An exception from the getter is wrapped: a fixed prefix, then the text of the original error,
  // with the same code as a missing token.
  EXPECT_EQ(failure.message(), "Failed to get authentication headers: Bad state: signed out");
  EXPECT_EQ(failure.code(), "AUTHENTICATION_FAILED");
  // Nothing clears the recorded requests in this test, so this one check covers all nine calls:
  // two for each of the four rows and the one with the throwing getter.
  EXPECT_TRUE(gatewayRequests().empty());
}

TEST_F(OpenAIChatServiceTest, MessagesKeepTheLastHistoryEntriesAndSkipBlankTexts) {
  OpenAIChatService service(settings());
  runSync(service.getChatResponse(turns(10), QStringLiteral(" "), QStringLiteral("question")));
  standin().gateway().enqueue(standin::GatewayReply::withContent("ok"));  // the gateway decides on no messages
  runSync(service.getChatResponse({}, QStringLiteral(""), QStringLiteral("  ")));
  runSync(service.getChatResponseWithImages(turns(10), QByteArray("\x89PNG", 4), QStringLiteral("png"),
                                            QStringLiteral("sys"), QStringLiteral(" ")));
  const auto sent = gatewayRequests();
  ASSERT_EQ(sent.size(), 3u);

  const Json text = sent[0].jsonBody()["messages"];
  ASSERT_EQ(text.size(), 9u);  // 8 history entries, then the user message; no system message
  // A text call keeps the last 8 of the 10 entries, so turns 3 to 10 land at indexes 0 to 7 and
  // the question follows at 8.
  EXPECT_EQ(text[0]["content"], "turn 3");
  EXPECT_EQ(text[7]["content"], "turn 10");
  EXPECT_EQ(text[8], (Json{{"role", "user"}, {"content", "question"}}));

  // With no history and both texts blank, nothing is left to send, yet the request still goes out
  // with an empty array.
  EXPECT_EQ(sent[1].jsonBody()["messages"], Json::array());

  const Json vision = sent[2].jsonBody()["messages"];
  ASSERT_EQ(vision.size(), 8u);  // system, 6 history entries, the user message
  EXPECT_EQ(vision[0], (Json{{"role", "system"}, {"content", "sys"}}));
  // An image call keeps only 6 entries, so of 10 turns the first one kept is turn 5. Turns 5 to 10
  // fill indexes 1 to 6, behind the system message.
  EXPECT_EQ(vision[1]["content"], "turn 5");
  const Json parts = vision[7]["content"];
  ASSERT_EQ(parts.size(), 1u);  // the image part alone
  // The four bytes 89 50 4E 47 encode to "iVBORw==": three bytes fill the first four characters,
  // and the single one left over needs two padding signs.
  EXPECT_EQ(parts[0], (Json{{"type", "image_url"}, {"image_url", {{"url", "data:image/png;base64,iVBORw=="},
                                                                   {"detail", "auto"}}}}));
}

TEST_F(OpenAIChatServiceTest, VisionCallLabelsTheImageWithItsRealType) {
  OpenAIChatService service(settings());
  // The type follows the format argument and not the bytes, which are "abc" in every row. A format
  // without a mapping of its own, here "bmp", is labelled image/jpeg.
  const std::pair<const char*, const char*> cases[] = {
      {"png", "image/png"}, {"jpeg", "image/jpeg"}, {"webp", "image/webp"}, {"gif", "image/gif"}, {"bmp", "image/jpeg"}};
  for (const auto& [format, mime] : cases) {
    standin().clearRequests();
    runSync(service.getChatResponseWithImages({}, QByteArray("abc"), QString::fromLatin1(format), {},
                                              QStringLiteral("describe")));
    // No history and no system prompt are passed, so the user message is the first one. Its text
    // part comes before the image part.
    const Json parts = gatewayRequests().at(0).jsonBody()["messages"][0]["content"];
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], (Json{{"type", "text"}, {"text", "describe"}}));
    EXPECT_EQ(parts[1]["image_url"]["url"], std::string("data:") + mime + ";base64,YWJj") << format;
  }
}

TEST_F(OpenAIChatServiceTest, ErrorRepliesMapToTheirCodeAndMessage) {
  struct Case {
    int status;
    std::string body;
    const char* code;
    const char* message;
  };
  // A usable error in the body wins over the status, whether nested under "error" or at the top
  // level, and an empty error object gets its own fallback pair. If "error" is no object, a field
  // has the wrong type, or the body is empty or not an object, the status decides. There 501 is
  // not grouped with 500 and 502 to 504, and 201 counts as a failure.
  const Case cases[] = {
      {400, R"({"error":{"message":"Bad model","code":"model_not_found"}})", "model_not_found", "Bad model"},
      {422, R"({"message":"Top level","code":"bad"})", "bad", "Top level"},
      {400, R"({"error":{}})", "unknown_error", "Unknown OpenAI error"},
      {400, R"({"error":"plain"})", "INVALID_REQUEST", "Invalid request. Please check your input."},
      {400, R"({"error":{"message":5}})", "INVALID_REQUEST", "Invalid request. Please check your input."},
      {429, R"({"error":{"code":7}})", "RATE_LIMIT_EXCEEDED", "Rate limit exceeded. Please try again later."},
      {400, "", "INVALID_REQUEST", "Invalid request. Please check your input."},
      {401, "", "AUTHENTICATION_FAILED", "Authentication failed. Please check your API key."},
      {429, "slow down", "RATE_LIMIT_EXCEEDED", "Rate limit exceeded. Please try again later."},
      {500, "", "SERVICE_UNAVAILABLE", "OpenAI service is currently unavailable."},
      {502, "[1,2]", "SERVICE_UNAVAILABLE", "OpenAI service is currently unavailable."},
      {503, "Service Unavailable", "SERVICE_UNAVAILABLE", "OpenAI service is currently unavailable."},
      {504, "", "SERVICE_UNAVAILABLE", "OpenAI service is currently unavailable."},
      {404, "", "UNKNOWN_ERROR", "Unexpected error occurred (Status: 404)"},
      {501, "", "UNKNOWN_ERROR", "Unexpected error occurred (Status: 501)"},
      {201, "", "UNKNOWN_ERROR", "Unexpected error occurred (Status: 201)"},
  };
  // One service takes all the rows, so a failed call must leave it fit for the next one.
  OpenAIChatService service(settings());
  for (const Case& c : cases) {
    standin().gateway().enqueue(standin::GatewayReply::raw(c.status, c.body));
    const auto e = failureOf([&] { return service.getChatResponse({}, {}, QStringLiteral("hi")); });
    const std::string label = std::to_string(c.status) + " " + c.body;
    EXPECT_EQ(e.code(), c.code) << label;
    EXPECT_EQ(e.message(), c.message) << label;
    // The status is kept even when the code and message came from the body.
    EXPECT_EQ(e.statusCode(), c.status) << label;
  }
  EXPECT_EQ(OpenAIServiceError::fromStatusCode(503).toString(),
            "OpenAIServiceError: OpenAI service is currently unavailable. (Code: SERVICE_UNAVAILABLE, Status: 503)");
  // An error built without a status prints "null" in its place.
  EXPECT_EQ(OpenAIServiceError(QStringLiteral("m"), QStringLiteral("C")).toString(),
            "OpenAIServiceError: m (Code: C, Status: null)");
}

TEST_F(OpenAIChatServiceTest, UnreadableRepliesAreNetworkErrorsWithTheCallsPrefix) {
  struct Case {
    std::string body;
    const char* contains;
  };
  // These replies all arrive with status 200, so the failure comes from reading them: text that
  // isn't JSON, a tool call without its function, arguments given as an object and not as a
  // string, a fractional token count, and an array at the top level.
  const Case cases[] = {
      {"not json", "FormatException"},
      {R"({"choices":[{"message":{"content":"x","tool_calls":[{"id":"c1"}]}}]})",
       "OpenAI tool call must have function object"},
      {R"({"choices":[{"message":{"tool_calls":[{"id":"c1","function":{"name":"f","arguments":{}}}]}}]})",
       "TypeError"},
      {R"({"choices":[],"usage":{"prompt_tokens":1.5}})", "TypeError"},
      {"[]", "TypeError"},
  };
  OpenAIChatService service(settings());
  for (const Case& c : cases) {
    standin().gateway().enqueue(standin::GatewayReply::raw(200, c.body));
    auto e = failureOf([&] { return service.getChatResponse({}, {}, QStringLiteral("hi")); });
    EXPECT_EQ(e.code(), "NETWORK_ERROR") << c.body;
    // The 200 that did arrive is not reported, because a reply that can't be read counts as a
    // network error.
    EXPECT_FALSE(e.statusCode());
    EXPECT_TRUE(e.message().startsWith("Failed to get AI response: ")) << e.message().toStdString();
    EXPECT_TRUE(e.message().contains(QString::fromLatin1(c.contains))) << e.message().toStdString();
    // Queued again because the text call above has used up the first copy. The image call wraps
    // the same fault in a prefix of its own.
    standin().gateway().enqueue(standin::GatewayReply::raw(200, c.body));
    e = failureOf([&] { return service.getChatResponseWithImages({}, QByteArray("x"), QStringLiteral("png"), {}, {}); });
    EXPECT_TRUE(e.message().startsWith("Failed to get multi-modal AI response: ")) << e.message().toStdString();
  }
}

TEST_F(OpenAIChatServiceTest, RepliesWithoutChoicesAndToolCallsAreRead) {
  OpenAIChatService service(settings());
  // An empty choices list is a valid reply and not an error: the content is empty, the finish
  // reason unset, and the metadata holds only the keys the body had.
  standin().gateway().enqueue(standin::GatewayReply::raw(200, R"({"id":"r1","choices":[]})"));
  auto empty = runSync(service.getChatResponse({}, {}, QStringLiteral("hi")));
  EXPECT_EQ(empty->content(), "");
  EXPECT_FALSE(empty->finishReason());
  EXPECT_EQ(empty->metadata(), (Json{{"id", "r1"}}));

  // Covers three shapes of tool call. Arguments that don't parse are kept as text under "raw", and
  // a missing type becomes "function". Arguments that do parse become an object, and missing ones
  // an empty object. The null content reads as an empty string.
  standin().gateway().enqueue(standin::GatewayReply::raw(
      200, R"({"choices":[{"finish_reason":"tool_calls","message":{"content":null,"tool_calls":[)"
           R"({"id":"c1","function":{"name":"lookup","arguments":"not json"}},)"
           R"({"id":"c2","type":"function","function":{"name":"add","arguments":"{\"a\":1}"}},)"
           R"({"id":"c3","function":{"name":"none"}}]}}]})"));
  auto reply = runSync(service.getChatResponse({}, {}, QStringLiteral("hi")));
  EXPECT_EQ(reply->content(), "");
  EXPECT_EQ(reply->finishReason(), "tool_calls");
  const auto calls = reply->toolCalls();
  ASSERT_EQ(calls.size(), 3);
  EXPECT_EQ(calls[0]->arguments(), (Json{{"raw", "not json"}}));
  EXPECT_EQ(calls[0]->type(), "function");
  EXPECT_EQ(calls[1]->arguments(), (Json{{"a", 1}}));
  EXPECT_EQ(calls[2]->arguments(), Json::object());
  // Writing a call back out turns the arguments into a JSON string again, not a nested object,
  // matching the form in which they came.
  EXPECT_EQ(calls[1]->toJson().dump(), R"({"id":"c2","type":"function","function":{"name":"add","arguments":"{\"a\":1}"}})");
}

TEST_F(OpenAIChatServiceTest, VisionTimeOutBoundsTheWholeReply) {
  auto s = settings();
  s.visionTimeout = std::chrono::milliseconds(300);
  OpenAIChatService service(s);
  // The reply is held at the stand-in until it stops: a call that waited for it would not end.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/v1/chat/completions");
  const auto e = failureOf(
      [&] { return service.getChatResponseWithImages({}, QByteArray("x"), QStringLiteral("jpeg"), {}, {}); });
  // A time-out has no code of its own: it is wrapped like the other transport failures, and only
  // the message tells them apart.
  EXPECT_EQ(e.code(), "NETWORK_ERROR");
  EXPECT_EQ(e.message(), "Failed to get multi-modal AI response: TimeoutException: OpenAI request timed out");
}

TEST_F(OpenAIChatServiceTest, ACancelledCallStopsItsRequest) {
  OpenAIChatService service(settings());
  standin().injectFault(standin::FaultKind::Hold, "POST", "/v1/chat/completions");
  try {
    // The limit is set outside the service here, and the cancel signal is its only link to the
    // request, so the signal has to be passed on to getChatResponse. The TimeoutFailure then comes
    // out as it is, without the service's wrapping.
    runSync(withTimeLimit<std::shared_ptr<const AIResponse>>(
        [&](std::shared_ptr<CancelSignal> cancel) {
          return service.getChatResponse({}, {}, QStringLiteral("hi"), cancel);
        },
        std::chrono::milliseconds(200), QStringLiteral("limit passed")));
    FAIL() << "no time-out";
  } catch (const TimeoutFailure& e) {
    EXPECT_EQ(e.message(), "limit passed");
  }
}

TEST_F(OpenAIChatServiceTest, AnUnreachableGatewayIsANetworkError) {
  auto s = settings();
  // Nothing is expected to listen on this loopback port, so the connection fails before there is
  // any HTTP status to map.
  s.apiBaseUrl = QStringLiteral("http://127.0.0.1:1");
  OpenAIChatService service(s);
  const auto e = failureOf([&] { return service.getChatResponse({}, {}, QStringLiteral("hi")); });
  EXPECT_EQ(e.code(), "NETWORK_ERROR");
  EXPECT_TRUE(e.message().startsWith("Failed to get AI response: ")) << e.message().toStdString();
}

TEST_F(OpenAIChatServiceTest, TheStandinAnswersFromTheRequestWhenNothingIsScripted) {
  OpenAIChatService rewrite(settings());
  auto reply = runSync(rewrite.getChatResponse({}, QStringLiteral("Rewrite."), QStringLiteral("  the  roof leaks ")));
  EXPECT_EQ(reply->content(), "The roof leaks.");

  auto s = settings();
  s.usageTaskType = task_type::imageProcess;
  OpenAIChatService vision(s);
  auto analysis = runSync(vision.getChatResponseWithImages({}, QByteArray(30, 'x'), QStringLiteral("webp"), {},
                                                           QStringLiteral("analyse")));
  const Json answer = Json::parse(analysis->content().toStdString());
  EXPECT_EQ(answer["location"], "General");
  // The description repeats the type and size of the image received, which shows that all 30 bytes
  // survived the base64 encoding.
  EXPECT_NE(answer["description"].get<std::string>().find("image/webp photo of 30 bytes"), std::string::npos);

  s.usageTaskType = QStringLiteral("SOMETHING_ELSE");
  OpenAIChatService unknown(s);
  const auto e = failureOf([&] { return unknown.getChatResponse({}, {}, QStringLiteral("hi")); });
  EXPECT_EQ(e.statusCode(), 400);
  EXPECT_EQ(e.code(), "invalid_task_type");
}
