#pragma once

namespace brenk {

// What Return and Enter press, for the whole application: the push or tool button that has the
// keyboard focus, as Space does, on pages and in dialogs alike. No push button becomes a
// dialog's default by itself (the toolkit's "auto default", which makes the first button in the
// focus order answer Enter from any field): a dialog answers Enter from a field only with the
// button it makes default itself. Installed once for the application; later calls do nothing.
void installEnterActivatesButtons();

}  // namespace brenk
