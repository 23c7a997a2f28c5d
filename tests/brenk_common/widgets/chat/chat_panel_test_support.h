#pragma once

#include <QApplication>
#include <QDir>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "brenk_common/providers/chat/go_agent_session_providers.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/theme/app_theme.h"
#include "brenk_common/widgets/chat/chat_conversation_view.h"
#include "brenk_common/widgets/chat/chat_input_bar.h"
#include "brenk_common/widgets/chat/chat_message_views.h"
#include "brenk_common/widgets/chat/floating_chat_panel.h"
#include "brenk_common/widgets/theme_manager.h"
#include "tests/brenk_common/logging/log_test_support.h"
#include "tests/brenk_common/providers/session_test_support.h"
#include "tools/standin/agent_script.h"

namespace chattest {

// A host's adapter that keeps what the panel tells the user.
class PanelTestAdapter : public brenk::ChatDomainAdapter {
 public:
  QString sessionKey() const override { return QStringLiteral("a-1"); }
  brenk::ChatSessionParams sessionParams() const override { return {}; }
  void notify(QWidget*, brenk::ChatNotifyLevel level, const QString& message) override {
    notes.append({level, message});
  }
  bool supportsSpeechInput() const override { return false; }
  std::optional<brenk::ChatAttachmentPicker> pickAndUploadAttachments() const override {
    if (picked.isEmpty()) return std::nullopt;
    const QList<brenk::ChatAttachment> files = picked;
    return brenk::ChatAttachmentPicker(
        [files](QWidget*, brenk::ProviderContainer&) -> QCoro::Task<QList<brenk::ChatAttachment>> { co_return files; });
  }
  std::shared_ptr<brenk::ChatPeerSessionsSource> peerSessions(brenk::ProviderContainer&) override { return peers; }

  QList<std::pair<brenk::ChatNotifyLevel, QString>> notes;
  QList<brenk::ChatAttachment> picked;  // empty: no attach button
  std::shared_ptr<brenk::ChatPeerSessionsSource> peers;
};

// The signed-in user's session against the stand-in's agent with a panel in a host area.
class ChatPanelTest : public testsupport::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    logs = std::make_unique<testsupport::ScopedLogBuffer>();
    standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
    // Without heartbeats a stream is silent between events: its silence limit (a minute) is put
    // beyond any test, or a slow test would see the stream dropped and the reconnection banner
    // take its room above the conversation.
    brenk::GoAgentSessionTimings timings;
    timings.stream.heartbeatTimeout = std::chrono::hours(1);
    container().set(brenk::goAgentSessionTimingsProvider, timings);
    standin().agent().setStepDelay(std::chrono::milliseconds(15));
    addPoolUser(kAnn, {{"given_name", "Ann"}});
    addServiceUser("u-ann", kAnn);
    signIn(kAnn);
    applyTheme(brenk::Brightness::light);
    adapter = std::make_shared<PanelTestAdapter>();
  }
  void TearDown() override {
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    logs.reset();
    SessionTest::TearDown();
  }
  static void applyTheme(brenk::Brightness brightness) {
    brenk::ThemeManager::instance().apply(brenk::AppTheme::build(std::nullopt, brightness, brenk::AppStyle::material));
  }

  // A host area of `size` holding one panel; embedded panels fill it.
  brenk::FloatingChatPanel* openPanel(QSize size, bool embedded, QString key = QStringLiteral("a-1")) {
    host = std::make_unique<QWidget>();
    host->resize(size);
    if (embedded) new QVBoxLayout(host.get());
    brenk::FloatingChatPanel::Options options;
    options.sessionKey = std::move(key);
    options.adapter = adapter;
    options.availableSize = size;
    options.embedded = embedded;
    panel = new brenk::FloatingChatPanel(container(), options, host.get());
    if (embedded) {
      host->layout()->setContentsMargins(0, 0, 0, 0);
      host->layout()->addWidget(panel);
    }
    host->show();
    return panel;
  }
  // Waits until the panel's session is ready with its worker.
  bool waitReady() {
    return testsupport::waitUntil([&] {
      const brenk::GoAgentSessionState s = panel->sessionState();
      return s.phase == brenk::GoAgentSessionPhase::ready && s.stateLoaded && panel->mirror().isConnected &&
             panel->mirror().workerConnected;
    });
  }
  std::string sessionId() const { return panel->sessionState().session->sessionId.toStdString(); }
  std::vector<standin::RecordedRequest> sessionRequests(const std::string& method, const std::string& tail) {
    return standin().requests(method, "/go-api/agent/sessions/" + sessionId() + tail);
  }
  // A state diff that is newer than everything the session has seen.
  void pushState(brenk::Json diff) {
    const qint64 version = panel->sessionState().stateVersion + 1;
    standin().agent().pushEvent(sessionId(), "state_changed",
                                brenk::Json{{"content", std::to_string(version)}, {"state_diff", std::move(diff)}});
    testsupport::waitUntil([&] { return panel->sessionState().stateVersion >= version; });
    settle();
  }
  static void settle() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      testsupport::nextTurn();
    }
  }
  // Writes a picture of the host when KESTROVA_SCREENSHOT_DIR names a folder.
  void screenshot(const QString& name) {
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    host->grab().save(QDir(dir).filePath(name + QStringLiteral(".png")));
  }

  // Log records whose message starts with `prefix`.
  std::vector<brenk::Json> logsWith(const std::string& prefix) const {
    std::vector<brenk::Json> out;
    for (const brenk::Json& r : (*logs)->bufferedRecords()) {
      if (r.value("message", std::string()).rfind(prefix, 0) == 0) out.push_back(r);
    }
    return out;
  }

  std::unique_ptr<testsupport::ScopedLogBuffer> logs;
  std::shared_ptr<PanelTestAdapter> adapter;
  std::unique_ptr<QWidget> host;
  brenk::FloatingChatPanel* panel = nullptr;
};

}  // namespace chattest
