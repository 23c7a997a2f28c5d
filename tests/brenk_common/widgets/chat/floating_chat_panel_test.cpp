#include <mutex>
#include <condition_variable>
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "brenk_common/text/safe_text_document.h"
#include "brenk_common/widgets/overlay_dialog.h"
#include "tests/brenk_common/widgets/chat/chat_panel_test_support.h"

using namespace brenk;
using chattest::ChatPanelTest;
using testsupport::waitUntil;

namespace {

// Comparing parsed JSON leaves key order and spacing out of the checks.
Json bodyOf(const standin::RecordedRequest& r) { return Json::parse(r.body); }

// What the conversation showed at one refresh.
struct ConversationFrame {
  bool thinking = false;
  bool streaming = false;
  int assistantBubbles = 0;
};

TEST_F(ChatPanelTest, AMessageTypedIntoTheEmbeddedPanelRunsATurnToItsAnswer) {
  openPanel({700, 800}, true);
  ASSERT_TRUE(waitReady());
  settle();
  EXPECT_TRUE(panel->conversation()->showsEmptyState());
  EXPECT_EQ(panel->inputBar()->hintText(), QStringLiteral("Ask a question..."));
  EXPECT_FALSE(panel->header()->clearButton()) << "embedded panels have no clear button";

  std::vector<ConversationFrame> frames;
  // The reply's last state waits at the stand-in until the panel has shown the streaming text,
  // so a busy machine that reads several events in one turn still shows each phase.
  struct StreamShown {
    std::mutex mutex;
    std::condition_variable changed;
    bool shown = false;
  };
  // Both lambdas hold a share, so the mutex and the flag live as long as either of them can still
  // run.
  auto streamShown = std::make_shared<StreamShown>();
  standin().agent().setStepHook([streamShown](size_t, const standin::AgentTurnStep& step) {
    // The last step is known by its content, a state diff that carries messages; other steps pass
    // through without waiting.
    const bool last = step.event == "state_changed" && step.data.contains("state_diff") &&
                      step.data["state_diff"].contains("messages");
    if (!last) return;
    std::unique_lock lock(streamShown->mutex);
    // The predicate covers a flag set before the wait began and spurious wake-ups. After 10 s the
    // step goes out anyway, so a panel that never streams fails the order checks below instead of
    // hanging the test.
    streamShown->changed.wait_for(lock, std::chrono::seconds(10), [&] { return streamShown->shown; });
  });
  QObject::connect(panel, &FloatingChatPanel::refreshed, panel, [&, streamShown] {
    ConversationFrame f;
    f.thinking = panel->conversation()->thinkingIndicator() != nullptr;
    f.streaming = panel->conversation()->streamingMessage()->isVisible();
    for (auto* b : panel->conversation()->bubbles()) f.assistantBubbles += b->message().role == QLatin1String("assistant");
    frames.push_back(f);
    if (f.streaming) {
      std::lock_guard lock(streamShown->mutex);
      streamShown->shown = true;
      streamShown->changed.notify_all();
    }
  });
  ChatInputField* field = panel->inputBar()->field();
  field->setFocus();
  QTest::keyClicks(field, QStringLiteral("hello"));
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->toPlainText(), QString()) << "the field empties at once and keeps no line break";
  ASSERT_TRUE(waitUntil([&] { return sessionRequests("POST", "/messages").size() == 1; }));
  EXPECT_EQ(bodyOf(sessionRequests("POST", "/messages")[0]), (Json{{"content", "hello"}, {"agent", "build"}}));

  ASSERT_TRUE(waitUntil([&] {
    const GoAgentSessionState s = panel->sessionState();
    // Two messages are the question and its answer; checking only isProcessing could pass before
    // the turn has begun.
    return !s.isProcessing && s.messages.size() == 2;
  }));
  settle();
  const auto firstOf = [&](auto pred) {
    for (size_t i = 0; i < frames.size(); ++i) {
      if (pred(frames[i])) return static_cast<int>(i);
    }
    // -1 means no frame matched. Asserting thinking >= 0 below makes the two greater-than checks
    // reject -1 as well.
    return -1;
  };
  const int thinking = firstOf([](const ConversationFrame& f) { return f.thinking; });
  const int streaming = firstOf([](const ConversationFrame& f) { return f.streaming; });
  const int answered = firstOf([](const ConversationFrame& f) { return f.assistantBubbles == 1; });
  ASSERT_GE(thinking, 0);
  EXPECT_GT(streaming, thinking);
  EXPECT_GT(answered, streaming);
  const QList<ChatMessageBubble*> bubbles = panel->conversation()->bubbles();
  ASSERT_EQ(bubbles.size(), 2);
  EXPECT_EQ(bubbles[0]->message().content, QStringLiteral("hello"));
  EXPECT_TRUE(bubbles[1]->message().content.startsWith(QStringLiteral("You asked about \"hello\"")));
  EXPECT_EQ(bubbles[1]->objectName(), QStringLiteral("chat_message_") + bubbles[1]->message().id);
  EXPECT_FALSE(panel->conversation()->thinkingIndicator());
  EXPECT_FALSE(panel->conversation()->streamingMessage()->isVisible());
  EXPECT_FALSE(panel->mirror().isProcessing);
  EXPECT_TRUE(panel->inputBar()->sendButton()->isVisible());
  standin().agent().setStepHook({});
}

TEST_F(ChatPanelTest, StopDuringATurnSendsCancelAndAPermissionCardDenies) {
  openPanel({700, 800}, true);
  ASSERT_TRUE(waitReady());
  // Thinking arrives at once and completion only after 20 s, so the turn is still open for the
  // checks and for Stop.
  standin().agent().enqueueTurn({{"thinking", Json{{"content", "Looking"}}, std::chrono::milliseconds(0)},
                                 {"complete", Json{{"finish_reason", "stop"}}, std::chrono::milliseconds(20000)}});
  QTest::keyClicks(panel->inputBar()->field(), QStringLiteral("take your time"));
  QTest::keyClick(panel->inputBar()->field(), Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return panel->sessionState().isProcessing; }));
  settle();
  EXPECT_TRUE(panel->inputBar()->stopButton()->isVisible());
  EXPECT_FALSE(panel->inputBar()->queueButton()->isVisible()) << "no Queue message while the field is empty";
  EXPECT_EQ(panel->inputBar()->hintText(), QStringLiteral("Type to queue next message..."));
  QTest::keyClicks(panel->inputBar()->field(), QStringLiteral("next"));
  EXPECT_TRUE(panel->inputBar()->queueButton()->isVisible());
  panel->inputBar()->field()->clear();
  // A busy turn must have its watchdog; without this check the later one for its removal would
  // prove nothing.
  ASSERT_TRUE(panel->processingWatchdog());

  panel->inputBar()->stopButton()->click();
  ASSERT_TRUE(waitUntil([&] { return !sessionRequests("POST", "/command").empty(); }));
  EXPECT_EQ(bodyOf(sessionRequests("POST", "/command")[0]), (Json{{"command", "cancel"}}));
  // The session may report idle before the cancel request returns; Stop's own end forgets the
  // watchdog, which the session going idle alone never does.
  EXPECT_TRUE(waitUntil([&] { return !panel->mirror().isProcessing && !panel->processingWatchdog(); }))
      << "Stop forgets the watchdog";

  // A question shows once the conversation has a message.
  pushState({{"messages", Json::array({Json{{"role", "user"}, {"content", "take your time"}}})}});
  standin().agent().pushEvent(sessionId(), "permission_request",
                              Json{{"permission", {{"id", "perm-1"}, {"kind", "bash"}, {"data", {{"command", "rm -rf build"}}}}}});
  ASSERT_TRUE(waitUntil([&] { return panel->sessionState().pendingQuestion.has_value(); }));
  ASSERT_TRUE(waitUntil([&] { return panel->conversation()->questionCard() != nullptr; }));
  settle();
  QStringList options;
  QPushButton* deny = nullptr;
  // deny stays null when no button has that label, and the assertion below stops the test before
  // it is used.
  for (auto* b : panel->conversation()->questionCard()->findChildren<QPushButton*>(QStringLiteral("chatQuestionOption"))) {
    options << b->text();
    if (b->text() == QStringLiteral("Deny")) deny = b;
  }
  EXPECT_EQ(options, (QStringList{"Approve", "Deny"}));
  EXPECT_EQ(panel->inputBar()->hintText(), QStringLiteral("Please answer the question above..."));
  EXPECT_FALSE(panel->inputBar()->field()->isEnabled());
  ASSERT_TRUE(deny);
  deny->click();
  ASSERT_TRUE(waitUntil([&] { return !sessionRequests("POST", "/permission").empty(); }));
  const Json decision = bodyOf(sessionRequests("POST", "/permission")[0]);
  EXPECT_EQ(decision["decision"], "deny");
  EXPECT_EQ(decision["id"], "perm-1");
}

// The shape of pending_question picks the form: options give buttons, options with multi_select
// give chips, and no options give the text field.
TEST_F(ChatPanelTest, QuestionCardsInTheirThreeForms) {
  openPanel({700, 800}, true);
  ASSERT_TRUE(waitReady());
  const Json said = Json::array({Json{{"role", "user"}, {"content", "Which rooms?"}}});
  // One choice: a button per option.
  pushState({{"messages", said}, {"pending_question", {{"id", "q1"}, {"question", "Which room?"}, {"options", {"Kitchen", "Hall"}}}}});
  ASSERT_TRUE(panel->conversation()->questionCard());
  auto* hall = panel->conversation()->questionCard()->findChildren<QPushButton*>(QStringLiteral("chatQuestionOption")).at(1);
  EXPECT_EQ(hall->text(), QStringLiteral("Hall"));
  hall->click();
  // The answers add up over the whole test: the n-th answer is awaited as a count of n and read at
  // index n - 1.
  ASSERT_TRUE(waitUntil([&] { return sessionRequests("POST", "/answer").size() == 1; }));
  EXPECT_EQ(bodyOf(sessionRequests("POST", "/answer")[0])["answer"], "Hall");

  // Several choices: chips in the order chosen, then "Submit (n selected)".
  pushState({{"messages", said},
             {"pending_question", {{"id", "q2"}, {"question", "Which walls?"}, {"options", {"A", "B", "C"}}, {"multi_select", true}}}});
  ChatQuestionCard* card = panel->conversation()->questionCard();
  ASSERT_TRUE(card);
  EXPECT_FALSE(card->findChild<QPushButton*>(QStringLiteral("chatQuestionSubmit")));
  // Asks for the current card at each call instead of using the pointer above, so the lookup still
  // holds if a choice rebuilds the card. Null when no chip has the text.
  const auto chip = [&](const QString& text) -> QPushButton* {
    for (auto* b : panel->conversation()->questionCard()->findChildren<QPushButton*>(QStringLiteral("chatQuestionChip"))) {
      if (b->text() == text) return b;
    }
    return nullptr;
  };
  chip(QStringLiteral("B"))->click();
  chip(QStringLiteral("A"))->click();
  EXPECT_TRUE(chip(QStringLiteral("B"))->isChecked());
  auto* submit = panel->conversation()->questionCard()->findChild<QPushButton*>(QStringLiteral("chatQuestionSubmit"));
  ASSERT_TRUE(submit);
  EXPECT_EQ(submit->text(), QStringLiteral("Submit (2 selected)"));
  submit->click();
  ASSERT_TRUE(waitUntil([&] { return sessionRequests("POST", "/answer").size() == 2; }));
  // B was clicked before A, so the answer is "B, A" although the options list A first.
  EXPECT_EQ(bodyOf(sessionRequests("POST", "/answer")[1])["answer"], "B, A");
  EXPECT_TRUE(panel->conversation()->selectedOptions().isEmpty());

  // Free text: Enter keeps the text, the send button empties the field, blanks send nothing.
  pushState({{"messages", said}, {"pending_question", {{"id", "q3"}, {"question", "Anything else?"}}}});
  QLineEdit* answer = panel->conversation()->answerField();
  // isVisibleTo asks whether the field would show if the host did, so the result does not depend
  // on the host being on screen.
  ASSERT_TRUE(answer->isVisibleTo(host.get()));
  QTest::keyClicks(answer, QStringLiteral("   "));
  // Had the blanks been sent, they would be the third answer, and the check for "the porch" at
  // index 2 would fail.
  QTest::keyClick(answer, Qt::Key_Return);
  answer->clear();
  QTest::keyClicks(answer, QStringLiteral(" the porch "));
  QTest::keyClick(answer, Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return sessionRequests("POST", "/answer").size() == 3; }));
  EXPECT_EQ(bodyOf(sessionRequests("POST", "/answer")[2])["answer"], "the porch");
  EXPECT_EQ(answer->text(), QStringLiteral(" the porch "));
  pushState({{"messages", said}, {"pending_question", {{"id", "q4"}, {"question", "And the shed?"}}}});
  ASSERT_TRUE(panel->conversation()->questionCard());
  EXPECT_EQ(answer->text(), QStringLiteral(" the porch ")) << "one answer field for every question";
  panel->conversation()->questionCard()->findChild<QToolButton*>(QStringLiteral("chatAnswerSend"))->click();
  ASSERT_TRUE(waitUntil([&] { return sessionRequests("POST", "/answer").size() == 4; }));
  EXPECT_EQ(answer->text(), QString());
}

TEST_F(ChatPanelTest, PlanStripCollapsedExpandedAndItsDialog) {
  openPanel({700, 800}, true);
  ASSERT_TRUE(waitReady());
  ChatPlanStrip* strip = panel->inputBar()->planStrip();
  EXPECT_FALSE(strip->isVisible());
  pushState({{"messages", Json::array({Json{{"role", "user"}, {"content", "Plan the roof"}}})},
             {"plan", {{"id", "p"}, {"name", "Roof repair"}, {"status", "active"}, {"markdown", "## Steps\n\n1. Measure\n2. Quote"}}},
             {"todos", Json::array({Json{{"id", "1"}, {"content", "Measure"}, {"status", "completed"}},
                                    Json{{"id", "2"}, {"content", "Price the tiles"}, {"status", "in_progress"}},
                                    Json{{"id", "3"}, {"content", "Call the owner"}, {"status", "cancelled"}}})}});
  ASSERT_TRUE(strip->isVisible());
  EXPECT_EQ(strip->titleText(), QStringLiteral("Plan: Roof repair"));
  // One of three is completed. The cancelled task still counts in the total and keeps its row in
  // the expanded list.
  EXPECT_EQ(strip->countText(), QStringLiteral("1/3"));
  EXPECT_EQ(strip->currentTaskText(), QStringLiteral("Price the tiles"));
  strip->findChild<QPushButton*>(QStringLiteral("chatPlanStripHeader"))->click();
  EXPECT_TRUE(strip->isExpanded());
  EXPECT_EQ(strip->findChildren<QWidget*>(QStringLiteral("chatTodoRow")).size(), 3);
  EXPECT_EQ(strip->findChild<QLabel*>(QStringLiteral("chatPlanStatus"))->text(), QStringLiteral("active"));
  screenshot(QStringLiteral("chat_plan_strip_expanded"));

  // A new theme redraws the strip in its colours, once, keeping what it shows.
  const QString lightStyle = strip->styleSheet();
  // QPointer turns null when the button is destroyed, which is how the redraw is detected; a plain
  // pointer would dangle.
  QPointer<QToolButton> lightHeaderButton = panel->header()->findChild<QToolButton*>();
  ASSERT_TRUE(lightHeaderButton);
  applyTheme(brenk::Brightness::dark);
  settle();
  const QString darkStyle = strip->styleSheet();
  EXPECT_NE(darkStyle, lightStyle);
  // Widgets dropped with deleteLater() are destroyed only when their deferred delete is delivered;
  // ordinary event processing may leave it waiting, so it is forced here.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(lightHeaderButton) << "the header's icons are drawn again in the new theme";
  // Taken after the theme change, as the redraw may have replaced the label. The same pointer
  // after another settle() shows that the strip was not built again.
  QLabel* title = strip->findChild<QLabel*>(QStringLiteral("chatPlanStatus"));
  settle();
  EXPECT_EQ(strip->findChild<QLabel*>(QStringLiteral("chatPlanStatus")), title) << "no rebuild without a new theme";
  EXPECT_EQ(strip->countText(), QStringLiteral("1/3"));
  EXPECT_TRUE(strip->isExpanded());
  applyTheme(brenk::Brightness::light);
}

// The watchdog is run by hand: the fixture's clock is moved and runIfDue() tells whether the
// deadline has passed. When it has, the panel asks the service for its state and either extends
// the wait or clears the busy state.
TEST_F(ChatPanelTest, TheWatchdogReconcilesAfterFiveMinutesWithoutActivity) {
  openPanel({700, 800}, true);
  ASSERT_TRUE(waitReady());
  // The turn would finish only after 30 s of real time, which leaves the busy state standing while
  // the clock is moved.
  standin().agent().enqueueTurn({{"thinking", Json{{"content", "Looking"}}, std::chrono::milliseconds(0)},
                                 {"complete", Json{{"finish_reason", "stop"}}, std::chrono::milliseconds(30000)}});
  QTest::keyClicks(panel->inputBar()->field(), QStringLiteral("slow one"));
  QTest::keyClick(panel->inputBar()->field(), Qt::Key_Return);
  // A heartbeat gives the session a last stream event time; then the stream stays quiet.
  standin().agent().setHeartbeatInterval(std::chrono::milliseconds(50));
  ASSERT_TRUE(waitUntil([&] { return panel->sessionState().isProcessing && panel->sessionState().lastSseEventTime; }));
  // Left running, heartbeats would keep setting a newer event time and could move the deadline on.
  standin().agent().setHeartbeatInterval(std::chrono::milliseconds(0));
  settle();
  PeriodicTicker* watchdog = panel->processingWatchdog();
  ASSERT_TRUE(watchdog);

  // Stream activity moves the deadline: 200 s, an event, 200 s more is not yet due.
  clock_->advanceSeconds(200);
  pushState({{"status", "processing"}, {"agent_status", "thinking"}, {"streaming_text", ""}});
  // 400 s have gone by since the start but only 200 s since the event, which is under the 300 s
  // limit.
  clock_->advanceSeconds(200);
  EXPECT_FALSE(watchdog->runIfDue());

  // Still busy at the service: extended, the busy state stays.
  clock_->advanceSeconds(101);
  const size_t fetchesBefore = sessionRequests("GET", "/state").size();
  // 200 + 101 = 301 s since the last event, just past the limit.
  EXPECT_TRUE(watchdog->runIfDue());
  // The service's answer arrives after runIfDue() has returned, so the log line is what marks the
  // end of the check.
  ASSERT_TRUE(waitUntil([&] { return !logsWith("Backend still processing, extending timeout").empty(); }));
  EXPECT_GT(sessionRequests("GET", "/state").size(), fetchesBefore);
  EXPECT_TRUE(panel->mirror().isProcessing);
  // Asked of the panel again, since the earlier pointer may belong to a watchdog that the
  // extension replaced.
  ASSERT_TRUE(panel->processingWatchdog());
  EXPECT_TRUE(panel->processingWatchdog()->isActive());

  // Idle at the service (an older snapshot, so only the answer counts): the busy state is cleared.
  standin().overrideRoute("GET", "/go-api/agent/sessions/[^/]+/state", [](const auto&, auto& res, const auto&) {
    standin::StandinServer::sendJson(res, 200, standin::Json{{"version", 1}, {"status", "idle"}, {"agent_status", "idle"}});
  });
  // The extension started a new wait, so another 301 s make the watchdog due again.
  clock_->advanceSeconds(301);
  EXPECT_TRUE(panel->processingWatchdog()->runIfDue());
  ASSERT_TRUE(waitUntil([&] { return !panel->mirror().isProcessing; }));
  EXPECT_FALSE(logsWith("Processing timeout: clearing stuck state after reconciliation").empty());
}

// Two ways to fail, one result for the user: text and attachments stay or come back. A slash
// command is refused by the rule against attachments, an ordinary message by the service's 500.
TEST_F(ChatPanelTest, AFailedSendGivesTheTextAndAttachmentsBack) {
  adapter->picked = {ChatAttachment{QStringLiteral("img-1"), QStringLiteral("roof.jpg"), true}};
  openPanel({700, 800}, true);
  ASSERT_TRUE(waitReady());
  ChatInputBar* bar = panel->inputBar();
  ASSERT_TRUE(bar->attachButton()->isVisible());
  testsupport::runSync(bar->attach());
  ASSERT_EQ(bar->pendingAttachments().size(), 1);

  // A slash command refuses attachments and keeps everything.
  QTest::keyClicks(bar->field(), QStringLiteral("/status"));
  testsupport::runSync(bar->sendMessage());
  EXPECT_EQ(bar->field()->toPlainText(), QStringLiteral("/status"));
  EXPECT_EQ(bar->pendingAttachments().size(), 1);
  ASSERT_FALSE(adapter->notes.isEmpty());
  EXPECT_EQ(adapter->notes.back().second, QStringLiteral("Slash commands cannot include attachments."));
  // Emptied by hand, because the refusal kept the text and the next keys would be added to it.
  bar->field()->clear();

  // The service refuses the message: the controller reports it in the conversation; the
  // field and the chips get back what was sent, and the busy state goes.
  standin().overrideRoute("POST", "/go-api/agent/sessions/[^/]+/messages", [](const auto&, auto& res, const auto&) {
    standin::StandinServer::sendJson(res, 500, standin::Json{{"error", "boom"}});
  });
  // Counted so that a second report through the adapter would show; this failure belongs in the
  // conversation alone.
  const qsizetype notesBefore = adapter->notes.size();
  QTest::keyClicks(bar->field(), QStringLiteral("look at this"));
  testsupport::runSync(bar->sendMessage());
  settle();
  EXPECT_EQ(bar->field()->toPlainText(), QStringLiteral("look at this"));
  ASSERT_EQ(bar->pendingAttachments().size(), 1);
  EXPECT_EQ(bar->pendingAttachments()[0].uid, QStringLiteral("img-1"));
  EXPECT_FALSE(panel->mirror().isProcessing);
  EXPECT_FALSE(panel->processingWatchdog());
  EXPECT_TRUE(panel->sessionState().messages.back().isSystem());
  EXPECT_EQ(adapter->notes.size(), notesBefore) << "the conversation already tells it";
  EXPECT_FALSE(logsWith("Chat send error: Failed to send message: ").empty());
}

TEST_F(ChatPanelTest, ARefusedSendWithoutASessionIsToldAndKeepsTheText) {
  // Set before the panel opens, because opening it already tries to create the session.
  standin().overrideRoute("POST", "/go-api/agent/sessions", [](const auto&, auto& res, const auto&) {
    standin::StandinServer::sendJson(res, 503, standin::Json{{"error", "down"}});
  });
  openPanel({700, 800}, true);
  ASSERT_TRUE(waitUntil([&] { return standin().requests("POST", "/go-api/agent/sessions").size() == 1; }));
  settle();
  EXPECT_FALSE(panel->mirror().isConnected);
  EXPECT_TRUE(waitUntil([&] { return !logsWith("_connectToGoAgent: Connection failed: ").empty(); }));

  // Within 10 s no new attempt is made; afterwards it is.
  EXPECT_FALSE(testsupport::runSync(panel->connectToGoAgent()));
  // Both calls to connectToGoAgent() return false, so only the number of requests tells a skipped
  // attempt from a failed one.
  EXPECT_EQ(standin().requests("POST", "/go-api/agent/sessions").size(), 1u);
  clock_->advanceSeconds(11);
  EXPECT_FALSE(testsupport::runSync(panel->connectToGoAgent()));
  EXPECT_EQ(standin().requests("POST", "/go-api/agent/sessions").size(), 2u);

  QTest::keyClicks(panel->inputBar()->field(), QStringLiteral("anyone there?"));
  testsupport::runSync(panel->inputBar()->sendMessage());
  EXPECT_EQ(panel->inputBar()->field()->toPlainText(), QStringLiteral("anyone there?"));
  ASSERT_FALSE(adapter->notes.isEmpty());
  // With no session the report goes through the adapter, unlike the refused message in the test
  // above, which was reported in the conversation.
  EXPECT_EQ(adapter->notes.back().first, ChatNotifyLevel::error);
  EXPECT_EQ(adapter->notes.back().second, QStringLiteral("Session not ready. Call initSession first."));
  EXPECT_FALSE(panel->mirror().isProcessing);
}

}  // namespace
