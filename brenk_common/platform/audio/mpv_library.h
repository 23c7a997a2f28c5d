#pragma once

#include <mpv/client.h>

namespace brenk {

// The libmpv calls the player makes, taken from the library when the first player starts rather
// than linked: the media library and the hundreds of libraries it pulls in are then loaded only
// by a process that plays sound, not by every start of the program.
struct MpvLibrary {
  decltype(&::mpv_create) create = nullptr;
  decltype(&::mpv_initialize) initialize = nullptr;
  decltype(&::mpv_terminate_destroy) terminateDestroy = nullptr;
  decltype(&::mpv_set_option_string) setOptionString = nullptr;
  decltype(&::mpv_observe_property) observeProperty = nullptr;
  decltype(&::mpv_set_wakeup_callback) setWakeupCallback = nullptr;
  decltype(&::mpv_command) command = nullptr;
  decltype(&::mpv_command_async) commandAsync = nullptr;
  decltype(&::mpv_set_property_async) setPropertyAsync = nullptr;
  decltype(&::mpv_wait_event) waitEvent = nullptr;
  decltype(&::mpv_error_string) errorString = nullptr;
};

// The system's libmpv of the client API this program was built against, loaded once (by its
// fixed library name, from the system's library path); throws AudioUnavailableError when it
// cannot be loaded or lacks one of the calls.
const MpvLibrary& mpvLibrary();

}  // namespace brenk
