#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

#include "brenk_common/providers/chat/go_agent_session_controller.h"
#include "brenk_common/providers/providers.h"
#include "brenk_common/services/chat/go_agent_rest_service.h"
#include "brenk_common/services/chat/go_agent_session_state.h"

namespace brenk {

// The session controller of a session key, kept for the run. It belongs to the signed-in user:
// a sign-out or another user's sign-in drops it and closes its stream.
extern const StateControllerProviderFamily<GoAgentSessionController, QString> goAgentSessionControllerProvider;
// The waits every controller of the family is made with (tests scale them down).
extern const SettableProvider<GoAgentSessionTimings> goAgentSessionTimingsProvider;

// The agent REST client on the signed-in user's client; rebuilt when that client changes.
extern const FutureProvider<std::shared_ptr<GoAgentRestService>> goAgentRestServiceProvider;
extern const FutureProvider<QList<AgentSlashCommandSpec>> goAgentSlashCommandsProvider;

// One aspect of a session each, telling watchers only when that aspect changes. Lists change
// when the state holds a new list; the compaction metrics with every state change.
extern const SelectProviderFamily<std::optional<QString>, QString> goAgentSessionIdProvider;
extern const SelectProviderFamily<bool, QString> goAgentIsConnectedProvider;
extern const SelectProviderFamily<AgentStatus, QString> goAgentStatusProvider;
extern const SelectProviderFamily<std::optional<PendingQuestion>, QString> goAgentPendingQuestionProvider;
extern const SelectProviderFamily<QList<ChatMessage>, QString, SameListStorage> goAgentMessagesProvider;
extern const SelectProviderFamily<GoAgentCompactionMetrics, QString, NeverEqual> goAgentCompactionMetricsProvider;
extern const SelectProviderFamily<QString, QString> goAgentStreamingMessageProvider;
extern const SelectProviderFamily<std::optional<DateTime>, QString> goAgentLastSseEventTimeProvider;
extern const SelectProviderFamily<QList<QueuedMessageData>, QString, SameListStorage> goAgentQueuedMessagesProvider;
// Follow-up suggestions while the agent is idle: the pushed ones, else fetched once per return
// to idle; any failure gives none.
extern const FutureProviderFamily<QStringList, QString> goAgentSuggestionsProvider;

}  // namespace brenk
