#pragma once

#include <QString>

namespace brenk {

// The sound system (ALSA) prints its errors to standard error, several lines each time a device
// is opened on a machine without one. From the first call on they go to the program's log
// instead, the first of a run once as a warning and the rest left out. Safe to call often and
// from any thread; does nothing where the sound library is not installed.
void routeSoundSystemMessagesToLog();

// Lets the next error be logged again, as at the start of a run (tests).
void forgetSoundSystemReport();

// The log line of a sound system error: "[Audio] The sound system reported: <message>; ...".
QString soundSystemMessageLogLine(const QString& message);

}  // namespace brenk
