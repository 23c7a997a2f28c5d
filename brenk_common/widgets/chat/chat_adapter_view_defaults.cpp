/*
 * Hands the chat adapters one set of factories for their speech input and mascot. Each call of a
 * factory makes a new widget without naming a parent, so the caller has to take it over.
 */
#include "brenk_common/widgets/chat/chat_adapter_view_defaults.h"

#include "brenk_common/services/chat/chat_domain_adapter.h"
#include "brenk_common/widgets/chat/speech_input_button.h"
#include "brenk_common/widgets/daily_wisp_avatar.h"

namespace brenk {

void installChatAdapterViewDefaults() {
  ChatAdapterViewFactories factories;
  factories.speechInput = [](bool enabled, ChatSpeechResult onResult) -> QWidget* {
    return new SpeechInputButton(enabled, std::move(onResult));
  };
  factories.emptyStateMascot = []() -> QWidget* { return new DailyWispAvatar(); };
  setChatAdapterViewFactories(std::move(factories));
}

}  // namespace brenk
