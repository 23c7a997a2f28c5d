/*
 * Walks a chat panel through its presentations and input aids in light and dark, checks the main
 * widgets at each stop and hands the picture to screenshot. The panel talks to a scripted agent:
 * the tests push state diffs and events, let the event loop settle, then look. The controller that
 * holds the docked and minimised state lives in the container and outlasts the panels, so one
 * step's settings reach the next unless they are put back. Without a screenshot folder in the
 * environment the checks still run and no picture is written.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "brenk_common/widgets/chat/chat_inline_completion.h"
#include "brenk_common/widgets/chat/chat_slash_command_list.h"
#include "tests/brenk_common/widgets/chat/chat_panel_test_support.h"
#include "tests/brenk_common/widgets/theme_restorer.h"

using namespace brenk;
using chattest::ChatPanelTest;

namespace {

// The panel in each presentation, light and dark, against one conversation of the stand-in.
class ChatPanelScreensTest : public ChatPanelTest {
 protected:
  Json conversation() const {
    // Three messages, a number the bubble count below relies on. The reply mixes a heading, bold
    // text, a list, inline code, a code block and a link, so one picture covers them.
    return Json::array({Json{{"role", "user"}, {"content", "What does the roof need?"}},
                        Json{{"role", "assistant"},
                             {"content",
                              "## Roof repair\n\nThe photos show **three** problems:\n\n- cracked ridge tiles\n- a loose "
                              "flashing\n- moss in the valley\n\nRun `measure --ridge` first, then:\n\n```\nridge: 12.4 m\n"
                              "valley: 3.1 m\n```\n\nSee [the supplier's guide](https://example.com/guide)."}},
                        Json{{"role", "user"}, {"content", "Add them to the scope, please."}}});
  }
};

TEST_F(ChatPanelScreensTest, EveryPresentationLightAndDark) {
  // applyTheme changes the one ThemeManager of the process, so this stays in scope for both
  // rounds.
  const testsupport::ThemeRestorer restoreTheme;
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    const QString suffix = brightness == Brightness::light ? QStringLiteral("_light") : QStringLiteral("_dark");
    applyTheme(brightness);

    // Floating in a 1200 × 800 area: the conversation with a note and the streaming reply.
    openPanel({1200, 800}, false);
    // pushState takes the session id from the panel's state, so nothing can be pushed before the
    // session is there.
    ASSERT_TRUE(waitReady());
    settle();
    ASSERT_EQ(panel->presentation(), FloatingChatPanel::Presentation::floating);
    pushState({{"messages", conversation()}, {"status", "processing"}, {"agent_status", "streaming"},
               {"streaming_text", "I'll add the ridge tiles as a **replacement** item and"}});
    panel->sessionController()->addSystemMessage(QStringLiteral("Auto-answer turned off"));
    settle();
    EXPECT_TRUE(panel->conversation()->streamingMessage()->isVisible());
    // The three messages of the conversation and the system note; the streaming reply is a widget
    // of its own and isn't counted.
    EXPECT_EQ(panel->conversation()->bubbles().size(), 4);
    screenshot(QStringLiteral("chat_floating_streaming") + suffix);

    // The thinking line while a tool runs.
    pushState({{"messages", conversation()}, {"status", "processing"}, {"agent_status", "tool_calling"},
               {"current_tool", "search_line_items"}, {"streaming_text", ""}});
    settle();
    ASSERT_TRUE(panel->conversation()->thinkingIndicator());
    // The text is made from the tool's name: "search_line_items" becomes "Searching line
    // items...".
    EXPECT_EQ(panel->conversation()->thinkingIndicator()->text(), QStringLiteral("Searching line items..."));
    screenshot(QStringLiteral("chat_floating_thinking") + suffix);

    // Queued messages and the compaction chip.
    standin().agent().pushEvent(sessionId(), "message_queued",
                                Json{{"queued", {{"id", "q-1"}, {"content", "Also check the gutters"}, {"position", 1}}}});
    // 90000 of 120000 tokens is three quarters of the threshold, enough for the compact button to
    // show in the checks below.
    pushState({{"messages", conversation()}, {"status", "idle"}, {"agent_status", "idle"}, {"streaming_text", ""},
               {"llm_input_tokens", 90000}, {"compaction_threshold_tokens", 120000}});
    // The queued message came as an event of its own, and pushState waits only for the state's
    // version, so its bubble needs a separate wait. A timeout is reported by the count check after
    // it.
    testsupport::waitUntil([&] { return panel->inputBar()->queuedBubbles()->count() == 1; });
    settle();
    EXPECT_EQ(panel->inputBar()->queuedBubbles()->count(), 1);
    EXPECT_TRUE(panel->inputBar()->compactButton()->isVisible());
    EXPECT_EQ(panel->inputBar()->compactButton()->text(), QStringLiteral("Compact chat"));
    screenshot(QStringLiteral("chat_floating_queued") + suffix);

    // Docked in a 1600-wide area, then minimised.
    openPanel({1600, 900}, false);
    settle();
    container().notifier(floatingChatPanelControllerProvider).setMinimized(false);
    // toggleDocked flips whatever is there, so calling it on a panel already docked would undock
    // it.
    if (!container().notifier(floatingChatPanelControllerProvider).state().isDocked) {
      container().notifier(floatingChatPanelControllerProvider).toggleDocked();
    }
    settle();
    EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::docked);
    screenshot(QStringLiteral("chat_docked") + suffix);
    container().notifier(floatingChatPanelControllerProvider).toggleDocked();
    // The area's size is passed along and matches the one the panel was opened in.
    container().notifier(floatingChatPanelControllerProvider).setMinimized(true, QSizeF(1600, 900));
    settle();
    EXPECT_EQ(panel->presentation(), FloatingChatPanel::Presentation::minimized);
    screenshot(QStringLiteral("chat_minimized") + suffix);
    // With the undocking above, this puts the controller back to floating, which the dark round
    // expects when it opens its first panel.
    container().notifier(floatingChatPanelControllerProvider).setMinimized(false);

    // Embedded at 700 wide with a question card.
    openPanel({700, 800}, true);
    settle();
    pushState({{"messages", conversation()},
               {"pending_question",
                {{"id", "qs"}, {"header", "Scope"}, {"question", "Which items should I add?"},
                 {"options", {"Ridge tiles", "Flashing", "Moss treatment"}}, {"multi_select", true}}}});
    ASSERT_TRUE(panel->conversation()->questionCard());
    // One choice is made before the picture, so the card is drawn with an answer picked.
    panel->conversation()->questionCard()->findChildren<QPushButton*>(QStringLiteral("chatQuestionChip")).at(0)->click();
    settle();
    screenshot(QStringLiteral("chat_embedded_question") + suffix);
    pushState({{"messages", conversation()}});
  }
}

TEST_F(ChatPanelScreensTest, TheInputsHelpLightAndDark) {
  const testsupport::ThemeRestorer restoreTheme;
  for (const Brightness brightness : {Brightness::light, Brightness::dark}) {
    const QString suffix = brightness == Brightness::light ? QStringLiteral("_light") : QStringLiteral("_dark");
    applyTheme(brightness);
    openPanel({1200, 800}, false);
    ASSERT_TRUE(waitReady());
    settle();
    ChatInputField* field = panel->inputBar()->field();
    field->setFocus();

    // The suggestion as the empty input's hint, with its key cap.
    ASSERT_TRUE(testsupport::waitUntil([&] { return panel->inputBar()->inlineSuggestion().has_value(); }));
    settle();
    EXPECT_TRUE(field->suggestionKeyCap()->isVisible());
    screenshot(QStringLiteral("chat_input_suggestion") + suffix);

    // The command list while "/" is typed, the second row chosen.
    QTest::keyClicks(field, QStringLiteral("/"));
    ASSERT_TRUE(testsupport::waitUntil([&] { return !panel->inputBar()->slashMatches().isEmpty(); }));
    // Sent once there are matches, as the key moves the choice among the listed commands.
    QTest::keyClick(field, Qt::Key_Down);
    settle();
    EXPECT_TRUE(panel->inputBar()->slashCommandList()->isVisible());
    screenshot(QStringLiteral("chat_input_commands") + suffix);

    // A completion drawn after the typed text.
    field->clear();
    QTest::keyClicks(field, QStringLiteral("Suggest line"));
    // The test's clock is moved by hand and the debounce run directly, so no real time is spent
    // waiting. The step has to cover the debounce's delay, or runIfDue does nothing and the wait
    // below times out.
    clock_->advanceMilliseconds(280);
    panel->inputBar()->inlineCompletion()->debounce().runIfDue();
    // Running the debounce only starts the completion; its text is drawn later, once the event
    // loop has turned.
    ASSERT_TRUE(testsupport::waitUntil([&] { return field->isGhostTextDrawn(); }));
    settle();
    screenshot(QStringLiteral("chat_input_completion") + suffix);

    // A typed command word.
    field->setTextWithCursorAtEnd(QStringLiteral("/goal Price the roof repair"));
    settle();
    screenshot(QStringLiteral("chat_input_command_word") + suffix);
  }
}

}  // namespace
