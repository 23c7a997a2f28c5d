/*
 * Checks the small texts and indicators around the chat: the spinner verb, the line telling what
 * the agent is doing, the connection banner, the session dots and the plan titles. Nearly all of
 * it is tested by handing state to a function and comparing the answer, mostly in tables. The
 * spinner verb is the exception, because its random source is a global hook that a scoped helper
 * replaces and restores. Several rows exist to fix which input wins when more than one is set.
 */
#include <gtest/gtest.h>

#include <QSet>

#include "brenk_common/services/chat/chat_status_texts.h"

using namespace brenk;

namespace {

// Draws the given indices in turn.
class ScriptedSpinnerRandom {
 public:
  // The installed function outlives this constructor and has to be copyable, so it shares
  // ownership of the list of picks.
  explicit ScriptedSpinnerRandom(QList<int> picks) {
    auto queue = std::make_shared<QList<int>>(std::move(picks));
    setSpinnerVerbRandom([queue](int bound) {
      // Once the script is used up, index 0 is drawn. The modulo below keeps a pick within the
      // range asked for.
      const int pick = queue->isEmpty() ? 0 : queue->takeFirst();
      return pick % bound;
    });
  }
  // Gives the draw back to its default source. Left in place, an exhausted script would pick index
  // 0 every time, and the loop of 2000 draws below would see a single verb.
  ~ScriptedSpinnerRandom() { setSpinnerVerbRandom({}); }
};

TEST(SpinnerVerbs, FortyFourVerbsAndNeverTheExcludedOne) {
  ASSERT_EQ(spinnerVerbs().size(), 44);
  EXPECT_EQ(spinnerVerbs().front(), QStringLiteral("Accomplishing"));
  EXPECT_EQ(spinnerVerbs().back(), QStringLiteral("Working"));
  // The last index of the draw among the others is the verb after the excluded one, never it.
  {
    // Leaving one verb out of 44 leaves indices 0 to 42. Without "Working", the last verb, index
    // 42 is "Whirring". Without "Whirring", which sits at 42 itself, the draw steps past it to
    // "Working". Without the first verb, index 0 becomes the second one.
    ScriptedSpinnerRandom random({42, 42, 0});
    EXPECT_EQ(getRandomSpinnerVerb(QStringLiteral("Working")), QStringLiteral("Whirring"));
    EXPECT_EQ(getRandomSpinnerVerb(QStringLiteral("Whirring")), QStringLiteral("Working"));
    EXPECT_EQ(getRandomSpinnerVerb(QStringLiteral("Accomplishing")), QStringLiteral("Analyzing"));
  }
  {
    // An unknown text excludes nothing, so all 44 verbs are in the draw and 43 reaches the last
    // one. With a range of 43 the modulo would turn it into 0 and give the first verb.
    ScriptedSpinnerRandom random({43});
    EXPECT_EQ(getRandomSpinnerVerb(QStringLiteral("not a verb")), QStringLiteral("Working"));
  }
  QSet<QString> seen;
  // About 46 draws for each of the 43 allowed verbs, so with an even draw a verb missing by chance
  // is practically ruled out.
  for (int i = 0; i < 2000; ++i) {
    const QString verb = getRandomSpinnerVerb(QStringLiteral("Working"));
    ASSERT_NE(verb, QStringLiteral("Working"));
    seen.insert(verb);
  }
  EXPECT_EQ(seen.size(), 43);
}

TEST(ChatThinkingText, OneLinePerStatusToolAndSubagent) {
  struct Case {
    // The rows name the fields they set, and designated initializers must follow the order in
    // which the struct declares them. Fields left out keep their defaults.
    ChatThinkingInputs in;
    QString text;
    // Cannot be worked out from the text: the rows for "token_usage" and "unlisted_tool" show the
    // verb as well, yet expect false.
    bool verbInUse;
  };
  const auto meta = [](Json j) { return std::optional<Json>(std::move(j)); };
  // A fixed verb passed in by the test, so the expected texts do not depend on a random draw.
  const QString v = QStringLiteral("Musing");
  // The rows fix an order of precedence. An active subagent hides the main tool, and a tool hides
  // the status: "streaming" with an image tool gives "Analyzing image: roof.jpg...". The counters
  // matter from 2 upwards and must be numbers: for "calling_ai", iteration 3 gives "(step 3)",
  // while 1 or the text "3" falls back to the verb. In the same way parallel_count 3 is shown and
  // 1 is not. An unknown status or tool of a subagent still keeps the "Subagent: " prefix.
  const Case cases[] = {
      {{}, "Musing...", true},
      {{.status = "thinking"}, "Musing...", true},
      {{.status = "processing"}, "Musing...", true},
      {{.status = "calling_ai", .stateMetadata = meta({{"iteration", 3}})}, "Waiting for AI response (step 3)...", false},
      {{.status = "calling_ai", .stateMetadata = meta({{"iteration", 1}})}, "Musing...", true},
      {{.status = "calling_ai", .stateMetadata = meta({{"iteration", "3"}})}, "Musing...", true},
      {{.status = "reasoning"}, "Processing tool results...", false},
      {{.status = "reasoning", .stateMetadata = meta({{"iteration", 2}})}, "Processing results (step 2)...", false},
      {{.status = "reconnecting"}, "Reconnecting...", false},
      {{.status = "starting"}, "Starting response...", false},
      {{.status = "generating"}, "Generating content...", false},
      {{.status = "sending"}, "Sending message...", false},
      {{.status = "analyzing"}, "Analyzing your request...", false},
      {{.status = "streaming"}, "Writing response...", false},
      {{.status = "tool_calling"}, "Calling tool...", false},
      {{.status = "executing_tool"}, "Executing action...", false},
      {{.status = "continuing"}, "Continuing response...", false},
      {{.status = "resuming"}, "Resuming after optimization...", false},
      {{.status = "compacting"}, "Compacting context...", false},
      {{.status = "retrying"}, "Retrying request...", false},
      {{.status = "saving"}, "Saving results...", false},
      {{.status = "token_usage"}, "Musing...", false},
      {{.status = "streaming", .currentTool = "read_assessment_image", .currentToolContext = "roof.jpg"},
       "Analyzing image: roof.jpg...", false},
      {{.currentTool = "do_web_search", .stateMetadata = meta({{"parallel_count", 3}})}, "Searching web (3 parallel)...",
       false},
      {{.currentTool = "do_web_search", .stateMetadata = meta({{"parallel_count", 1}})}, "Searching web...", false},
      {{.currentTool = "unlisted_tool"}, "Musing...", false},
      {{.currentTool = "search_knowledge", .isSubagentActive = true, .subagentStatus = "compacting"},
       "Subagent: Compacting context...", false},
      {{.isSubagentActive = true, .subagentStatus = "calling_ai"}, "Subagent: Waiting for AI response...", false},
      {{.isSubagentActive = true, .subagentStatus = "sleeping"}, "Subagent: Musing...", false},
      {{.isSubagentActive = true, .subagentTool = "get_line_items"}, "Subagent: Loading line items...", false},
      {{.isSubagentActive = true, .subagentTool = "mystery"}, "Subagent: Musing...", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chatThinkingText(c.in, v), c.text) << c.text.toStdString();
    EXPECT_EQ(isSpinnerVerbInUse(c.in), c.verbInUse) << c.text.toStdString();
  }
}

TEST(ChatConnectionBanner, PerPhase) {
  using P = GoAgentSessionPhase;
  using S = SseConnectionStatus;
  struct Case {
    S stream;
    P phase;
    bool worker;
    ChatConnectionBanner banner;
  };
  // In the first four rows the banner repeats the stream's status without a text. In the others
  // the phase decides, and it can overrule the stream: a connected stream still shows as
  // connecting until the worker is there, and the reconnecting phase shows as connecting too. For
  // workerOffline the worker flag settles it: with a worker the banner is plainly connected,
  // without one it is disconnected and explains why.
  const Case cases[] = {
      {S::connected, P::ready, true, {S::connected, {}}},
      {S::connected, P::workerOffline, true, {S::connected, {}}},
      {S::reconnecting, P::ready, true, {S::reconnecting, {}}},
      {S::disconnected, P::idle, false, {S::disconnected, {}}},
      {S::connecting, P::creatingSession, false, {S::connecting, "Creating session..."}},
      {S::connecting, P::sessionCreated, false, {S::connecting, "Session created"}},
      {S::connecting, P::connectingStream, false, {S::connecting, "Connecting session..."}},
      {S::connected, P::streamConnected, false, {S::connecting, "Session connected, waiting for worker..."}},
      {S::reconnecting, P::reconnecting, true, {S::connecting, "Reconnecting session..."}},
      {S::disconnected, P::disconnected, true, {S::disconnected, "Session disconnected"}},
      {S::connected, P::workerOffline, false,
       {S::disconnected, QString::fromUtf8("Worker offline \u2014 start the worker to resume this session.")}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chatConnectionBannerFor(c.stream, c.phase, c.worker), c.banner) << toString(c.phase).toStdString();
  }
}

// Uses one name as both session id and user name, so the tooltips and the sorted ids below can be
// read against the same word.
PeerSession peerOf(const char* name, SessionStatus status, bool active, bool subscribers) {
  PeerSession p;
  p.sessionId = QString::fromUtf8(name);
  p.userName = QString::fromUtf8(name);
  p.status = status;
  p.isActive = active;
  p.hasSubscribers = subscribers;
  return p;
}

TEST(ChatSessionDots, OwnAndPeerDotsWithTheirOrder) {
  EXPECT_EQ(ownSessionDot(true, true, true).tooltip, QStringLiteral("Your session (processing)"));
  EXPECT_EQ(ownSessionDot(true, true, false).color, ChatDotColor::ready);
  // With the second flag off, the dot says it is waiting for a worker and is coloured busy even
  // though nothing is being processed.
  const ChatSessionDot waiting = ownSessionDot(true, false, false);
  EXPECT_EQ(waiting.tooltip, QStringLiteral("Your session (waiting for worker)"));
  EXPECT_EQ(waiting.color, ChatDotColor::busy);
  // A false first flag wins over the other two: the dot reads disconnected although both of them
  // are true.
  EXPECT_EQ(ownSessionDot(false, true, true).tooltip, QStringLiteral("Your session (disconnected)"));

  const PeerSession waitingPeer = peerOf("Wes", SessionStatus::waiting, true, false);
  const PeerSession online = peerOf("Olga", SessionStatus::idle, true, true);
  const PeerSession idle = peerOf("Ida", SessionStatus::idle, true, false);
  const PeerSession closed = peerOf("Cy", SessionStatus::processing, false, true);
  const PeerSession busy = peerOf("Pia", SessionStatus::processing, true, false);
  // A waiting peer is presented like a processing one, in tooltip and colour.
  EXPECT_EQ(peerSessionDot(waitingPeer, false).tooltip, QStringLiteral("Wes (processing)"));
  EXPECT_EQ(peerSessionDot(waitingPeer, false).color, ChatDotColor::busy);
  EXPECT_EQ(peerSessionDot(online, false).tooltip, QStringLiteral("Olga (online)"));
  EXPECT_EQ(peerSessionDot(idle, false).color, ChatDotColor::idle);
  // The second argument makes an idle peer show as processing, whatever its stored status says.
  EXPECT_EQ(peerSessionDot(idle, true).tooltip, QStringLiteral("Ida (processing)"));
  // An inactive session is closed first of all; its processing status and its subscribers no
  // longer count.
  EXPECT_EQ(peerSessionDot(closed, false).tooltip, QStringLiteral("Cy (closed)"));
  QStringList order;
  // The order does not follow the dots. Processing comes first, then idle with subscribers, idle
  // without, waiting, and closed last, so "Wes" stands behind the idle peers although his dot is
  // busy. The input is given in another order so that an unsorted result would fail.
  for (const PeerSession& p : sortedPeerSessions({closed, idle, waitingPeer, online, busy})) order << p.sessionId;
  EXPECT_EQ(order, QStringList({"Pia", "Olga", "Ida", "Wes", "Cy"}));
  EXPECT_TRUE(isPeerSessionBusy(waitingPeer));
  EXPECT_FALSE(isPeerSessionBusy(closed));
}

TEST(PlanStripTitles, NameMarkdownAndAbsence) {
  GoAgentPlanSummary unnamed;
  GoAgentPlanSummary written;
  written.markdown = QStringLiteral("# Steps");
  // Copied from the written plan, so this one has both markdown and a name.
  GoAgentPlanSummary named = written;
  named.name = QStringLiteral("Roof");
  EXPECT_EQ(planStripCollapsedTitle(std::nullopt), QStringLiteral("Tasks"));
  EXPECT_EQ(planStripCollapsedTitle(unnamed), QStringLiteral("Tasks"));
  EXPECT_EQ(planStripCollapsedTitle(named), QStringLiteral("Plan: Roof"));
  // Without a name and markdown there is no plan to open and the title stays "Tasks". Markdown
  // alone gives "Plan" and makes it open; a name then replaces that word. The expanded title shows
  // the bare name, where the collapsed one puts "Plan: " in front.
  EXPECT_EQ(planStripExpandedTitle(unnamed).title, QStringLiteral("Tasks"));
  EXPECT_FALSE(planStripExpandedTitle(unnamed).opensPlan);
  EXPECT_EQ(planStripExpandedTitle(written).title, QStringLiteral("Plan"));
  EXPECT_TRUE(planStripExpandedTitle(written).opensPlan);
  EXPECT_EQ(planStripExpandedTitle(named).title, QStringLiteral("Roof"));
  // The choices are joined in the order given, not sorted.
  EXPECT_EQ(joinedChoiceAnswer({"B", "A"}), QStringLiteral("B, A"));
}

}  // namespace
