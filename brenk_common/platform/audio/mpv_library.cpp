/*
 * Loads the system's libmpv at run time and fills the table of calls the player uses. The first
 * mpvLibrary() does the work and its outcome, good or bad, is kept for the process: later calls
 * return the same table or throw the same error.
 */
#include "brenk_common/platform/audio/mpv_library.h"

#include <QLibrary>
#include <QString>

#include "brenk_common/platform/audio/audio_player.h"
#include "brenk_common/platform/audio/sound_system_messages.h"

namespace brenk {
namespace {

struct LoadedMpv {
  MpvLibrary calls;
  QString failure;  // empty once every call was found
};

template <typename Call>
bool resolveMpvCall(QLibrary& library, const char* name, Call& out) {
  out = reinterpret_cast<Call>(library.resolve(name));
  return out != nullptr;
}

// The library version is the upper half of MPV_CLIENT_API_VERSION: client API 2.3 is 0x20003, and
// shifted right by 16 it gives 2.
LoadedMpv loadMpv() {
  routeSoundSystemMessagesToLog();  // before the players open any device
  LoadedMpv loaded;
  // The library stays loaded for the rest of the process: players may live until its end.
  static QLibrary library(QStringLiteral("mpv"), int(MPV_CLIENT_API_VERSION >> 16));
  if (!library.load()) {
    loaded.failure = library.errorString();
    return loaded;
  }
  MpvLibrary& c = loaded.calls;
  // The && chain stops at the first call not found, so errorString below speaks of that one.
  const bool complete = resolveMpvCall(library, "mpv_create", c.create) &&
                        resolveMpvCall(library, "mpv_initialize", c.initialize) &&
                        resolveMpvCall(library, "mpv_terminate_destroy", c.terminateDestroy) &&
                        resolveMpvCall(library, "mpv_set_option_string", c.setOptionString) &&
                        resolveMpvCall(library, "mpv_observe_property", c.observeProperty) &&
                        resolveMpvCall(library, "mpv_set_wakeup_callback", c.setWakeupCallback) &&
                        resolveMpvCall(library, "mpv_command", c.command) &&
                        resolveMpvCall(library, "mpv_command_async", c.commandAsync) &&
                        resolveMpvCall(library, "mpv_set_property_async", c.setPropertyAsync) &&
                        resolveMpvCall(library, "mpv_wait_event", c.waitEvent) &&
                        resolveMpvCall(library, "mpv_error_string", c.errorString);
  if (!complete) loaded.failure = library.errorString();
  return loaded;
}

}  // namespace

const MpvLibrary& mpvLibrary() {
  // A failure is carried as text because an exception leaving this initializer would make the next
  // call run loadMpv again.
  static const LoadedMpv loaded = loadMpv();
  if (!loaded.failure.isEmpty()) {
    throw AudioUnavailableError(QStringLiteral("the audio back end could not be loaded: ") + loaded.failure);
  }
  return loaded.calls;
}

}  // namespace brenk
