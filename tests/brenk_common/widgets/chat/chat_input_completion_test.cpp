#include <gtest/gtest.h>

#include <QTest>
#include <QToolButton>
#include <atomic>

#include "brenk_common/api/exchanges_in_flight.h"
#include "brenk_common/widgets/chat/chat_inline_completion.h"
#include "tests/brenk_common/widgets/chat/chat_panel_test_support.h"

using namespace brenk;
using chattest::ChatPanelTest;
using testsupport::waitUntil;

namespace {

// Each test starts with a ready panel and the input focused. The typing pause runs on the
// fixture's clock, so a test moves it on instead of sleeping through it.
class ChatCompletionTest : public ChatPanelTest {
 protected:
  // A failed assertion here keeps the test body from running, so the bodies use field and
  // completion without null checks. The focus matters as well: losing it removes a completion.
  void SetUp() override {
    ChatPanelTest::SetUp();
    openPanel({700, 800}, true);
    ASSERT_TRUE(waitReady());
    settle();
    field = panel->inputBar()->field();
    completion = panel->inputBar()->inlineCompletion();
    field->setFocus();
  }
  void type(const QString& text) {
    QTest::keyClicks(field, text);
    settle();
  }
  void press(Qt::Key key) {
    QTest::keyClick(field, key);
    settle();
  }
  // Lets the typing pause run out on the clock; true when a request went out.
  bool pause(qint64 ms = 280) {
    // Moving the clock runs nothing by itself; runIfDue does, once the deadline is reached.
    // Advances add up: 279 is too early, and 1 more makes the 280 of the default.
    clock_->advanceMilliseconds(ms);
    const bool ran = completion->debounce().runIfDue();
    settle();
    return ran;
  }
  // The record grows through the whole test, so the checks compare totals and not the requests
  // since the last step.
  std::vector<standin::RecordedRequest> completionRequests() { return sessionRequests("POST", "/completion"); }
  // The answer comes from the service, hence the wait. It suits an expected text only: a wait for
  // an empty ghost would succeed before an unwanted answer had time to arrive.
  bool ghostBecomes(const QString& ghost) {
    return waitUntil([&] { return field->ghostText() == ghost; });
  }

  ChatInputField* field = nullptr;
  ChatInlineCompletion* completion = nullptr;
};

// Follows one completion, fetched for "Su", through cursor moves, edits, commands and a busy
// agent. The total stays at one request, because each later step reuses that completion, is undone
// before its pause ends, or may not ask.
TEST_F(ChatCompletionTest, APauseAsksForTheContinuationThatIsDrawnAfterTheCursor) {
  type(QStringLiteral("S"));
  EXPECT_FALSE(completion->debounce().isActive()) << "one character asks for nothing";
  type(QStringLiteral("u"));
  ASSERT_TRUE(completion->debounce().isActive());
  EXPECT_FALSE(pause(279));
  EXPECT_TRUE(completionRequests().empty());
  EXPECT_TRUE(pause(1));
  ASSERT_TRUE(waitUntil([&] { return completionRequests().size() == 1; }));
  EXPECT_EQ(completionRequests()[0].jsonBody(), (Json{{"prefix", "Su"}, {"suffix", ""}}));
  ASSERT_TRUE(ghostBecomes(QStringLiteral("mmarise the damage found so far")));
  EXPECT_TRUE(field->isGhostTextDrawn());
  EXPECT_EQ(completion->prefix(), QStringLiteral("Su"));

  // The cursor away from the end hides it without removing it; asking again needs no request.
  QTextCursor cursor = field->textCursor();
  // Position 1 lies between "S" and "u", where a continuation of the whole text has no place to be
  // drawn.
  cursor.setPosition(1);
  field->setTextCursor(cursor);
  settle();
  EXPECT_FALSE(field->isGhostTextDrawn());
  EXPECT_EQ(completion->completion(), QStringLiteral("mmarise the damage found so far"));
  cursor.movePosition(QTextCursor::End);
  field->setTextCursor(cursor);
  settle();
  EXPECT_TRUE(field->isGhostTextDrawn());
  EXPECT_FALSE(completion->debounce().isActive()) << "the text it was fetched for is unchanged";

  // Typing on keeps it after the longer text until the next answer; going back before its
  // text removes it at once.
  type(QStringLiteral("m"));
  // The ghost is not shortened by the typed "m": the text is "Sum" and the ghost still begins with
  // "mm". It stays as long as the text begins with "Su"; the second Backspace leaves "S", which
  // does not.
  EXPECT_EQ(field->ghostText(), QStringLiteral("mmarise the damage found so far"));
  EXPECT_TRUE(completion->debounce().isActive());
  press(Qt::Key_Backspace);
  EXPECT_EQ(field->ghostText(), QStringLiteral("mmarise the damage found so far")) << "back at its own text";
  press(Qt::Key_Backspace);
  EXPECT_EQ(field->ghostText(), QString());
  EXPECT_EQ(completion->completion(), std::nullopt);
  EXPECT_FALSE(completion->debounce().isActive());

  // Commands get none, with or without leading white space.
  field->clear();
  for (const QString& text : {QStringLiteral("/st"), QStringLiteral("  /status")}) {
    field->setTextWithCursorAtEnd(text);
    settle();
    EXPECT_FALSE(completion->debounce().isActive()) << text.toStdString();
  }
  EXPECT_EQ(completionRequests().size(), 1u);

  // Nothing is asked while the agent works.
  pushState({{"status", "processing"}, {"agent_status", "thinking"}});
  ASSERT_TRUE(panel->mirror().isProcessing);
  field->setTextWithCursorAtEnd(QStringLiteral("What is"));
  settle();
  // The debounce starts and runs out even now, so it is the step after it that holds the request
  // back.
  EXPECT_TRUE(pause());
  waitUntil([] { return false; }, std::chrono::milliseconds(200));
  EXPECT_EQ(completionRequests().size(), 1u);
}

// Ends a completion in three ways, by Tab, by Escape and by lost focus, and then gets an empty
// answer, which must look the same as having none.
TEST_F(ChatCompletionTest, TabTakesTheCompletionAndEscapeRemovesIt) {
  type(QStringLiteral("Sugg"));
  ASSERT_TRUE(pause());
  ASSERT_TRUE(ghostBecomes(QStringLiteral("est line items for the water damage in the kitchen")));
  press(Qt::Key_Tab);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("Suggest line items for the water damage in the kitchen"));
  EXPECT_EQ(field->textCursor().position(), field->toPlainText().size());
  EXPECT_EQ(field->ghostText(), QString());
  EXPECT_TRUE(field->hasFocus());
  EXPECT_TRUE(completion->debounce().isActive()) << "the new text asks for its own continuation";

  field->clear();
  type(QStringLiteral("List th"));
  ASSERT_TRUE(pause());
  ASSERT_TRUE(ghostBecomes(QStringLiteral("e photos that still need a description")));
  press(Qt::Key_Escape);
  EXPECT_EQ(field->ghostText(), QString());
  EXPECT_EQ(completion->completion(), std::nullopt);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("List th"));
  const size_t asked = completionRequests().size();
  EXPECT_FALSE(pause(1000)) << "no request until the input changes again";
  EXPECT_EQ(completionRequests().size(), asked);
  press(Qt::Key_Tab);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("List th")) << "Tab without a completion adds nothing";

  // Losing the focus removes it too. (That Tab moved the focus on.)
  field->setFocus();
  type(QStringLiteral("e"));
  ASSERT_TRUE(pause());
  ASSERT_TRUE(ghostBecomes(QStringLiteral(" photos that still need a description")));
  ASSERT_TRUE(field->hasFocus());
  field->clearFocus();
  settle();
  EXPECT_EQ(field->ghostText(), QString());
  EXPECT_EQ(completion->completion(), std::nullopt);
  EXPECT_FALSE(completion->debounce().isActive());

  // A text no phrase continues: the empty answer shows nothing.
  field->setFocus();
  field->clear();
  type(QStringLiteral("Hello"));
  ASSERT_TRUE(pause());
  // Two more than at the Escape: one for "List the" and one for "Hello".
  ASSERT_TRUE(waitUntil([&] { return completionRequests().size() == asked + 2; }));
  settle();
  EXPECT_EQ(field->ghostText(), QString());
  EXPECT_EQ(completion->completion(), std::nullopt);
}

TEST_F(ChatCompletionTest, OnlyTheLatestAnswerForTheUnchangedTextIsDrawn) {
  // Each part's first request waits at the stand-in until the test lets it go; the answers are
  // numbered in the order the route gives them.
  constexpr const char* kCompletion = "/go-api/agent/sessions/.*/completion";
  // Atomic, so that the route's handler may count on another thread than the one that reads the
  // total.
  std::atomic<int> calls{0};
  standin().overrideRoute("POST", kCompletion, [&](const standin::Request&, standin::Response& res, const standin::Params&) {
    standin::StandinServer::sendJson(res, 200, Json{{"completion", "answer " + std::to_string(++calls)}});
  });
  const auto holdFirstRequest = [this] {
    standin().injectFault(standin::FaultKind::Hold, "POST", kCompletion);
  };
  // Lets the held request go and waits until the program is done with its answer.
  const auto lateAnswerSettled = [this] {
    // Waiting for both counts matters: a released answer still on its way would let the checks for
    // "nothing changed" pass too early.
    standin().releaseHeld();
    EXPECT_TRUE(waitUntil([&] { return standin().heldCount() == 0 && restExchangesInFlight() == 0; }));
  };

  // An older request's answer, for the same text, loses to the newer one.
  holdFirstRequest();
  type(QStringLiteral("Ab"));
  ASSERT_TRUE(pause());
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  // Adding and removing "c" brings back "Ab" but starts a second request. Its answer comes first,
  // as "answer 1"; the held one then gets "answer 2". Both are for the same text, so comparing
  // texts could not tell the older request from the newer.
  type(QStringLiteral("c"));
  press(Qt::Key_Backspace);
  ASSERT_TRUE(pause());
  ASSERT_TRUE(ghostBecomes(QStringLiteral("answer 1")));
  lateAnswerSettled();
  EXPECT_EQ(calls.load(), 2);
  EXPECT_EQ(field->ghostText(), QStringLiteral("answer 1"));

  // An answer for a text that has changed since is dropped.
  holdFirstRequest();
  field->clear();
  type(QStringLiteral("Xy"));
  ASSERT_TRUE(pause());
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  // The clock is not moved after "z", so "Xyz" sends no request and the third answer can only be
  // the one for "Xy".
  type(QStringLiteral("z"));
  lateAnswerSettled();
  EXPECT_EQ(calls.load(), 3);
  EXPECT_EQ(field->ghostText(), QString());
  EXPECT_EQ(completion->completion(), std::nullopt);
}

TEST_F(ChatCompletionTest, TheFirstSuggestionIsTheHintOfTheEmptyInput) {
  ASSERT_TRUE(waitUntil([&] { return panel->inputBar()->inlineSuggestion() == QStringLiteral("Summarise the damage"); }));
  settle();
  QToolButton* cap = field->suggestionKeyCap();
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Summarise the damage"));
  EXPECT_TRUE(cap->isVisible());
  EXPECT_EQ(cap->text(), QStringLiteral("Tab"));
  EXPECT_EQ(cap->toolTip(), QStringLiteral("Accept suggestion"));

  press(Qt::Key_Tab);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("Summarise the damage"));
  // The suggestion has 20 characters, so the cursor is at its end and typing can go on from there.
  EXPECT_EQ(field->textCursor().position(), 20);
  EXPECT_FALSE(cap->isVisible()) << "typed text hides the suggestion";
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Ask a question..."));
  EXPECT_TRUE(sessionRequests("POST", "/messages").empty()) << "taking a suggestion sends nothing";

  field->clear();
  settle();
  ASSERT_TRUE(cap->isVisible());
  cap->click();
  settle();
  EXPECT_EQ(field->toPlainText(), QStringLiteral("Summarise the damage"));

  // None while a question waits or the agent works.
  field->clear();
  pushState({{"pending_question", {{"id", "q1"}, {"question", "Which room?"}, {"options", {"Kitchen", "Hall"}}}}});
  EXPECT_EQ(panel->inputBar()->inlineSuggestion(), std::nullopt);
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Please answer the question above..."));
  EXPECT_FALSE(cap->isVisible());
  // The null takes the question away, so the hint now missing is due to the working agent alone.
  pushState({{"pending_question", nullptr}, {"status", "processing"}, {"agent_status", "thinking"}});
  EXPECT_EQ(panel->inputBar()->inlineSuggestion(), std::nullopt);
  EXPECT_EQ(field->placeholderText(), QStringLiteral("Type to queue next message..."));
  press(Qt::Key_Tab);
  EXPECT_EQ(field->toPlainText(), QString());
}

}  // namespace
