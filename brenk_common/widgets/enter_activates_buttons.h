#pragma once

namespace brenk {

// On the program's pages (not in dialogs, which press their default button themselves), Return
// and Enter press the push or tool button that has the keyboard focus, as Space does. Installed
// once for the application; later calls do nothing.
void installEnterActivatesButtons();

}  // namespace brenk
