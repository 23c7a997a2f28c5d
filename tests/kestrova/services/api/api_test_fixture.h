#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/error/errors.h"
#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"

namespace testsupport {

// A request a client sends, as the service receives it.
struct SentRequest {
  std::string method;
  std::string target;  // path (still encoded) and query
  std::string body;    // exact text; "" for none
};

// One call of a client and the request it must send.
struct SentCase {
  std::function<QCoro::Task<>()> call;
  SentRequest sent;
};

// A typed client's test: the stand-in in-process and one wrapper pointed at it, signed in as
// "user-1", with the waits between attempts skipped.
class ApiClientTest : public StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    tokens_->cached = {signedToken(3600, "user-1")};
    tokens_->refreshed = {signedToken(3600, "user-1")};
    brenk::HttpClientWrapper::Options options;
    options.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    http_ = std::make_shared<brenk::HttpClientWrapper>(tokens_, std::move(options));
  }

  // The wrapper (and its open connections) goes before the stand-in stops; a connection kept
  // open would hold the stand-in's shutdown until the connection times out.
  void TearDown() override {
    http_.reset();
    StandinTest::TearDown();
  }

  template <typename Api>
  Api api() {
    return Api(http_, baseUrl());
  }

  template <typename T>
  T run(QCoro::Task<T> task) {
    return runSync(std::move(task), std::chrono::seconds(20));
  }
  // The text form of the failure the task ends with, or "" when it succeeds.
  template <typename T>
  QString failure(QCoro::Task<T> task) {
    try {
      runSync(std::move(task), std::chrono::seconds(20));
    } catch (...) {
      return brenk::errorText(std::current_exception());
    }
    return {};
  }

  // Answers `method path` (a regex) with this status and raw body, every time.
  void answer(const std::string& method, const std::string& pathRegex, int status, std::string body,
              std::string contentType = "application/json") {
    standin().overrideRoute(method, pathRegex,
                            [status, body, contentType](const standin::Request&, standin::Response& res,
                                                        const standin::Params&) {
                              res.status = status;
                              if (!body.empty()) res.set_content(body, contentType);
                            });
  }

  // The one request sent since the last clear (fails the test unless exactly one was sent).
  standin::RecordedRequest only() {
    const auto sent = standin().requests();
    EXPECT_EQ(sent.size(), 1u);
    return sent.empty() ? standin::RecordedRequest{} : sent.back();
  }

  // Runs each call on its own and checks the one request it sent: method, target and exact body.
  void expectSent(const std::vector<SentCase>& cases) {
    for (const auto& c : cases) {
      standin().clearRequests();
      run(c.call());
      const auto r = only();
      EXPECT_EQ(r.method, c.sent.method) << c.sent.target;
      EXPECT_EQ(r.target, c.sent.target);
      EXPECT_EQ(r.body, c.sent.body) << c.sent.target;
    }
  }

  std::shared_ptr<ScriptedTokenSource> tokens_ = std::make_shared<ScriptedTokenSource>();
  std::shared_ptr<brenk::HttpClientWrapper> http_;
};

// Awaits a task for its request only; its result or failure is not looked at.
template <typename T>
QCoro::Task<> ignoringResult(QCoro::Task<T> task) {
  try {
    co_await std::move(task);
  } catch (...) {
  }
}

}  // namespace testsupport
