/*
 * Decides which chat session the program-wide panel shows. A screen acts through its
 * GlobalChatHost, whose sync publishes an adapter and keeps the returned token, and whose
 * deactivate or hidden sync gives that token back. GlobalChatContext compares it with the latest
 * token before hiding anything.
 */
#include "brenk_common/providers/chat/global_chat_context.h"

#include <QPointer>
#include <QTimer>

#include "brenk_common/providers/chat/chat_adapter_registry_provider.h"
#include "brenk_common/providers/provider_container.h"

namespace brenk {

// Two states without an adapter, or with adapters that give no signature, match on this point too.
bool GlobalChatContextState::operator==(const GlobalChatContextState& other) const {
  if (sessionKey != other.sessionKey || mode != other.mode || visible != other.visible ||
      shellHosted != other.shellHosted) {
    return false;
  }
  const std::optional<QString> mine = adapter ? adapter->contextSignature() : std::nullopt;
  const std::optional<QString> theirs = other.adapter ? other.adapter->contextSignature() : std::nullopt;
  return mine == theirs;
}

int GlobalChatContext::show(std::shared_ptr<ChatDomainAdapter> adapter, const QString& sessionKey, ChatPanelMode mode,
                            bool shellHosted) {
  container_.read(chatAdapterRegistryProvider)->registerAdapter(sessionKey, adapter);
  // The token rises even when replace finds an equal state, so an earlier holder loses its right
  // to hide the panel.
  ++latestToken_;
  replace(GlobalChatContextState{sessionKey, std::move(adapter), mode, true, shellHosted});
  return latestToken_;
}

void GlobalChatContext::release(int token) {
  if (token != latestToken_ || !state()) return;
  GlobalChatContextState hidden = *state();
  hidden.visible = false;
  replace(std::move(hidden));
}

void GlobalChatContext::replace(GlobalChatContextState next) {
  // Equal publications keep the state (and the panel) as they are.
  if (state() && *state() == next) return;
  setState(std::move(next));
}

const StateControllerProvider<GlobalChatContext> globalChatContextProvider(
    QStringLiteral("globalChatContextProvider"),
    [](Ref& ref) { return std::make_unique<GlobalChatContext>(ref.container()); }, Lifetime::KeepAlive);

GlobalChatHost::GlobalChatHost(ProviderContainer& container, ChatPanelMode mode, bool shellHosted)
    : context_(container.notifier(globalChatContextProvider)), mode_(mode), shellHosted_(shellHosted) {}

void GlobalChatHost::sync(std::shared_ptr<ChatDomainAdapter> adapter, bool hidden) {
  if (hidden || !adapter) {
    if (token_) context_.release(*std::exchange(token_, std::nullopt));
    return;
  }
  // Read before the call, because the adapter is moved away in the same argument list.
  const QString key = adapter->sessionKey();
  token_ = context_.show(std::move(adapter), key, mode_, shellHosted_);
}

void GlobalChatHost::deactivate() {
  if (!token_) return;
  // The token is emptied at once, so a second call does nothing. The timer captures the context
  // and the token but not the host, which may be destroyed before it fires.
  const int token = *std::exchange(token_, std::nullopt);
  QPointer<GlobalChatContext> context(&context_);
  QTimer::singleShot(0, &context_, [context, token] {
    if (context) context->release(token);
  });
}

}  // namespace brenk
