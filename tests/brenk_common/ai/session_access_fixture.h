#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <memory>
#include <optional>

#include "brenk_common/ai/interfaces/ai_service_access.h"
#include "brenk_common/api/http_client_wrapper.h"
#include "tests/brenk_common/api/scripted_token_source.h"
#include "tests/support/standin_fixture.h"

namespace gatewaytest {

// A signed-in session against the stand-in: tokens from a scripted source, the user id as set,
// prompts through a REST client.
class SessionAccessTest : public testsupport::StandinTest {
 protected:
  void SetUp() override {
    StandinTest::SetUp();
    token = signedToken();
    tokens = std::make_shared<testsupport::ScriptedTokenSource>();
    tokens->cached = {token};
    tokens->refreshed = {token};
    http = std::make_shared<brenk::HttpClientWrapper>(tokens, brenk::HttpClientWrapper::Options{});
    access = std::make_shared<brenk::SessionAIServiceAccess>(
        tokens,
        [this] {
          ++userIdReads;
          return userId;
        },
        http, baseUrl());
  }

  // The clients and the gateway's network objects go before the stand-in stops: an open
  // keep-alive connection would hold its shutdown for seconds.
  void TearDown() override {
    access.reset();
    http.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    StandinTest::TearDown();
  }

  std::vector<standin::RecordedRequest> gatewayRequests() {
    return standin().requests("POST", "/v1/chat/completions");
  }
  std::vector<standin::RecordedRequest> promptRequests(const std::string& name) {
    return standin().requests("GET", "/go-api/prompts/" + name);
  }
  // Stores a prompt the service answers for its name.
  void storePrompt(const brenk::Json& prompt) {
    standin().store().put("prompts", prompt["id"].get<std::string>(), prompt);
  }

  QString token;
  std::optional<QString> userId = QStringLiteral("user-7");
  int userIdReads = 0;  // how often a request asked who the user is
  std::shared_ptr<testsupport::ScriptedTokenSource> tokens;
  std::shared_ptr<brenk::HttpClientWrapper> http;
  std::shared_ptr<brenk::SessionAIServiceAccess> access;
};

}  // namespace gatewaytest
