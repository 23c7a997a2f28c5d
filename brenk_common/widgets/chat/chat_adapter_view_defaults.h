#pragma once

namespace brenk {

// Gives every chat adapter its default views: the hold-to-talk button as speech input and the
// persona's daily avatar as the empty conversation's mascot. Called once at start-up.
void installChatAdapterViewDefaults();

}  // namespace brenk
