#pragma once

#include <QWidget>

#include "brenk_common/providers/provider_container.h"

namespace kestrova {

// The shell's mini recorder bar over the run's voice recorder: it follows the recorder's state
// and the current location, and a click goes to "/voice-recording".
QWidget* makeShellRecorderBar(brenk::ProviderContainer& container, QWidget* parent);

// Whether the run's voice recorder is recording or paused (the resume check).
bool voiceRecordingActive(brenk::ProviderContainer& container);

}  // namespace kestrova
