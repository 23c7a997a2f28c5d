/*
 * Hands a chip source to the one installed view and wraps the row it returns in a list. A null row
 * gives an empty list, so callers never receive a null widget.
 */
#include "kestrova/services/chat/chat_context_chips.h"

namespace kestrova {

namespace {
ChatContextChipsView& installedChatContextChipsView() {
  static ChatContextChipsView view;
  return view;
}
}  // namespace

void setChatContextChipsView(ChatContextChipsView view) { installedChatContextChipsView() = std::move(view); }

QList<QWidget*> buildChatContextChips(ChatContextChipsSource source, brenk::ProviderContainer& container) {
  const ChatContextChipsView& view = installedChatContextChipsView();
  if (!view) return {};
  QWidget* row = view(std::move(source), container);
  if (!row) return {};
  return {row};
}

}  // namespace kestrova
