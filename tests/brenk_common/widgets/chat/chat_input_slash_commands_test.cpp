#include <gtest/gtest.h>

#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include "brenk_common/utils/spawn.h"
#include "brenk_common/widgets/chat/chat_slash_command_list.h"
#include "brenk_common/widgets/theme_scope.h"
#include "tests/brenk_common/widgets/chat/chat_panel_test_support.h"

using namespace brenk;
using chattest::ChatPanelTest;
using testsupport::waitUntil;

namespace {

// Each test starts with a connected session and the input focused, which the key events need. The
// test without a session uses the base fixture instead, because this one waits for the connection.
class ChatSlashCommandsTest : public ChatPanelTest {
 protected:
  void SetUp() override {
    ChatPanelTest::SetUp();
    openPanel({700, 800}, true);
    ASSERT_TRUE(waitReady());
    settle();
    field = panel->inputBar()->field();
    field->setFocus();
  }
  // Gives the matches in the order the list shows them, so a position in this result is also a row
  // of the list and a selected index.
  QStringList listed() const {
    QStringList names;
    for (const AgentSlashCommandSpec& c : panel->inputBar()->slashMatches()) names.append(c.name);
    return names;
  }
  void type(const QString& text) {
    QTest::keyClicks(field, text);
    settle();
  }
  void press(Qt::Key key) {
    QTest::keyClick(field, key);
    settle();
  }
  // Runs a command line typed into the input and gives the conversation's newest message, the
  // reply's local note. (The session's refresh after a command replaces the conversation with the
  // service's, so earlier notes do not stay.)
  ChatMessage run(const QString& line) {
    // The newest id is kept because the last message may already be a system note from an earlier
    // command; without the comparison the wait below would end at once with that old reply. With
    // no messages the id is empty and the first note counts as new.
    const QList<ChatMessage> before = panel->sessionState().messages;
    const QString lastId = before.isEmpty() ? QString() : before.last().id;
    field->setTextWithCursorAtEnd(line);
    settle();
    // Return accepts a row while the list is open and sends the line when it is closed. A complete
    // name, or a space after the word, closes it, so one Return is enough here.
    press(Qt::Key_Return);
    EXPECT_EQ(field->toPlainText(), QString()) << "the input empties as the command starts";
    EXPECT_TRUE(waitUntil([&] {
      const QList<ChatMessage> now = panel->sessionState().messages;
      return !now.isEmpty() && now.last().isSystem() && now.last().id != lastId && !panel->mirror().isProcessing;
    })) << line.toStdString();
    settle();
    return panel->sessionState().messages.last();
  }

  ChatInputField* field = nullptr;
};

// Walks through one catalogue with the arrows, Return, Tab, a space and a click. Accepting must
// never run a command, which the empty record of slash-command requests shows.
TEST_F(ChatSlashCommandsTest, TheCatalogueOpensWhileACommandWordIsTypedAndTheKeysChooseFromIt) {
  ChatSlashCommandList* list = panel->inputBar()->slashCommandList();
  type(QStringLiteral("/"));
  ASSERT_TRUE(waitUntil([&] { return !panel->inputBar()->slashMatches().isEmpty(); }));
  settle();
  EXPECT_EQ(standin().requests("GET", "/go-api/agent/slash-commands").size(), 1u);
  EXPECT_EQ(listed(), (QStringList{"clear", "compact", "context", "goal", "help", "loop", "status"}))
      << "every command that is not hidden, by name";
  EXPECT_TRUE(list->isVisible());
  // Rows count from 0 in order of name, so row 5 is "loop", after clear, compact, context, goal
  // and help.
  EXPECT_EQ(list->model()->index(5, 0).data().toString(), QStringLiteral("/loop [minute hour day month weekday prompt]"));

  // "c" matches three names and the alias "cron" of loop.
  type(QStringLiteral("c"));
  ASSERT_EQ(listed(), (QStringList{"clear", "compact", "context", "loop"}));
  const struct {
    Qt::Key key;
    // The selection starts at 0 and wraps at both ends of the four matches: Up goes from 0 to 3,
    // Down from 3 back to 0, then on to 1 and 2. Row 2 is "context", which Return accepts below.
    int index;
  } steps[] = {{Qt::Key_Up, 3}, {Qt::Key_Down, 0}, {Qt::Key_Down, 1}, {Qt::Key_Down, 2}};
  for (const auto& step : steps) {
    press(step.key);
    EXPECT_EQ(panel->inputBar()->slashSelectedIndex(), step.index);
    EXPECT_EQ(list->selectedIndex(), step.index);
    EXPECT_EQ(field->toPlainText(), QStringLiteral("/c")) << "the arrows stay with the list";
  }
  press(Qt::Key_Return);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("/context")) << "no space follows the name";
  EXPECT_EQ(field->textCursor().position(), 8);
  EXPECT_TRUE(listed().isEmpty()) << "the complete name closes the list";
  EXPECT_FALSE(list->isVisible());
  EXPECT_EQ(panel->inputBar()->slashSelectedIndex(), 0);
  EXPECT_TRUE(sessionRequests("POST", "/slash-command").empty()) << "accepting runs nothing";

  // Tab accepts too; a name that others extend keeps the list open with the rest.
  field->clear();
  type(QStringLiteral("/co"));
  // "loop" is gone although it matched "c": its alias "cron" does not begin with "co". Tab then
  // takes the first row, "compact".
  EXPECT_EQ(listed(), (QStringList{"compact", "context"}));
  press(Qt::Key_Tab);
  EXPECT_EQ(field->toPlainText(), QStringLiteral("/compact"));
  EXPECT_TRUE(listed().isEmpty());

  // A space after the word closes the list.
  field->clear();
  type(QStringLiteral("/co"));
  ASSERT_TRUE(list->isVisible());
  type(QStringLiteral(" "));
  EXPECT_TRUE(listed().isEmpty());
  EXPECT_FALSE(list->isVisible());

  // A click on a row accepts its command.
  // (Nothing watched the catalogue meanwhile, so it loads anew.)
  field->clear();
  type(QStringLiteral("/"));
  ASSERT_TRUE(waitUntil([&] { return listed().size() == 7; }));
  settle();
  // Row 3 of the full list is "goal". The click needs the row's place in the viewport, so the list
  // must be filled and laid out first.
  const QRect goalRow = list->visualRect(list->model()->index(3, 0));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, goalRow.center());
  settle();
  EXPECT_EQ(field->toPlainText(), QStringLiteral("/goal"));
  EXPECT_TRUE(sessionRequests("POST", "/slash-command").empty());
}

// Runs the commands in order in one session, so the cases depend on each other: "/goal" finds no
// goal, then one is set, then the same line reports it. A case moved or added between them can
// change the replies that follow.
TEST_F(ChatSlashCommandsTest, CommandRepliesAreWrittenIntoTheConversation) {
  // Two stored messages give the session its figures: 100 tokens in, 500 out.
  standin().store().put("agent-messages", "m-in",
                        Json{{"id", "m-in"}, {"session_id", sessionId()}, {"role", "user"}, {"content", std::string(400, 'q')}});
  // The figures follow from the lengths at four characters a token: 400 give 100 and 2000 give
  // 500. Together they are 600, which is 0.3% of the 200,000 in the context reply.
  standin().store().put("agent-messages", "m-out", Json{{"id", "m-out"}, {"session_id", sessionId()}, {"role", "assistant"},
                                                        {"content", std::string(2000, 'a')}});
  const struct {
    const char* line;
    const char* text;
  } cases[] = {
      {"/status",
       "Session status\nStatus: idle\nAgent: build\nModel: standin-model\nMessages: 2\nWorker: connected\n"
       "Total tokens: 600\nCost: $0.0078"},
      {"/context",
       "Context usage\nModel: standin-model\nMessages: 2\nContext: 600 / 200,000 (0.3%)\n"
       "Input: 100 tokens (cumulative)\nOutput: 500 tokens (cumulative)\nTotal: 600 tokens (cumulative)\n"
       "Compact at: 160,000 tokens\nCost: $0.0078"},
      {"/goal", "No goal set."},
      {"/goal Price the roof repair", "Goal set.\nPrice the roof repair\nactive · 0/1"},
      {"/goal", "Current goal\nPrice the roof repair\nactive · 0/1"},
      {"/loop", "Scheduled prompts\n\nNo cron tasks."},
      {"/loop 0 9 * * 1 Summarise the week", "Prompt scheduled.\n\ncron-1 · scheduled · 0 9 * * 1 · UTC · Summarise the week"},
      {"/help", "Commands: /help /status /context /compact /clear /goal /loop"},
      {"/nope", "Unknown command: /nope"},
  };
  for (const auto& c : cases) {
    const ChatMessage reply = run(QString::fromUtf8(c.line));
    EXPECT_TRUE(reply.isSystem()) << c.line;
    EXPECT_EQ(reply.content.toStdString(), c.text) << c.line;
    // The service gets the line as typed, with its slash and arguments; the panel does not split
    // it up before sending.
    EXPECT_EQ(sessionRequests("POST", "/slash-command").back().jsonBody(), (Json{{"input", c.line}}));
  }
  EXPECT_TRUE(sessionRequests("POST", "/messages").empty()) << "commands are no messages";
  EXPECT_TRUE(adapter->notes.isEmpty());
}

// Holding the answer keeps the command in its running state for as long as the checks need,
// instead of racing a quick reply.
TEST_F(ChatSlashCommandsTest, ARunningCommandShowsItsStatusWithoutTheWatchdog) {
  // The stand-in holds the command's answer while the running state is looked at.
  standin().injectFault(standin::FaultKind::Hold, "POST", "/go-api/agent/sessions/.*/slash-command", 1);
  field->setTextWithCursorAtEnd(QStringLiteral("/status"));
  press(Qt::Key_Return);
  ASSERT_TRUE(waitUntil([&] { return panel->mirror().statusText == QStringLiteral("running command"); }));
  EXPECT_TRUE(panel->mirror().isProcessing);
  EXPECT_FALSE(panel->processingWatchdog()) << "a command arms no watchdog";
  ASSERT_TRUE(waitUntil([&] { return standin().heldCount() == 1; }));
  standin().releaseHeld();
  ASSERT_TRUE(waitUntil([&] { return !panel->mirror().isProcessing; }, std::chrono::seconds(5)));
  EXPECT_EQ(panel->mirror().statusText, std::nullopt);
  EXPECT_TRUE(panel->sessionState().messages.last().content.startsWith(QStringLiteral("Session status\n")));
}

// A failure also arrives as a system message, so run() waits for it as for a reply. The same text
// must appear in the conversation and in the error note.
TEST_F(ChatSlashCommandsTest, AFailedCommandIsToldInTheConversationAndAsAnError) {
  standin().injectStatus("POST", "/go-api/agent/sessions/.*/slash-command", 500, R"({"error":"agent offline"})");
  const ChatMessage reply = run(QStringLiteral("/status"));
  ASSERT_TRUE(reply.isSystem());
  EXPECT_TRUE(reply.content.startsWith(QStringLiteral("Failed to run slash command: "))) << reply.content.toStdString();
  EXPECT_TRUE(reply.content.contains(QStringLiteral("agent offline"))) << reply.content.toStdString();
  ASSERT_FALSE(adapter->notes.isEmpty());
  EXPECT_EQ(adapter->notes.back(), std::make_pair(ChatNotifyLevel::error, reply.content));
  EXPECT_FALSE(panel->mirror().isProcessing);

  // A reply the panel cannot read counts as a failure too.
  standin().overrideRoute("POST", "/go-api/agent/sessions/.*/slash-command",
                          [](const standin::Request&, standin::Response& res, const standin::Params&) {
                            // The status is 200 and the body is valid JSON, so the failure can
                            // only come from reading its fields, not from the transport.
                            standin::StandinServer::sendJson(res, 200, Json{{"success", true}, {"command", 3}});
                          });
  const ChatMessage unreadable = run(QStringLiteral("/status"));
  EXPECT_TRUE(unreadable.content.startsWith(QStringLiteral("Failed to run slash command: TypeError:")))
      << unreadable.content.toStdString();
}

TEST_F(ChatPanelTest, ACommandWithoutASessionIsRefused) {
  openPanel({700, 800}, true);
  // Before the panel's first connection attempt there is no session.
  panel->inputBar()->field()->setTextWithCursorAtEnd(QStringLiteral("/status"));
  // Sends directly, and the note is checked with no wait between: the refusal has to happen before
  // the send first suspends.
  spawn(panel->inputBar()->sendMessage());
  ASSERT_FALSE(adapter->notes.isEmpty());
  EXPECT_EQ(adapter->notes.back(), std::make_pair(ChatNotifyLevel::warning, QStringLiteral("No active chat session.")));
  EXPECT_FALSE(panel->mirror().isProcessing);
  ASSERT_TRUE(waitReady());
  settle();
  // Checked only after the session exists, to show that the refused command was not kept and sent
  // once the panel connected.
  EXPECT_TRUE(standin().requests("POST", "/go-api/agent/sessions/" + sessionId() + "/slash-command").empty());
}

// Reads the highlight from the first block's layout, where it lies over the plain text. The slash
// counts as part of the word, so "/status" gives 7, and it must be the very first character: "
// /goal" gets no highlight.
TEST(ChatSlashCommandHighlight, TheCommandWordIsDrawnBoldInThePrimaryColour) {
  QWidget host;
  auto* field = new ChatInputField(&host);
  const QColor primary = themeFor(field).colorScheme.primary;
  const struct {
    const char* text;
    int length;  // of the highlighted word, 0: none
  } cases[] = {{"/status now", 7}, {"/goal", 5}, {"hello /x", 0}, {" /goal", 0}};
  for (const auto& c : cases) {
    field->setPlainText(QString::fromLatin1(c.text));
    const QList<QTextLayout::FormatRange> formats = field->document()->firstBlock().layout()->formats();
    if (c.length == 0) {
      // The loop goes on from here because an empty list has no first range to look at.
      EXPECT_TRUE(formats.isEmpty()) << c.text;
      continue;
    }
    ASSERT_EQ(formats.size(), 1) << c.text;
    EXPECT_EQ(formats[0].start, 0);
    EXPECT_EQ(formats[0].length, c.length) << c.text;
    EXPECT_EQ(formats[0].format.fontWeight(), 700);
    EXPECT_EQ(formats[0].format.foreground().color(), primary);
  }
}

}  // namespace
