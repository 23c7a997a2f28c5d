#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "brenk_common/api/http_client_wrapper.h"
#include "brenk_common/config.h"
#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/support/run_sync.h"
#include "tests/support/standin_fixture.h"
#include "tools/standin/agent_script.h"

namespace agenttest {

// The agent service of the stand-in reached through a signed-in client of "user-1", with the
// test's log buffer. Sessions are stored as the stand-in keeps them.
class AgentTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    brenk::Config::applyOverrides(brenk::Json{{"apiBaseUrl", baseUrl().toStdString()}});
    standin().agent().setStepDelay(std::chrono::milliseconds(5));
    standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
    http = clientFor("user-1");
    logs = std::make_unique<testsupport::ScopedLogBuffer>();
  }
  void TearDown() override {
    // A poll or send still running when its holder went keeps its client (and the client's
    // kept-alive connection, which holds the stand-in's stop for 5 s) until its reply arrives:
    // let it end here rather than in a later test.
    http.reset();
    testsupport::waitUntil(
        [&] {
          QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
          return std::all_of(clients.begin(), clients.end(),
                             [](const std::weak_ptr<brenk::HttpClientWrapper>& c) { return c.expired(); });
        },
        std::chrono::seconds(5));
    logs.reset();
    brenk::Config::resetToBuildSettings();
    StandinTest::TearDown();
  }

  // A client whose tokens name `subject`; waits between attempts are skipped.
  std::shared_ptr<brenk::HttpClientWrapper> clientFor(const QByteArray& subject) {
    auto tokens = std::make_shared<testsupport::ScriptedTokenSource>();
    tokens->cached = {signedToken(3600, subject.toStdString())};
    tokens->refreshed = {signedToken(3600, subject.toStdString(), "refreshed")};
    sources.push_back(tokens);
    brenk::HttpClientWrapper::Options options;
    options.sleeper = [](std::chrono::milliseconds) -> QCoro::Task<> { co_return; };
    auto client = std::make_shared<brenk::HttpClientWrapper>(tokens, std::move(options));
    clients.push_back(client);
    return client;
  }

  // A session of `owner`, optionally on an assessment.
  void storeSession(const std::string& id, const std::string& owner = "user-1", const std::string& assessment = {}) {
    brenk::Json doc{{"session_id", id},
                    {"agent_type", "build"},
                    {"user_uid", owner},
                    {"created_at", "2026-01-02T03:04:05.000Z"},
                    {"expires_at", "2026-01-03T03:04:05.000Z"},
                    {"worker_connected", true}};
    if (!assessment.empty()) doc["assessment_uid"] = assessment;
    standin().store().put("agent-sessions", id, doc);
  }
  // `user` gets a role on `assessment`.
  void giveRole(const std::string& user, const std::string& assessment) {
    standin().store().put("assessment-user-roles", "role-" + user + "-" + assessment,
                          brenk::Json{{"id", "role-" + user + "-" + assessment},
                                      {"user", {{"id", user}}},
                                      {"assessment", {{"id", assessment}}},
                                      {"role", "EDITOR"}});
  }

  std::vector<brenk::Json> logged(const std::string& message) const {
    std::vector<brenk::Json> out;
    for (const brenk::Json& r : (*logs)->bufferedRecords()) {
      if (r.value("message", std::string()) == message) out.push_back(r);
    }
    return out;
  }
  // Reports of failed calls of `url` to the central error handler.
  int reports(const std::string& url) const {
    int n = 0;
    for (const brenk::Json& r : (*logs)->bufferedRecords()) {
      n += r.value("context", std::string()) == "API Error: " + url && r.value("errorType", std::string()) == "API";
    }
    return n;
  }
  int allReports() const {
    int n = 0;
    for (const brenk::Json& r : (*logs)->bufferedRecords()) {
      n += r.value("context", std::string()).rfind("API Error: ", 0) == 0;
    }
    return n;
  }
  std::string agentUrl(const std::string& tail) const { return baseUrl().toStdString() + "/go-api/agent" + tail; }

  std::shared_ptr<brenk::HttpClientWrapper> http;
  std::vector<std::weak_ptr<brenk::HttpClientWrapper>> clients;  // every client made by clientFor
  std::vector<std::shared_ptr<testsupport::ScriptedTokenSource>> sources;
  std::unique_ptr<testsupport::ScopedLogBuffer> logs;
};

}  // namespace agenttest
