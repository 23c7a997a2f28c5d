#pragma once

namespace brenk {

// Makes SIGTERM and SIGINT end the program through the normal quit of the event loop (a socket
// notifier on a self-pipe), so objects are destroyed and temporary folders removed as on any
// other exit. A second signal while the quit runs ends the process at once. Call once, after the
// application object exists.
void quitOnTerminationSignals();

}  // namespace brenk
