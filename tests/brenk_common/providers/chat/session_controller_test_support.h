#pragma once

#include <QList>
#include <QStringList>
#include <atomic>
#include <memory>
#include <string>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/chat/go_agent_session_controller.h"
#include "brenk_common/providers/provider_container.h"
#include "tests/brenk_common/services/chat/agent_test_support.h"
#include "tests/support/run_sync.h"
#include "tools/standin/standin_server.h"

namespace agenttest {

// An adapter with fixed parameters that records what the controller asks of it.
class RecordingChatAdapter : public brenk::ChatDomainAdapter {
 public:
  explicit RecordingChatAdapter(QString key, brenk::ChatSessionParams params = {})
      : key_(std::move(key)), params_(std::move(params)) {}
  QString sessionKey() const override { return key_; }
  brenk::ChatSessionParams sessionParams() const override { return params_; }
  // The uids are noted first and the base class then builds the metadata, so the tests see the
  // default result and also learn whether the adapter was asked at all.
  brenk::Json buildMessageMetadata(brenk::ProviderContainer& container, const brenk::ChatMessageDraft& draft) override {
    drafts.append(draft.attachmentUids);
    return ChatDomainAdapter::buildMessageMetadata(container, draft);
  }
  void onToolCompleted(brenk::ProviderContainer&, const QString& toolName) override { completedTools.append(toolName); }
  // Without a value the adapter offers no fingerprint. Otherwise the function shares the integer
  // and reads it when it runs, so a number written between two polls shows in the next one.
  std::optional<brenk::ChatFingerprintFunction> fingerprint() const override {
    if (!fingerprintValue) return std::nullopt;
    std::shared_ptr<int> value = fingerprintValue;
    return brenk::ChatFingerprintFunction(
        [value](brenk::ProviderContainer&) -> QCoro::Task<brenk::ChatFingerprint> {
          co_return brenk::ChatFingerprint::of(*value, QString::number(*value));
        });
  }
  void onFingerprintChanged(brenk::ProviderContainer&) override { ++fingerprintChanges; }

  QList<QStringList> drafts;
  QStringList completedTools;
  std::shared_ptr<int> fingerprintValue;  // none: no fingerprint
  int fingerprintChanges = 0;

 private:
  QString key_;
  brenk::ChatSessionParams params_;
};

// A session controller of key "a-1" against the stand-in's agent, with its waits scaled down.
class SessionControllerTest : public AgentTest {
 protected:
  void SetUp() override {
    AgentTest::SetUp();
    container = std::make_unique<brenk::ProviderContainer>();
    brenk::ChatSessionParams params;
    params.assessmentUid = QStringLiteral("a-1");
    params.assessmentCategory = QStringLiteral("damage");
    adapter = std::make_shared<RecordingChatAdapter>(QStringLiteral("a-1"), params);
  }
  void TearDown() override {
    controller.reset();
    container.reset();
    AgentTest::TearDown();
  }

  // Waits are cut to tens of milliseconds to keep the tests short. The clock is read here, when
  // the controller is built, so a later change of the member has no effect on it.
  brenk::GoAgentSessionTimings timings() const {
    brenk::GoAgentSessionTimings t;
    t.workerStatusPoll = std::chrono::milliseconds(40);
    t.fingerprintPoll = std::chrono::milliseconds(50);
    t.reconnectSettle = std::chrono::milliseconds(30);
    t.stream.reconnectBase = std::chrono::milliseconds(50);
    t.stream.reconnectMax = std::chrono::milliseconds(200);
    t.clock = clock;
    return t;
  }
  void makeController(bool registerAdapter = true) {
    // Registration comes before the controller is built; a test that passes false gets a
    // controller whose key has no adapter.
    if (registerAdapter) container->read(brenk::chatAdapterRegistryProvider)->registerAdapter(QStringLiteral("a-1"), adapter);
    controller = std::make_unique<brenk::GoAgentSessionController>(
        *container, QStringLiteral("a-1"),
        [client = http]() -> QCoro::Task<std::shared_ptr<brenk::HttpClientWrapper>> { co_return client; }, timings());
  }
  // A controller whose session is created and whose stream is connected with a worker.
  void startReadySession() {
    makeController();
    testsupport::runSync(controller->initSession());
    // initSession() may return before the worker is known and the first snapshot is in. Waiting
    // for both keeps late changes out of the test that follows.
    ASSERT_TRUE(testsupport::waitUntil([&] { return state().phase == brenk::GoAgentSessionPhase::ready && state().stateLoaded; }));
  }
  // Sessions the stand-in creates get these fields on top of its own.
  void scriptSessionCreation(brenk::Json fields) {
    // The handler owns the counter, which is raised before use: the first session is "scripted-1",
    // the second "scripted-2".
    auto counter = std::make_shared<std::atomic<int>>(0);
    standin().overrideRoute("POST", "/go-api/agent/sessions", [this, fields, counter](const auto&, auto& res, const auto&) {
      const std::string id = "scripted-" + std::to_string(++*counter);
      brenk::Json doc{{"session_id", id},
                      {"agent_type", "build"},
                      {"created_at", "2026-01-02T03:04:05.000Z"},
                      {"expires_at", "2099-01-03T03:04:05.000Z"},
                      {"worker_connected", true},
                      {"message_count", 0}};
      // Fields of the test replace defaults of the same name, such as a worker_connected of false,
      // and add the others.
      for (auto it = fields.begin(); it != fields.end(); ++it) doc[it.key()] = it.value();
      standin().store().put("agent-sessions", id, doc);
      standin::StandinServer::sendJson(res, 201, doc);
    });
  }

  const brenk::GoAgentSessionState& state() const { return controller->state(); }
  std::string sessionId() const { return state().session->sessionId.toStdString(); }
  std::string streamKey() const { return standin::AgentScript::sessionStreamKey(sessionId()); }
  // The tail follows the session's path: "" stands for the session itself, "/messages" for its
  // messages.
  std::vector<standin::RecordedRequest> sessionRequests(const std::string& method, const std::string& tail) {
    return standin().requests(method, "/go-api/agent/sessions/" + sessionId() + tail);
  }

  // Not owned: a fixture that sets it must keep the clock alive as long as the controller. Left
  // null, the polls run in real time.
  const brenk::Clock* clock = nullptr;
  std::unique_ptr<brenk::ProviderContainer> container;
  std::shared_ptr<RecordingChatAdapter> adapter;
  std::unique_ptr<brenk::GoAgentSessionController> controller;
};

}  // namespace agenttest
