#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "brenk_common/providers/providers.h"
#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/services/chat/chat_panel_mode.h"

namespace brenk {

class ProviderContainer;

// Which session the program-wide assistant panel shows, and for whom.
struct GlobalChatContextState {
  QString sessionKey;
  std::shared_ptr<ChatDomainAdapter> adapter;
  ChatPanelMode mode = ChatPanelMode::primary;
  bool visible = true;
  bool shellHosted = false;  // the shell layout shows the panel, not the window's overlay

  // Adapters count as equal when their context signatures are: a screen that makes a new
  // adapter on every build with the same context changes nothing.
  bool operator==(const GlobalChatContextState& other) const;
};

// The program-wide panel's publication. Every publication gets a new token; only the holder of
// the latest one can hide the panel again, so a screen that is leaving cannot hide the panel of
// the screen that replaced it. Nothing is ever removed: a released publication stays, hidden.
class GlobalChatContext : public StateController<std::optional<GlobalChatContextState>> {
 public:
  explicit GlobalChatContext(ProviderContainer& container)
      : StateController<std::optional<GlobalChatContextState>>(std::nullopt), container_(container) {}

  // Registers the adapter under the key and shows it; gives the publication's token.
  int show(std::shared_ptr<ChatDomainAdapter> adapter, const QString& sessionKey, ChatPanelMode mode, bool shellHosted);
  // Hides the panel when `token` is the latest one handed out; any other token does nothing.
  void release(int token);
  int latestToken() const { return latestToken_; }

 private:
  void replace(GlobalChatContextState next);

  ProviderContainer& container_;
  int latestToken_ = 0;
};

// Made on first use and kept for the run.
extern const StateControllerProvider<GlobalChatContext> globalChatContextProvider;

// What a screen that offers the program-wide panel keeps: its current token. The screen calls
// `sync` after each of its builds and `deactivate` when it stops being the one shown.
class GlobalChatHost {
 public:
  GlobalChatHost(ProviderContainer& container, ChatPanelMode mode = ChatPanelMode::primary, bool shellHosted = false);

  // Publishes `adapter` (under its own session key), or, with none or while `hidden`,
  // withdraws the host's publication.
  void sync(std::shared_ptr<ChatDomainAdapter> adapter, bool hidden);
  // Forgets the token now and releases it in a later turn of the event loop, so a screen that
  // replaces this one in the same turn publishes first.
  void deactivate();
  std::optional<int> token() const { return token_; }
  void setMode(ChatPanelMode mode) { mode_ = mode; }

 private:
  GlobalChatContext& context_;
  ChatPanelMode mode_;
  bool shellHosted_;
  std::optional<int> token_;
};

}  // namespace brenk
