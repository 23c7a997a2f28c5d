// Every verb of the REST client and the storage client against a server that misbehaves: each
// request ends in a clear error within its time-out, and a write arrives exactly once. The waits'
// time-outs are driven: when the server starts to hold an answer back, the armed limits expire at
// once, and the tests check which limits were armed rather than waiting them out.
#include <gtest/gtest.h>

#include <QScopeGuard>
#include <QSslConfiguration>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/platform/s3/s3_client.h"
#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/support/driven_reply_deadlines.h"
#include "tests/support/fault_server.h"
#include "tests/support/run_sync.h"

using namespace brenk;
using testsupport::DrivenReplyDeadlines;
using testsupport::Fault;
using testsupport::FaultServer;
using testsupport::runSync;

namespace {

constexpr std::chrono::milliseconds kTimeout{600};

const std::vector<Fault> kFaults = {Fault::CloseAfterRequest, Fault::Reset, Fault::HeadThenStall, Fault::ShortBody,
                                    Fault::CutChunks, Fault::SlowDrip};

bool endsInTimeout(Fault fault) { return fault == Fault::HeadThenStall || fault == Fault::SlowDrip; }

// A server whose held-back answers end the client's armed waits as they begin.
std::unique_ptr<FaultServer> stallingServer(Fault fault, DrivenReplyDeadlines& deadlines) {
  auto server = std::make_unique<FaultServer>(fault);
  server->onStall([&deadlines] { deadlines.expireAll(); });
  return server;
}

// Every wait was bounded by the configured time-out, and there were at most `attempts`.
void expectBoundedWaits(const DrivenReplyDeadlines& deadlines, std::size_t attempts) {
  const auto armed = deadlines.armed();
  EXPECT_GE(armed.size(), 1u);
  EXPECT_LE(armed.size(), attempts);
  for (const auto limit : armed) EXPECT_EQ(limit, kTimeout);
}

std::shared_ptr<HttpClientWrapper> faultClient(std::chrono::milliseconds timeout = kTimeout) {
  auto tokens = std::make_shared<testsupport::ScriptedTokenSource>();
  tokens->cached = {testsupport::tokenExpiringIn(3600)};
  HttpClientWrapper::Options options;
  options.defaultTimeout = timeout;
  options.multipartTimeout = timeout;
  options.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
  return std::make_shared<HttpClientWrapper>(tokens, std::move(options));
}

struct Verb {
  const char* name;
  bool write;  // sent once whatever happens after it left
  std::function<QCoro::Task<HttpResponse>(HttpClientWrapper&, const QString&)> send;
};

const std::vector<Verb>& verbs() {
  static const std::vector<Verb> all = {
      {"GET", false, [](HttpClientWrapper& c, const QString& u) { return c.get(u); }},
      {"POST", true, [](HttpClientWrapper& c, const QString& u) { return c.post(u, Json{{"total", 10}}); }},
      {"PUT", false, [](HttpClientWrapper& c, const QString& u) { return c.put(u, "replace", Json::object()); }},
      {"PATCH", true, [](HttpClientWrapper& c, const QString& u) { return c.patch(u, Json{{"total", 10}}); }},
      {"DELETE", false, [](HttpClientWrapper& c, const QString& u) { return c.del(u); }},
      {"multipart", true,
       [](HttpClientWrapper& c, const QString& u) {
         return c.multipartPost(u, {{"scope", "site"}}, [] {
           std::vector<MultipartFilePart> parts(1);
           parts[0].fieldName = "file";
           parts[0].fileName = "roof.jpg";
           parts[0].bytes = QByteArray(20000, 'x');
           return parts;
         });
       }},
  };
  return all;
}

TEST(HttpClientFaults, EveryVerbEndsInAClearErrorWithinItsTimeoutAndWritesArriveOnce) {
  for (const Fault fault : kFaults) {
    for (const Verb& verb : verbs()) {
      SCOPED_TRACE(std::string(testsupport::faultName(fault)) + " / " + verb.name);
      DrivenReplyDeadlines deadlines;
      const auto served = stallingServer(fault, deadlines);
      FaultServer& server = *served;
      auto client = faultClient();
      std::shared_ptr<const ApiError> error;
      try {
        runSync(verb.send(*client, server.url()), std::chrono::seconds(20));
      } catch (const ApiError& e) {
        error = e.clone();
      }
      ASSERT_TRUE(error) << "the request succeeded";
      EXPECT_EQ(error->errorTypeName(), "NetworkError") << error->toString().toStdString();
      EXPECT_EQ(error->code(), endsInTimeout(fault) ? "TIMEOUT" : "NETWORK_ERROR");
      // Three attempts at most, each bounded by the time-out (the server holds its answer, so an
      // attempt that ignored its limit would never end).
      expectBoundedWaits(deadlines, 3);
      if (verb.write) {
        EXPECT_EQ(server.arrivals(), 1);
        if (!endsInTimeout(fault)) {
          EXPECT_TRUE(error->message().contains("may have reached the service"));
        }
      } else {
        EXPECT_GE(server.arrivals(), 1);
      }
    }
  }
}

TEST(HttpClientFaults, StorageRequestsFailWithinTheirTimeoutAndNeverGiveACutOffObject) {
  for (const Fault fault : kFaults) {
    DrivenReplyDeadlines deadlines;
    const auto served = stallingServer(fault, deadlines);
    FaultServer& server = *served;
    S3Client::Settings settings;
    settings.endpoint = server.url(QStringLiteral("/s3"));
    settings.region = QStringLiteral("ap-southeast-2");
    settings.bucket = QStringLiteral("kestrova-files");
    settings.timeout = kTimeout;
    S3Client storage(settings, []() -> QCoro::Task<sigv4::Credentials> {
      co_return sigv4::Credentials{QStringLiteral("KEY"), QStringLiteral("SECRET"), {}};
    });
    const std::vector<std::pair<const char*, std::function<QCoro::Task<>()>>> calls = {
        {"GET", [&]() -> QCoro::Task<> { co_await storage.getObject(QStringLiteral("content/sha256/ab")); }},
        {"PUT", [&]() -> QCoro::Task<> { co_await storage.putObject(QStringLiteral("content/sha256/ab"), "bytes"); }},
        {"HEAD", [&]() -> QCoro::Task<> { co_await storage.headObject(QStringLiteral("content/sha256/ab")); }},
    };
    for (const auto& [name, call] : calls) {
      SCOPED_TRACE(std::string(testsupport::faultName(fault)) + " / " + name);
      // The head is the whole answer to a HEAD, so only the connection faults apply to it.
      if (std::string(name) == "HEAD" && fault != Fault::CloseAfterRequest && fault != Fault::Reset) continue;
      const std::size_t armedBefore = deadlines.armed().size();
      bool failed = false;
      try {
        runSync(call(), std::chrono::seconds(20));
      } catch (const SocketFailure&) {
        failed = !endsInTimeout(fault);
      } catch (const TimeoutFailure&) {
        failed = endsInTimeout(fault);
      }
      EXPECT_TRUE(failed);
      // One attempt, bounded by the time-out.
      const auto armed = deadlines.armed();
      ASSERT_EQ(armed.size(), armedBefore + 1);
      EXPECT_EQ(armed.back(), kTimeout);
    }
  }
}

// Outside the driven tests the program's own timers end a stalled wait.
TEST(HttpClientFaults, AStalledAnswerEndsOnTheRealTimer) {
  FaultServer server(Fault::HeadThenStall);
  auto tokens = std::make_shared<testsupport::ScriptedTokenSource>();
  tokens->cached = {testsupport::tokenExpiringIn(3600)};
  HttpClientWrapper::Options options;
  options.defaultTimeout = std::chrono::milliseconds(50);
  HttpClientWrapper client(tokens, std::move(options));
  try {
    runSync(client.get(server.url(), {}, RetryConfig::singleAttempt()), std::chrono::seconds(20));
    ADD_FAILURE() << "the request succeeded";
  } catch (const NetworkError& e) {
    EXPECT_EQ(e.code(), "TIMEOUT");
  }
  EXPECT_EQ(server.arrivals(), 1);
}

// Destroying the client ends what it still waits for, at once and for good: the exchange fails
// and is not tried again on the client that is going (its retries would run on freed members).
TEST(HttpClientFaults, AClientDestroyedWhileARequestWaitsEndsItWithoutTryingAgain) {
  DrivenReplyDeadlines deadlines;
  FaultServer server(Fault::HeadThenStall);
  bool stalled = false;
  server.onStall([&stalled] { stalled = true; });
  auto client = faultClient();
  const auto answer = testsupport::startTask(client->get(server.url()));
  ASSERT_TRUE(testsupport::waitUntil([&] { return stalled; }));
  client.reset();
  ASSERT_TRUE(testsupport::waitUntil([&] { return answer->done; }));
  EXPECT_TRUE(answer->error);
  EXPECT_EQ(deadlines.armed().size(), 1u) << "the request was tried again";
  EXPECT_EQ(server.arrivals(), 1);
}

using CutBodyCall = std::pair<const char*, std::function<QCoro::Task<HttpResponse>(HttpClientWrapper&, const QString&)>>;

const std::vector<CutBodyCall>& cutBodyCalls() {
  static const std::vector<CutBodyCall> all = {
      {"GET", [](HttpClientWrapper& c, const QString& u) { return c.get(u); }},
      {"PUT", [](HttpClientWrapper& c, const QString& u) { return c.put(u, "replace", Json::object()); }},
      {"DELETE", [](HttpClientWrapper& c, const QString& u) { return c.del(u); }},
      {"POST", [](HttpClientWrapper& c, const QString& u) { return c.post(u, Json{{"total", 10}}); }},
  };
  return all;
}

constexpr int kCutRepeats = 40;
// A cut answer ends in a network error long before this; a loaded machine may take more than
// kTimeout for a TLS handshake, which would end the request in a time-out instead.
constexpr std::chrono::milliseconds kCutAnswerTimeout{10000};

// Sends `call` to the server `kCutRepeats` times on one client; gives how often it was answered.
int cutAnswersTaken(const CutBodyCall& call, FaultServer& server) {
  auto client = faultClient(kCutAnswerTimeout);
  int answered = 0;
  for (int i = 0; i < kCutRepeats; ++i) {
    try {
      runSync(call.second(*client, server.url()), std::chrono::seconds(20));
      ++answered;
    } catch (const NetworkError& e) {
      EXPECT_EQ(e.code(), "NETWORK_ERROR");
    }
  }
  EXPECT_GE(server.arrivals(), kCutRepeats);
  return answered;
}

// A cut answer arrives quickly and on a connection the client keeps for the next request, so a
// race inside the toolkit could pass it off as whole now and then: repeated, never once.
TEST(HttpClientFaults, ACutBodyIsNeverTakenAsAnAnswerHoweverOftenItComes) {
  for (const Fault fault : {Fault::ShortBody, Fault::CutChunks}) {
    for (const CutBodyCall& call : cutBodyCalls()) {
      SCOPED_TRACE(std::string(testsupport::faultName(fault)) + " / " + call.first);
      FaultServer server(fault);
      EXPECT_EQ(cutAnswersTaken(call, server), 0);
    }
    SCOPED_TRACE(std::string(testsupport::faultName(fault)) + " / storage PUT");
    FaultServer server(fault);
    S3Client::Settings settings;
    settings.endpoint = server.url(QStringLiteral("/s3"));
    settings.region = QStringLiteral("ap-southeast-2");
    settings.bucket = QStringLiteral("kestrova-files");
    settings.timeout = kCutAnswerTimeout;
    S3Client storage(settings, []() -> QCoro::Task<sigv4::Credentials> {
      co_return sigv4::Credentials{QStringLiteral("KEY"), QStringLiteral("SECRET"), {}};
    });
    int stored = 0;
    for (int i = 0; i < kCutRepeats; ++i) {
      try {
        runSync(storage.putObject(QStringLiteral("content/sha256/ab"), "bytes"), std::chrono::seconds(20));
        ++stored;
      } catch (const SocketFailure&) {
      }
    }
    EXPECT_EQ(stored, 0);
  }
}

// Over plain HTTP a text body has no end of its own to check, so only the framing tells: one whose
// chunked encoding did not end, or shorter than its Content-Length, is refused however often it
// comes.
TEST(HttpClientFaults, OverPlainHttpACutTextBodyIsRefused) {
  for (const Fault fault : {Fault::CutChunks, Fault::ShortBody}) {
    for (const CutBodyCall& call : cutBodyCalls()) {
      SCOPED_TRACE(std::string(testsupport::faultName(fault)) + " / " + call.first);
      FaultServer server(fault, "text/plain");
      EXPECT_EQ(cutAnswersTaken(call, server), 0);
    }
  }
}

// Over HTTPS, as the service is reached, a chunked text body whose connection closed before its
// last chunk is refused as well.
TEST(HttpClientFaults, OverHttpsACutChunkedTextBodyIsRefused) {
  const auto certificate = testsupport::makeLoopbackCertificate();
  if (!certificate) GTEST_SKIP() << "no openssl tool to make the server's certificate with";
  const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
  QSslConfiguration trusting = before;
  trusting.addCaCertificate(certificate->certificate);
  QSslConfiguration::setDefaultConfiguration(trusting);
  const auto restore = qScopeGuard([&before] { QSslConfiguration::setDefaultConfiguration(before); });
  for (const CutBodyCall& call : cutBodyCalls()) {
    SCOPED_TRACE(call.first);
    FaultServer server(Fault::CutChunks, "text/plain", certificate);
    EXPECT_EQ(cutAnswersTaken(call, server), 0);
  }
}

}  // namespace
