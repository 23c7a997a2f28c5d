#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "brenk_common/services/chat/agent_records.h"
#include "brenk_common/services/chat/go_agent_session_state.h"
#include "brenk_common/services/chat/peer_session.h"
#include "brenk_common/services/chat/sse_connection_status.h"
#include "brenk_common/utils/json.h"

namespace brenk {

// The words the assistant's status line rotates through while it works.
const QStringList& spinnerVerbs();

// Gives an index in [0, bound). The default draws from the process's random generator.
using SpinnerVerbRandom = std::function<int(int bound)>;
// Replaces the random source (tests); an empty function restores the default.
void setSpinnerVerbRandom(SpinnerVerbRandom random);
// One verb, uniformly drawn, never equal to `exclude`.
QString getRandomSpinnerVerb(const std::optional<QString>& exclude = std::nullopt);

// The readable label of an agent tool, none for tools without one.
std::optional<QString> chatToolLabel(const QString& toolName);

// What the status line of the working assistant is built from.
struct ChatThinkingInputs {
  std::optional<QString> status;
  std::optional<QString> currentTool;
  std::optional<QString> currentToolContext;
  std::optional<Json> stateMetadata;
  bool isSubagentActive = false;
  std::optional<QString> subagentTool;
  std::optional<QString> subagentStatus;
};
// Whether the line shows the rotating verb (so the verb timer changes it).
bool isSpinnerVerbInUse(const ChatThinkingInputs& inputs);
// The line for `inputs`, with `verb` wherever the rotating verb shows.
QString chatThinkingText(const ChatThinkingInputs& inputs, const QString& verb);

// What the connection strip above the conversation shows for a session.
struct ChatConnectionBanner {
  SseConnectionStatus status = SseConnectionStatus::connected;
  std::optional<QString> message;
  bool operator==(const ChatConnectionBanner&) const = default;
};
ChatConnectionBanner chatConnectionBannerFor(SseConnectionStatus streamStatus, GoAgentSessionPhase phase,
                                             bool workerConnected);

// Colour roles of the session dots; the views map them to theme colours.
enum class ChatDotColor { ready, busy, idle, closed, disconnected };

struct ChatSessionDot {
  QString tooltip;
  ChatDotColor color = ChatDotColor::ready;
};
ChatSessionDot ownSessionDot(bool connected, bool workerConnected, bool processing);
// `selectedAndProcessing`: the dot's session is the one shown and its source reports work.
ChatSessionDot peerSessionDot(const PeerSession& peer, bool selectedAndProcessing);
// Busy active sessions first, then active ones with subscribers, other active ones, inactive ones.
QList<PeerSession> sortedPeerSessions(QList<PeerSession> peers);
// A colleague's session on the same subject is at work.
bool isPeerSessionBusy(const PeerSession& peer);

// Titles of the plan and todo strip.
QString planStripCollapsedTitle(const std::optional<GoAgentPlanSummary>& plan);
// The expanded title, and whether it opens the plan's text.
struct PlanStripHeading {
  QString title;
  bool opensPlan = false;
};
PlanStripHeading planStripExpandedTitle(const std::optional<GoAgentPlanSummary>& plan);

// The answer a multiple choice gives: the options in the order they were chosen.
QString joinedChoiceAnswer(const QStringList& chosenInOrder);

}  // namespace brenk
