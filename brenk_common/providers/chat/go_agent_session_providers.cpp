/*
 * Wires agent sessions into the provider container: a family of controllers holds the live state
 * per session key, and small selecting providers narrow that state to one aspect for watchers.
 * Data flows from a controller through the shared watching helper into a selector, whose
 * comparison type decides whether watchers hear of a change. The REST side is a separate chain,
 * from the signed-in client to the service to the command list. Suggestions join both sides,
 * taking status, pushed list and session id from the selectors and falling back to a request.
 */
#include "brenk_common/providers/chat/go_agent_session_providers.h"

#include "brenk_common/providers/http_client_provider.h"

namespace brenk {

const SettableProvider<GoAgentSessionTimings> goAgentSessionTimingsProvider(
    QStringLiteral("goAgentSessionTimingsProvider"), [](Ref&) { return GoAgentSessionTimings{}; }, Lifetime::KeepAlive);

// The timings are read, not watched, so changing them affects controllers built later and does not
// rebuild a running one, which would throw away its conversation and stream.
const StateControllerProviderFamily<GoAgentSessionController, QString> goAgentSessionControllerProvider(
    QStringLiteral("goAgentSessionControllerProvider"),
    [](Ref& ref, const QString& key) {
      // The controller holds the user's conversation and reaches the session's client through
      // the container, not through this computation.
      ref.markUserScoped();
      // The pointer is captured because the client callback runs long after this computation and
      // its Ref have ended. The callback asks the container at call time, so a controller gets the
      // client current at that moment.
      ProviderContainer* container = &ref.container();
      return std::make_unique<GoAgentSessionController>(
          *container, key, [container]() { return container->future(httpClientProvider); },
          ref.read(goAgentSessionTimingsProvider));
    },
    Lifetime::KeepAlive);

// Watching the client makes this computation run again when the client changes; consumers that
// watch the result, such as the slash command list, are then recomputed with the new service.
const FutureProvider<std::shared_ptr<GoAgentRestService>> goAgentRestServiceProvider(
    QStringLiteral("goAgentRestServiceProvider"), [](Ref& ref) -> QCoro::Task<std::shared_ptr<GoAgentRestService>> {
      std::shared_ptr<HttpClientWrapper> client = co_await ref.watchFuture(httpClientControllerProvider);
      co_return std::make_shared<GoAgentRestService>(std::move(client));
    });

const FutureProvider<QList<AgentSlashCommandSpec>> goAgentSlashCommandsProvider(
    QStringLiteral("goAgentSlashCommandsProvider"), [](Ref& ref) -> QCoro::Task<QList<AgentSlashCommandSpec>> {
      const std::shared_ptr<GoAgentRestService> rest = co_await ref.watchFuture(goAgentRestServiceProvider);
      co_return co_await rest->listSlashCommands();
    });

namespace {
// The state of the key's controller, watched. Its lists share their storage with the
// controller's, so identity comparisons see the controller's lists.
GoAgentSessionState watchedSessionState(Ref& ref, const QString& key) {
  return ref.watch(goAgentSessionControllerProvider(key));
}

// Local to this file because it serves the suggestions computation alone. Comparing list storage
// instead of contents means a newly stored list counts as a change even if its strings are equal.
const SelectProviderFamily<QStringList, QString, SameListStorage> goAgentSuggestionsPushedProvider(
    QStringLiteral("goAgentSuggestionsPushedProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).suggestions; });
}  // namespace

const SelectProviderFamily<std::optional<QString>, QString> goAgentSessionIdProvider(
    QStringLiteral("goAgentSessionIdProvider"), [](Ref& ref, const QString& key) -> std::optional<QString> {
      // The helper returns by value; binding the result to a const reference keeps that copy alive
      // until the lambda ends.
      const GoAgentSessionState& state = watchedSessionState(ref, key);
      if (!state.session) return std::nullopt;
      return state.session->sessionId;
    });

const SelectProviderFamily<bool, QString> goAgentIsConnectedProvider(
    QStringLiteral("goAgentIsConnectedProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).isConnected; });

const SelectProviderFamily<AgentStatus, QString> goAgentStatusProvider(
    QStringLiteral("goAgentStatusProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).agentStatus; });

const SelectProviderFamily<std::optional<PendingQuestion>, QString> goAgentPendingQuestionProvider(
    QStringLiteral("goAgentPendingQuestionProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).pendingQuestion; });

const SelectProviderFamily<QList<ChatMessage>, QString, SameListStorage> goAgentMessagesProvider(
    QStringLiteral("goAgentMessagesProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).messages; });

const SelectProviderFamily<GoAgentCompactionMetrics, QString, NeverEqual> goAgentCompactionMetricsProvider(
    QStringLiteral("goAgentCompactionMetricsProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).compactionMetrics(); });

const SelectProviderFamily<QString, QString> goAgentStreamingMessageProvider(
    QStringLiteral("goAgentStreamingMessageProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).streamingMessage; });

const SelectProviderFamily<std::optional<DateTime>, QString> goAgentLastSseEventTimeProvider(
    QStringLiteral("goAgentLastSseEventTimeProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).lastSseEventTime; });

const SelectProviderFamily<QList<QueuedMessageData>, QString, SameListStorage> goAgentQueuedMessagesProvider(
    QStringLiteral("goAgentQueuedMessagesProvider"),
    [](Ref& ref, const QString& key) { return watchedSessionState(ref, key).queuedMessages; });

const FutureProviderFamily<QStringList, QString> goAgentSuggestionsProvider(
    QStringLiteral("goAgentSuggestionsProvider"), [](Ref& ref, const QString& key) -> QCoro::Task<QStringList> {
      // The status is checked first, so while the agent is busy neither the pushed list nor the
      // session id is watched and no request goes out. When the status changes back to idle, the
      // computation runs again and can fetch anew.
      if (ref.watch(goAgentStatusProvider(key)) != AgentStatus::idle) co_return QStringList();
      // Pushed suggestions come with a state change that the status does not see: follow them.
      const QStringList pushed = ref.watch(goAgentSuggestionsPushedProvider(key));
      if (!pushed.isEmpty()) co_return pushed;
      const std::optional<QString> sessionId = ref.watch(goAgentSessionIdProvider(key));
      if (!sessionId) co_return QStringList();
      try {
        // Read without watching: a rebuilt service alone does not trigger another suggestions
        // request. The try block covers obtaining the service as well as the request.
        const std::shared_ptr<GoAgentRestService> rest = co_await ref.readFuture(goAgentRestServiceProvider);
        co_return co_await rest->getSuggestions(*sessionId);
      } catch (...) {
        co_return QStringList();
      }
    });

}  // namespace brenk
